/*
 * Answers none for whatever time range and process it is given.
 */
#include "services/previous_exit.h"

namespace velmo {

std::optional<std::string> PreviousExit::Reason(std::int64_t, std::int64_t, std::int32_t) {
    return std::nullopt;
}

}  // namespace velmo
