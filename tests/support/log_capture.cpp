/*
 * Swaps in a sink that copies messages of exactly one level into lines and drops all others.
 */
#include "support/log_capture.h"

#include <utility>

namespace velmo::testing {

LogCapture::LogCapture(LogLevel level) {
    previous = Log::SetSink([this, level](LogLevel written, std::string_view message) {
        if (written == level) lines.emplace_back(message);
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous));
}

}  // namespace velmo::testing
