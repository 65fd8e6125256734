// Lessons in the offline session: loading a lesson, checking its goal on confirmation, guidance
// towards a solution and the stored progress.

#include <algorithm>

#include "localisation/l.h"
#include "localisation/learning_copy.h"
#include "rules/rules_engine.h"
#include "sessions/local_match_controller.h"
#include "sessions/turn_draft_options.h"

namespace velmo {

// Runs a lesson as a hotseat position with fixed dice, whose legal turns feed the same draft as a
// normal game. Starting one stops the running session, replaces position, dice and draft, and
// remembers the lesson as the last opened. Confirming evaluates the drafted turn against the goal
// and, on success, stores a completion flag under the lesson's id. Guidance compares the draft
// with the solving turns and is cached until the lesson, legal turns, draft or selection changes.
// The remaining functions read or clear the stored flags.
void LocalMatchController::StartLesson(int index) {
    StopSession();
    isThinking = false;
    hotseat = true;  // either side may be moved
    isLesson = true;
    lessonComplete = false;
    ResetStatistics();
    ResetPresentationSession();

    const auto& lessons = TrainingLessons::All();
    index = std::clamp(index, 0, static_cast<int>(lessons.size()) - 1);
    lessonIndex = index;
    currentLesson = &lessons[static_cast<std::size_t>(index)];
    state = currentLesson->Position();
    dice = currentLesson->Dice();
    turnDraft.Clear();
    legalTurns = RulesEngine::GetLegalTurns(state, dice);
    SetPresentation(BoardPresentationKind::Reset, nullptr, {}, false);
    status = LearningCopy::For(currentLesson->Objective());
    services.Preferences->SetString(LessonLastKey, currentLesson->Id());
    services.Preferences->Save();
    Publish();
}

// A missed goal leaves position and draft as they are, so the player can undo and try again; only
// a solved attempt advances the state.
void LocalMatchController::ConfirmLesson() {
    if (!CanConfirm() || currentLesson == nullptr) return;
    auto attempt = currentLesson->Evaluate(TurnMove(turnDraft.Steps()));
    if (attempt.Solved) {
        state = attempt.ResultingState;
        turnDraft.Clear();
        turnDraft.ClearChoices();
        lessonComplete = true;
        services.Preferences->SetInt(LessonCompleteKeyPrefix + currentLesson->Id(), 1);
        services.Preferences->Save();
        status = L::T("local.goal_completed");
        Publish();
        return;
    }
    status = L::T("local.goal_not_met");
    Publish();
    lessonGoalRejected.Raise();
}

LessonGuidance LocalMatchController::ReadLessonGuidance() {
    if (!isLesson || currentLesson == nullptr || !state || state->Result() || lessonComplete) return {};

    // Evaluating every legal turn is done once per lesson and turn list. New solutions also
    // invalidate the cached guide, even if draft and selection look the same.
    if (currentLesson != guideLesson || legalTurns != guideLegalTurns) {
        guideLesson = currentLesson;
        guideLegalTurns = legalTurns;
        guideSolutions.clear();
        if (legalTurns)
            for (const auto& turn : *legalTurns)
                if (currentLesson->Evaluate(turn).Solved) guideSolutions.push_back(turn);
        guideCached = false;
    }

    const auto& prefix = turnDraft.Steps();
    const int selectedPoint = turnDraft.SelectedPoint();
    const int selectedDie = turnDraft.SelectedDie();
    if (guideCached && selectedPoint == guideSelectedPoint && selectedDie == guideSelectedDie &&
        prefix == guidePrefix)
        return cachedGuide;

    const int length = static_cast<int>(prefix.size());
    LessonGuidance guide;
    bool whole = false;
    const TurnMove* kept = nullptr;
    int keptScore = -1;
    for (const auto& solution : guideSolutions) {
        auto steps = solution.Steps();
        if (!TurnDraftOptions::StartsWith(steps, prefix)) continue;
        // A draft that already equals a solution wins over longer ones, so the search ends here.
        // Past this check the solution is longer than the draft, which makes the index below
        // valid.
        if (steps.size() == prefix.size()) {
            guide = LessonGuidance(false, true, false, CheckerMove{}, length, 0);
            whole = true;
            break;
        }
        const auto& next = steps[prefix.size()];
        // Prefers the solution closest to the player's selection, with the checker outweighing the
        // die. With point 12 and die 3 selected, a next step from 12 using a 5 scores 2 and beats
        // one from 7 using the 3, which scores 1. Ties keep the earlier solution, and since
        // keptScore starts at -1 even a score of 0 is kept.
        int score = 0;
        if (selectedDie == 0 || next.Die() == selectedDie) score += 1;
        if (next.From() == selectedPoint) score += 2;
        if (score > keptScore) {
            kept = &solution;
            keptScore = score;
        }
    }
    if (!whole) {
        if (kept != nullptr) {
            auto steps = kept->Steps();
            guide = LessonGuidance(true, false, false, steps[prefix.size()], length,
                                   static_cast<int>(steps.size()) - length);
        } else {
            // No solution begins with this draft. The third flag is set only if steps have been
            // drafted, since an empty draft has not strayed from anything.
            guide = LessonGuidance(false, false, !prefix.empty(), CheckerMove{}, length, 0);
        }
    }

    cachedGuide = guide;
    guideSelectedPoint = selectedPoint;
    guideSelectedDie = selectedDie;
    if (guidePrefix != prefix) guidePrefix = prefix;
    guideCached = true;
    return guide;
}

// A missing key reads as 0 and so counts as not completed.
bool LocalMatchController::IsLessonCompleted(const IPreferenceStore& preferences, const std::string& id) {
    return preferences.GetInt(LessonCompleteKeyPrefix + id, 0) == 1;
}

int LocalMatchController::CompletedLessons(const IPreferenceStore& preferences) {
    const auto& lessons = TrainingLessons::All();
    return static_cast<int>(std::count_if(lessons.begin(), lessons.end(), [&](const TrainingLesson& lesson) {
        return IsLessonCompleted(preferences, lesson.Id());
    }));
}

// Clears the flags of the listed lessons and the last opened one, then saves once for all the
// deletions.
void LocalMatchController::ResetLessonProgress(IPreferenceStore& preferences) {
    for (const auto& lesson : TrainingLessons::All())
        preferences.DeleteKey(LessonCompleteKeyPrefix + lesson.Id());
    preferences.DeleteKey(LessonLastKey);
    preferences.Save();
}

}  // namespace velmo
