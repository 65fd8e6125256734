#pragma once
// A capture of the log lines of one level, for tests that check what was logged (or that keep the
// log quiet). The previous sink comes back when the capture goes.

#include <string>
#include <vector>

#include "common/log.h"

namespace velmo::testing {

class LogCapture {
public:
    explicit LogCapture(LogLevel level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The captured lines, oldest first.
    std::vector<std::string> lines;

private:
    Log::Sink previous;
};

// Records error-level log lines while alive.
class ErrorLogCapture : public LogCapture {
public:
    ErrorLogCapture() : LogCapture(LogLevel::Error) {}
};

}  // namespace velmo::testing
