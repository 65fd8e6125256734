/*
 * Checks a lesson's parts once at construction, then judges turns against them. Evaluate asks the
 * rules engine first and the goal second, so the goal only sees legal turns.
 */
#include "rules/training_lesson.h"

#include "common/errors.h"
#include "rules/invalid_move_exception.h"
#include "rules/rules_engine.h"

namespace velmo {

TrainingLesson::TrainingLesson(std::string id, Texts texts, GameStatePtr position, velmo::Dice dice,
                               Goal goal)
    : id(std::move(id)), texts(std::move(texts)), position(std::move(position)), dice(dice), goal(goal) {
    // The parameters position and texts were moved from in the initialiser list, so these checks
    // must read the members through this.
    if (!this->position) throw ArgumentNullError("position");
    if (!goal) throw ArgumentNullError("goal");
    if (!this->texts.title || !this->texts.objective || !this->texts.hint || !this->texts.explanation)
        throw ArgumentNullError("texts");
}

LessonAttempt TrainingLesson::Evaluate(const TurnMove* turn) const {
    if (turn == nullptr) return {};
    GameStatePtr next;
    try {
        next = RulesEngine::ApplyTurn(position, dice, *turn);
    } catch (const InvalidMoveException&) {
        // Not one of the legal turns; any other failure is a fault and goes to the caller.
        return {};
    }
    // The goal must read next before the return below moves it out.
    const bool solved = goal(*next, *turn);
    return {true, solved, std::move(next)};
}

}  // namespace velmo
