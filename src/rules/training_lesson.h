#pragma once
// One interactive lesson: a fixed position, a fixed roll and a goal the player's whole turn must reach.

#include <memory>
#include <string>

#include "rules/game_state.h"
#include "rules/lesson_text.h"
#include "rules/types.h"

namespace velmo {

// How one whole turn fared in a lesson. An illegal turn is told apart from a legal one that misses
// the goal: the session keeps the player's draft in the second case.
struct LessonAttempt {
    bool IsLegal = false;
    bool Solved = false;
    // The position after the turn; null when the turn is not legal.
    GameStatePtr ResultingState;
};

// A lesson of the training library. Built only by `TrainingLessons` and never changed; the objects
// and their texts live for the whole process and keep their addresses. The id is the stem of the
// lesson's catalogue keys ("lesson." + id + ".title" / ".objective" / ".hint" / ".explanation") and of
// its stored progress keys.
class TrainingLesson {
public:
    // What the turn must achieve, judged on the resulting position and the turn as played.
    using Goal = bool (*)(const GameState& next, const TurnMove& turn);

    struct Texts {
        std::unique_ptr<const LessonText> title;
        std::unique_ptr<const LessonText> objective;
        std::unique_ptr<const LessonText> hint;
        std::unique_ptr<const LessonText> explanation;
    };

    // `position` must not be null and `goal` must be set (ArgumentNullError naming them).
    TrainingLesson(std::string id, Texts texts, GameStatePtr position, velmo::Dice dice, Goal goal);

    const std::string& Id() const noexcept { return id; }
    const LessonText& Title() const noexcept { return *texts.title; }
    const LessonText& Objective() const noexcept { return *texts.objective; }
    const LessonText& Hint() const noexcept { return *texts.hint; }
    const LessonText& Explanation() const noexcept { return *texts.explanation; }

    // The starting position, White to move; never null.
    const GameStatePtr& Position() const noexcept { return position; }
    // The roll the lesson is played with.
    const velmo::Dice& Dice() const noexcept { return dice; }

    // Judges a whole turn from the lesson's position with its roll. A null turn, or one that is not
    // among the legal turns, gives {false, false, null}; otherwise {true, goal met, the new position}.
    // Errors other than a refused turn pass to the caller.
    LessonAttempt Evaluate(const TurnMove* turn) const;
    LessonAttempt Evaluate(const TurnMove& turn) const { return Evaluate(&turn); }

private:
    std::string id;
    Texts texts;
    GameStatePtr position;
    velmo::Dice dice;
    Goal goal;
};

}  // namespace velmo
