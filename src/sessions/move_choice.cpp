/*
 * Copies the steps of a route and builds its Id from their numbers in playing order, so equal step
 * lists give equal Ids.
 */
#include "sessions/move_choice.h"

namespace velmo {

// Both initialisers read the parameter span, not the member of the same name.
MoveChoice::MoveChoice(std::span<const CheckerMove> steps)
    : steps(steps.begin(), steps.end()), id(MakeId(steps)) {}

std::string MoveChoice::MakeId(std::span<const CheckerMove> steps) {
    std::string text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) text += ';';
        text += std::to_string(steps[i].From());
        text += ',';
        text += std::to_string(steps[i].To());
        text += ',';
        text += std::to_string(steps[i].Die());
    }
    return text;
}

}  // namespace velmo
