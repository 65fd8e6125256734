// Lessons in the offline session: a guidance-following player solves every lesson; goals are checked
// on confirmation; progress is stored; lessons never touch the save file.

#include <gtest/gtest.h>

#include "localisation/learning_copy.h"
#include "sessions/session_harness.h"

namespace velmo {
namespace {

using testing::SessionHarness;

// Members are initialised in declaration order, so the harness must stay above the session that
// its Make() builds. They are destroyed in reverse, which lets the session go while its harness is
// still alive.
struct Lessons : ::testing::Test {
    SessionHarness harness;
    std::unique_ptr<LocalMatchController> session = harness.Make();

    // Plays the suggested step with the ordinary gestures: choose its die, then drag.
    void FollowStep(const CheckerMove& step) {
        const auto before = session->Draft().size();
        session->SelectDie(step.Die());
        ASSERT_TRUE(session->MoveFromTo(step.From(), step.To())) << step;
        // A drag can leave more than one way to play it; the session then waits for a choice. A
        // choice built from this single step settles it without adding a second step.
        if (!session->PendingMoveChoices().empty())
            session->ChooseMoveChoice(MoveChoice::MakeId(std::vector{step}));
        ASSERT_EQ(session->Draft().size(), before + 1);
        ASSERT_EQ(session->Draft().back(), step);
    }
};

TEST_F(Lessons, AGuidanceFollowingPlayerSolvesEveryLesson) {
    const auto& lessons = TrainingLessons::All();
    ASSERT_EQ(lessons.size(), 20u);
    int goalsRejected = 0;
    ScopedSubscription<> rejected(session->LessonGoalRejected(), [&] { ++goalsRejected; });
    for (int index = 0; index < static_cast<int>(lessons.size()); ++index) {
        SCOPED_TRACE(lessons[static_cast<std::size_t>(index)].Id());
        session->StartLesson(index);
        EXPECT_EQ(session->LessonIndex(), index);
        EXPECT_EQ(session->Status(),
                  LearningCopy::For(lessons[static_cast<std::size_t>(index)].Objective()).Resolve());
        EXPECT_TRUE(session->Snapshot()->InputEnabled);
        // Each pass either leaves the loop or drafts one step. The bound of 8 stops guidance that
        // never reaches a finish, and the CanFinish() assertion after the loop then reports it.
        for (int guard = 0; guard < 8; ++guard) {
            auto guide = session->ReadLessonGuidance();
            ASSERT_FALSE(guide.NeedsUndo());
            // The prefix must cover the whole draft: every step drafted so far still lies on a
            // solution.
            ASSERT_EQ(guide.PrefixLength(), static_cast<int>(session->Draft().size()));
            // Tested before HasStep(), since a finished solution may have no further step. For the
            // forced-pass lesson this ends the loop on the first pass with an empty draft.
            if (guide.CanFinish()) break;
            ASSERT_TRUE(guide.HasStep());
            ASSERT_GE(guide.RemainingMoves(), 1);
            FollowStep(guide.Step());
            // A failed ASSERT inside FollowStep() returns from that helper alone, so without this
            // check the loop would go on with a broken draft.
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(session->ReadLessonGuidance().CanFinish());
        ASSERT_TRUE(session->CanConfirm());
        auto drafted = session->Snapshot()->Points;
        session->Confirm();
        EXPECT_TRUE(session->IsFinished());
        EXPECT_EQ(session->Status(), "Goal completed. Continue for the explanation.");
        // A completed lesson belongs to no player: the index is -1, input is off, no dice are left
        // and the guidance equals a default-constructed one.
        EXPECT_EQ(session->CurrentPlayerIndex(), -1);
        EXPECT_FALSE(session->Snapshot()->InputEnabled);
        EXPECT_TRUE(session->Snapshot()->DieStates.empty());
        EXPECT_TRUE(session->RemainingDice().empty());
        EXPECT_EQ(session->Snapshot()->Points, drafted);
        EXPECT_EQ(session->ReadLessonGuidance(), LessonGuidance());
        EXPECT_TRUE(LocalMatchController::IsLessonCompleted(harness.preferences,
                                                            lessons[static_cast<std::size_t>(index)].Id()));
    }
    EXPECT_EQ(goalsRejected, 0);
    EXPECT_EQ(LocalMatchController::CompletedLessons(harness.preferences), 20);
    EXPECT_FALSE(std::filesystem::exists(harness.SavePath()));
}

TEST_F(Lessons, TheIndexIsClampedAndTheLastLessonIsRemembered) {
    // Out-of-range indexes move to the nearest lesson: -5 becomes 0 and 99 becomes 19, the last of
    // the 20. The preference stores the id of the lesson actually started, not the index asked
    // for.
    session->StartLesson(-5);
    EXPECT_EQ(session->LessonIndex(), 0);
    EXPECT_EQ(harness.preferences.GetString(LocalMatchController::LessonLastKey), "first-route");
    session->StartLesson(99);
    EXPECT_EQ(session->LessonIndex(), 19);
    EXPECT_EQ(session->CurrentLesson()->Id(), "finish-with-mars");
    EXPECT_EQ(harness.preferences.GetString(LocalMatchController::LessonLastKey), "finish-with-mars");
    EXPECT_TRUE(session->IsLesson());
    EXPECT_FALSE(session->SupportsAutoFinish());
    EXPECT_EQ(session->OwnLabel(), "You");
    EXPECT_EQ(session->OpponentLabel(), "Opponent");
    EXPECT_EQ(session->ModeLabel(), "Lesson");
    EXPECT_EQ(session->ConnectionLabel(), "Lesson 20 of 20");
    EXPECT_EQ(session->TurnLabel(), "Your turn");
    EXPECT_FALSE(session->CurrentGameSummary());
    EXPECT_TRUE(session->HasGame());
    EXPECT_EQ(session->Snapshot()->Presentation->Kind, BoardPresentationKind::Reset);
}

TEST_F(Lessons, ALegalTurnThatMissesTheGoalKeepsTheDraft) {
    session->StartLesson(2);  // split-the-dice: the second step must not continue the first checker
    int rejected = 0;
    ScopedSubscription<> counting(session->LessonGoalRejected(), [&] { ++rejected; });
    // From 3 to 6 is a distance of 3, the sum of the dice 1 and 2, so one drag drafts two steps.
    ASSERT_TRUE(session->MoveFromTo(3, 6));  // one checker with both dice
    // CanConfirm() speaks of legality alone; whether the goal is met is decided in Confirm().
    ASSERT_TRUE(session->CanConfirm());
    auto guide = session->ReadLessonGuidance();
    EXPECT_TRUE(guide.NeedsUndo());
    EXPECT_FALSE(guide.HasStep());
    session->Confirm();
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(session->Status(), "Legal move, but the goal is not met. Try Undo.");
    EXPECT_FALSE(session->IsFinished());
    EXPECT_EQ(session->Draft().size(), 2u);
    EXPECT_TRUE(session->CanUndo());
    EXPECT_FALSE(LocalMatchController::IsLessonCompleted(harness.preferences, "split-the-dice"));
    session->UndoAll();
    EXPECT_TRUE(session->ReadLessonGuidance().HasStep());
}

TEST_F(Lessons, TheSuggestionFollowsTheSelectedChecker) {
    session->StartLesson(2);  // White on 3 and 9 (14), 1-2
    ASSERT_TRUE(session->SelectSource(9));
    auto guide = session->ReadLessonGuidance();
    ASSERT_TRUE(guide.HasStep());
    EXPECT_EQ(guide.Step().From(), 9);
    EXPECT_EQ(guide.RemainingMoves(), 2);
    ASSERT_TRUE(session->SelectSource(3));
    EXPECT_EQ(session->ReadLessonGuidance().Step().From(), 3);
    // The chosen die narrows the suggestion as well: it must now start at 3 and use the 2. Nothing
    // has been drafted up to here; selections alone steer the guidance.
    session->SelectDie(2);
    guide = session->ReadLessonGuidance();
    EXPECT_EQ(guide.Step().From(), 3);
    EXPECT_EQ(guide.Step().Die(), 2);
}

TEST_F(Lessons, AWholeSolutionCanFinishEvenWhenLongerOnesContinueIt) {
    session->StartLesson(12);  // forced-pass: the empty turn is the solution
    auto guide = session->ReadLessonGuidance();
    EXPECT_TRUE(guide.CanFinish());
    EXPECT_FALSE(guide.HasStep());
    EXPECT_FALSE(session->IsThinking());  // no pass is announced in a lesson
    session->Confirm();
    EXPECT_TRUE(session->IsFinished());
}

TEST_F(Lessons, ProgressCountsOnlyCompletedMarksAndCanBeReset) {
    // Only the value 1 under the id of a known lesson counts. The 2 for four-moves and the 1 for
    // an unknown id are both passed over, which leaves a total of 1.
    harness.preferences.SetInt("lesson-complete-v1-first-route", 1);
    harness.preferences.SetInt("lesson-complete-v1-four-moves", 2);
    harness.preferences.SetInt("lesson-complete-v1-unknown", 1);
    harness.preferences.SetString(LocalMatchController::LessonLastKey, "four-moves");
    EXPECT_EQ(LocalMatchController::CompletedLessons(harness.preferences), 1);
    EXPECT_TRUE(LocalMatchController::IsLessonCompleted(harness.preferences, "first-route"));
    EXPECT_FALSE(LocalMatchController::IsLessonCompleted(harness.preferences, "four-moves"));
    const int saves = harness.preferences.SaveCount();
    LocalMatchController::ResetLessonProgress(harness.preferences);
    EXPECT_EQ(harness.preferences.SaveCount(), saves + 1);
    EXPECT_EQ(LocalMatchController::CompletedLessons(harness.preferences), 0);
    EXPECT_FALSE(harness.preferences.HasKey(LocalMatchController::LessonLastKey));
    EXPECT_FALSE(harness.preferences.HasKey("lesson-complete-v1-four-moves"));
}

TEST_F(Lessons, ALessonLeavesTheSavedGameAlone) {
    // The dice are queued before StartNew(), which draws the opening roll; 5 against 3 lets White
    // begin, and the move from 0 to 3 uses the 3.
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    session->MoveFromTo(0, 3);
    const auto saved = harness.SaveText(*session);
    session->StartLesson(5);
    // A move, an undo and a pause are moments at which a lesson might write over the ordinary
    // game's save, so its text is compared after all three.
    ASSERT_TRUE(session->MoveFromTo(0, 3));
    session->Undo();
    session->OnPause();
    EXPECT_EQ(harness.SaveText(*session), saved);
    EXPECT_TRUE(session->HasSavedGame());
}

}  // namespace
}  // namespace velmo
