/*
 * Hands each message to the installed sink, or prints it to stderr when there is none. One mutex
 * covers both the sink and the writing, so a sink can't be replaced while it runs.
 */
#include "common/log.h"

#include <cstdio>

namespace velmo {

namespace {
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

std::mutex& Log::Mutex() {
    // Built on first use, so logging also works while other files' statics are being initialised.
    static std::mutex mutex;
    return mutex;
}

Log::Sink& Log::CurrentSink() {
    static Sink sink;
    return sink;
}

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(Mutex());
    auto& sink = CurrentSink();
    if (sink) {
        sink(level, message);
        return;
    }
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "[velmo %s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(Mutex());
    auto previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

}  // namespace velmo
