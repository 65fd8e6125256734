// The lesson lines of the game's side column in both languages and in a wide, a large and a tall
// window: every lesson's goal and its hint, opened as a player opens it, keep to their boxes (no word
// split, no line wider than the column) and stand above the undo button and the finish-turn puck.
#include <gtest/gtest.h>

#include <string>

#include "game/game_hud.h"
#include "game_screen_fixture.h"
#include "localisation/game_locale.h"
#include "rules/training_lessons.h"
#include "shell/navigator.h"
#include "shell/text_fit.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {
namespace {

struct WindowSize {
    const char* Name;
    int Width, Height;
};

class LessonHudFit : public GameScreenFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        const WindowSize size = GetParam();
        device.Width = size.Width;
        device.Height = size.Height;
        device.Safe = {0, 0, static_cast<float>(size.Width), static_cast<float>(size.Height)};
        GameScreenFixture::SetUp();
    }
    void TearDown() override {
        GameLocale::SetLanguage(UiLanguage::English);
        GameScreenFixture::TearDown();
    }
};

TEST_P(LessonHudFit, EveryLessonsGoalAndHintKeepToTheColumn) {
    const WindowSize size = GetParam();
    const int lessons = static_cast<int>(TrainingLessons::All().size());
    ASSERT_GT(lessons, 0);
    for (UiLanguage language : {UiLanguage::Russian, UiLanguage::English}) {
        GameLocale::SetLanguage(language);
        for (int lesson = 0; lesson < lessons; ++lesson) {
            SCOPED_TRACE(std::string(size.Name) + (language == UiLanguage::English ? " en" : " ru") +
                         " lesson " + std::to_string(lesson));
            app->Nav().StartLesson(lesson, false);
            GameHud* hud = app->Match().Hud().get();
            ASSERT_NE(hud, nullptr);
            // Past the goal's first seconds on the board, then the hint opened with a tap.
            for (int i = 0; i < 60; ++i) Step(0.1);
            ASSERT_TRUE(Tap("Lesson hint"));
            Frame();
            canvas.ForceLayout();
            LocalizedTextLabel* goal = hud->LessonGoalLabel();
            LocalizedTextLabel* feedback = hud->LessonFeedbackLabel();
            ASSERT_NE(goal, nullptr);
            ASSERT_NE(feedback, nullptr);
            ASSERT_TRUE(goal->GetNode().ActiveInHierarchy());
            ASSERT_TRUE(feedback->GetNode().ActiveInHierarchy());
            ASSERT_FALSE(feedback->Text().empty()) << "the hint did not open";
            for (LocalizedTextLabel* label : {goal, feedback}) {
                const std::string why = text_fit::Overflow(*label);
                EXPECT_TRUE(why.empty()) << "\"" << label->Text() << "\":" << why;
                const auto r = label->GetNode().ScreenRect();
                EXPECT_GE(r.X, 0) << label->Text();
                EXPECT_LE(r.X + r.Width, static_cast<float>(size.Width) + 1) << label->Text();
            }
            const auto text = feedback->GetNode().ScreenRect();
            for (const char* control : {"Undo step", "Finish turn"}) {
                Node* node = Named(control);
                ASSERT_NE(node, nullptr) << control;
                // Screen rectangles have y upward: the text's lower edge stays above the control.
                const auto r = node->ScreenRect();
                EXPECT_GE(text.Y, r.Y + r.Height - 1)
                    << "\"" << feedback->Text() << "\" runs into " << control;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LessonHudFit,
                         ::testing::Values(WindowSize{"Wide1280", 1280, 720},
                                           WindowSize{"Large1920", 1920, 1080},
                                           WindowSize{"Tall960", 960, 1080}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace velmo::testing
