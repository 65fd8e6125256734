#pragma once
// PreviousExit: how an earlier run of the app ended (on Android, the app's own bridge class over the
// system's record of process exits). The desktop keeps no such record, so this stand-in always
// answers none, and the diagnostics outbox records no exit reason there.

#include <cstdint>
#include <optional>
#include <string>

namespace velmo {

class PreviousExit {
public:
    // A non-empty text names how process `pid`, started at `startMs`, ended before `endMs` (UTC
    // milliseconds); none or "" means nothing to report.
    static std::optional<std::string> Reason(std::int64_t startMs, std::int64_t endMs, std::int32_t pid);
};

}  // namespace velmo
