#pragma once
// The one exception type of the rules core, raised with fixed English messages.

#include <stdexcept>
#include <string>

namespace velmo {

class InvalidMoveException : public std::runtime_error {
public:
    explicit InvalidMoveException(const std::string& message) : std::runtime_error(message) {}

    // The fixed messages.
    static constexpr const char* OpeningDoubleMessage = "The opening move uses two different opening dice.";
    static constexpr const char* IllegalTurnMessage =
        "The command is not a complete legal turn for this state and dice.";
    static constexpr const char* FinishedGameBotMessage = "A finished game has no bot turn.";
};

}  // namespace velmo
