#pragma once
// The one logger. Desktop builds write to stderr; tests install a sink to read what was logged.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace velmo {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    // Replaces the sink (an empty one restores stderr) and returns the previous one. The sink runs
    // under the logger's lock: it must not log.
    static Sink SetSink(Sink sink);

private:
    static std::mutex& Mutex();
    static Sink& CurrentSink();
};

}  // namespace velmo
