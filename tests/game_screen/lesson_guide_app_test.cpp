// Lessons on the app object: every lesson solved by following the board's guide step by step reaches
// its completion panel once the board has settled, its progress is stored and the next lesson is
// offered; the completion waits for an open panel; leaving early shows nothing later.
#include <gtest/gtest.h>

#include "board/board_overlay.h"
#include "game/game_hud.h"
#include "game/lesson_panel_observer.h"
#include "game_screen_fixture.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "rules/training_lessons.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "ui/board_caption.h"
#include "ui/localized_text_label.h"
#include "ui/text_action.h"

namespace velmo::testing {
namespace {

class LessonGuideGame : public GameScreenFixture {
protected:
    std::string TextOf(const std::string& name) { return FirstLabelText(Named(name), name); }
    // Follows the board's guide (ring on the source, arrow to the destination) until the lesson's
    // goal is met; answers the steps taken.
    int SolveThroughTheGuide(int budget) {
        LocalMatchController& session = *app->Match().Training();
        int steps = 0;
        for (int i = 0; i < budget && !session.IsFinished(); ++i) {
            if (app->Services().Board()->IsAnimating()) {
                Step(0.05);
                continue;
            }
            if (session.CanConfirm() && app->Services().Board()->LessonSource() < 0) {
                session.Confirm();
                Frame();
                continue;
            }
            const int from = app->Services().Board()->LessonSource();
            const int to = app->Services().Board()->LessonDestination();
            if (from < 0) {
                Step(0.05);
                continue;
            }
            EXPECT_EQ(app->Services().Board()->LessonDice().size(), 1u);
            if (to < 0) {
                // The guide's die decides which checker leaves when two dice could bear it off.
                if (session.SelectedPoint() != from) {
                    EXPECT_TRUE(session.SelectSource(from));
                }
                session.SelectDie(app->Services().Board()->LessonDice().front());
                session.BearOff();
            } else {
                EXPECT_TRUE(session.MoveFromTo(from, to)) << from << " -> " << to;
            }
            ++steps;
            Frame();
        }
        return steps;
    }
};

TEST_F(LessonGuideGame, EveryLessonSolvedThroughTheGuideReachesItsCompletion) {
    const auto& lessons = TrainingLessons::All();
    ASSERT_EQ(lessons.size(), 20u);
    app->Nav().StartLesson(0, true);
    for (std::size_t index = 0; index < lessons.size(); ++index) {
        SCOPED_TRACE("lesson " + std::to_string(index));
        ASSERT_EQ(app->Match().Training()->LessonIndex(), static_cast<int>(index));
        ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
        const int steps = SolveThroughTheGuide(3000);
        ASSERT_TRUE(app->Match().Training()->IsFinished()) << "after " << steps << " steps";
        // Not before the board has settled.
        EXPECT_EQ(Named("Lesson explanation"), nullptr);
        Settle();
        Frame();
        Frame();
        ASSERT_NE(Named("Lesson explanation"), nullptr);
        EXPECT_EQ(app->Services().Board()->LessonSource(), -1);  // the guide went with the completion
        EXPECT_EQ(Named("Match result"), nullptr);               // never the result card for a lesson
        EXPECT_TRUE(LocalMatchController::IsLessonCompleted(preferences, lessons[index].Id()));
        EXPECT_EQ(TextOf("Repeat lesson"), L::T("training.repeat").Resolve());
        if (index + 1 < lessons.size()) {
            EXPECT_EQ(TextOf("Next lesson"), L::T("history.next").Resolve());
            ASSERT_TRUE(Tap("Next lesson"));
            Frame();
        } else {
            EXPECT_EQ(TextOf("Next lesson"), L::T("play.lessons").Resolve());
        }
    }
    EXPECT_EQ(LocalMatchController::CompletedLessons(preferences), 20);
}

// From the first frame of a lesson started with its brief, in both languages, the player can read
// the lesson's goal: on the board's caption while the HUD's intro shows, in the HUD's goal line from
// then on; and the hint action is there throughout.
TEST_F(LessonGuideGame, TheGoalCanBeReadFromTheLessonsFirstFrame) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        for (int lesson : {0, 5}) {
            SCOPED_TRACE(std::string(language == UiLanguage::English ? "en" : "ru") + " lesson " +
                         std::to_string(lesson));
            GameLocale::SetLanguage(language);
            app->Nav().StartLesson(lesson, true);
            ASSERT_NE(app->Match().Hud(), nullptr);
            LocalizedTextLabel* goal = app->Match().Hud()->LessonGoalLabel();
            ASSERT_NE(goal, nullptr);
            ASSERT_NE(app->Match().Hud()->LessonHintAction(), nullptr);
            BoardOverlay* overlay = app->Services().Board()->Overlay();
            ASSERT_NE(overlay, nullptr);
            bool onBoard = false, inHud = false;
            // Five seconds of frames, a little more than the intro's three.
            for (int frame = 0; frame < 300; ++frame) {
                Frame();
                const std::string text = goal->Text();
                ASSERT_FALSE(text.empty()) << "frame " << frame;
                BoardCaption* caption = overlay->Caption();
                const bool boardShows = caption && caption->GetNode().ActiveInHierarchy() &&
                                        caption->Alpha() > 0.5f && caption->Label() &&
                                        caption->Label()->Text() == text;
                const bool hudShows = goal->GetNode().ActiveInHierarchy();
                EXPECT_TRUE(boardShows || hudShows) << "frame " << frame;
                EXPECT_TRUE(app->Match().Hud()->LessonHintAction()->GetNode().ActiveInHierarchy())
                    << "frame " << frame;
                onBoard = onBoard || boardShows;
                inHud = inHud || hudShows;
            }
            EXPECT_TRUE(onBoard);
            EXPECT_TRUE(inHud);
            EXPECT_TRUE(goal->GetNode().ActiveInHierarchy());
        }
    }
    GameLocale::SetLanguage(UiLanguage::English);
}

TEST_F(LessonGuideGame, CompletionWaitsForAnOpenPanelAndIsLostWithTheScreen) {
    app->Nav().StartLesson(2, true);
    // The menu is open when the goal is met: the panel waits for it to close.
    LocalMatchController& session = *app->Match().Training();
    SolveThroughTheGuide(3000);
    ASSERT_TRUE(session.IsFinished());
    app->Nav().ShowGameMenu();
    Settle();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Named("Lesson explanation"), nullptr);
    app->Panel().CloseDialog();
    Frame();
    Frame();
    EXPECT_NE(Named("Lesson explanation"), nullptr);

    // Repeated, then left for Home before the board settles: nothing opens later.
    ASSERT_TRUE(Tap("Repeat lesson"));
    Frame();
    ASSERT_FALSE(session.IsFinished());
    SolveThroughTheGuide(3000);
    ASSERT_TRUE(session.IsFinished());
    app->Frame().NewScreen(ScreenId::Rules);
    Settle();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Named("Lesson explanation"), nullptr);
}

}  // namespace
}  // namespace velmo::testing
