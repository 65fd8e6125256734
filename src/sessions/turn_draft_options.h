#pragma once
// Pure functions over the legal turns of a roll and the draft (the steps made so far this turn):
// what may follow, which dice are left and where the selected checker can go. Nothing is cached;
// callable from any thread.

#include <span>
#include <vector>

#include "rules/types.h"
#include "sessions/move_choice.h"

namespace velmo {

class TurnDraftOptions {
public:
    // steps has at least as many entries as prefix and begins with them.
    static bool StartsWith(std::span<const CheckerMove> steps, std::span<const CheckerMove> prefix);
    // The distinct steps that can follow the draft, in first-seen order.
    static std::vector<CheckerMove> Next(std::span<const TurnMove> turns,
                                         std::span<const CheckerMove> prefix);
    // The die values the draft has not used (four entries for a double); empty without a roll.
    static std::vector<int> Remaining(const Dice& dice, std::span<const CheckerMove> prefix);
    // The routes of the checker on source: every beginning of a chain of its steps in a turn that
    // extends the draft, one per destination and dice, ordered by length then Id. selectedDie 0
    // leaves the first die open.
    static std::vector<MoveChoice> Routes(std::span<const TurnMove> turns,
                                          std::span<const CheckerMove> prefix, int source, int selectedDie);
};

}  // namespace velmo
