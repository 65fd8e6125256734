#pragma once
// Which step leads towards a solution of the loaded lesson, for the HUD and the board's guide. The
// default value means no guidance.

#include "rules/types.h"

namespace velmo {

class LessonGuidance {
public:
    LessonGuidance() = default;
    LessonGuidance(bool hasStep, bool canFinish, bool needsUndo, CheckerMove step, int prefixLength,
                   int remainingMoves)
        : hasStep(hasStep),
          canFinish(canFinish),
          needsUndo(needsUndo),
          step(step),
          prefixLength(prefixLength),
          remainingMoves(remainingMoves) {}

    // Step is a suggested next step.
    bool HasStep() const { return hasStep; }
    // The draft is already a whole solution.
    bool CanFinish() const { return canFinish; }
    // The draft begins no solution: the user must take steps back.
    bool NeedsUndo() const { return needsUndo; }
    const CheckerMove& Step() const { return step; }
    // The draft's length when the guidance was made.
    int PrefixLength() const { return prefixLength; }
    // Steps left in the suggested solution after the draft.
    int RemainingMoves() const { return remainingMoves; }

    friend bool operator==(const LessonGuidance&, const LessonGuidance&) = default;

private:
    bool hasStep = false;
    bool canFinish = false;
    bool needsUndo = false;
    CheckerMove step{};
    int prefixLength = 0;
    int remainingMoves = 0;
};

}  // namespace velmo
