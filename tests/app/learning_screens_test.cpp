// The lessons library and the rules reference on the app object (headless): the ways back that
// lead through other screens (a chapter's exercises, a lesson, Home, the game menu over a match).

#include <gtest/gtest.h>

#include "app/velmo_screens.h"
#include "home/game_start.h"
#include "localisation/game_locale.h"
#include "localisation/localized_label.h"
#include "rules/training_lessons.h"
#include "screens/learning/learning_probe.h"
#include "screens/learning/lesson_list_row_layout.h"
#include "screens/learning/lessons_library_screen.h"
#include "screens/learning/rules_reference_screen.h"
#include "sessions/local_match_controller.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

Node* Deep(Node* root, const std::string& name) {
    return FindNamed(root, name);
}

// Each test gets a fresh app with English selected and starts from wherever two frames after
// creation leave it. The helpers then walk the app by its own controls and back handling, so the
// tests check routes and not single screens.
class LearningScreens : public AppFixture, protected LearningProbe {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the app would still be created for a skipped test.
        if (IsSkipped()) return;
        // The language is set before the app is created because the headings are compared with
        // English text, one of them a literal.
        GameLocale::SetLanguage(UiLanguage::English);
        Create();
        Frame();
        Frame();
    }

    LessonsLibraryScreen& Lessons() { return VelmoScreens::Of(*app).Lessons(); }
    RulesReferenceScreen& Rules() { return VelmoScreens::Of(*app).Rules(); }

    // The call must stay qualified: a plain Frame() here would call itself without end.
    void Frame() override { AppFixture::Frame(); }
    Node* Screen() override {
        return app->Frame().CurrentScreenRoot() ? &app->Frame().CurrentScreenRoot()->Rect() : nullptr;
    }
    void Back() {
        // A failed assertion returns from this helper only. The test that called it goes on, so
        // its next screen check may fail as well.
        ASSERT_TRUE(app->Section().Back().TryMetaBack()) << app->Frame().CurrentScreen();
        Settle();
    }
    void Complete(std::initializer_list<int> lessons) {
        for (int i : lessons)
            preferences.SetInt(LocalMatchController::LessonCompleteKeyPrefix +
                                   TrainingLessons::All()[static_cast<std::size_t>(i)].Id(),
                               1);
    }
    // Empty while there is no section shell or heading, so a comparison fails cleanly instead of
    // reading through null.
    std::string Heading() {
        auto* heading = app->Section().Shell() ? app->Section().Shell()->Heading() : nullptr;
        return heading ? heading->Text() : std::string();
    }
    static std::string English(const LessonText& text) { return text.English(); }
};

TEST_F(LearningScreens, ExercisesLeadBackToTheirChapter) {
    const auto& chapters = TrainingLessons::Reference();
    Rules().ShowRulesReference();  // from home: back leads to the library
    Rules().ShowRuleChapter(8);
    Settle();
    // Chapter numbers are zero-based indexes. This stops the test if the chapters are reordered,
    // since the next steps rely on this one opening the whole library and not a lesson group.
    ASSERT_EQ(chapters[8].Id(), "clock");
    Press(On("Rule exercises"));
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Lessons);
    Back();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::RuleChapter);
    EXPECT_EQ(Heading(), English(chapters[8].Title()));
    // The return to the chapter is used up by now: the remaining steps go chapter, rules, library,
    // home, and do not loop back to the chapter from the library.
    Back();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Rules);
    Back();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Lessons);
    Back();  // opened from the rules, not from a chapter's exercises: home
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);

    // A chapter with a group: the group, then a lesson from it; the library opened from the lesson
    // still leads back to the chapter.
    Rules().ShowRuleChapter(2);
    Settle();
    Press(On("Rule exercises"));
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::LessonGroup);
    EXPECT_EQ(Heading(), "Dice and complete turns");
    app->Nav().StartLesson(3, false);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    Lessons().ShowTrainingLibrary();
    // One step back skips both the lesson and its group and lands on chapter 2.
    Back();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::RuleChapter);
    EXPECT_EQ(Heading(), English(chapters[2].Title()));
    // From anywhere else the library forgets it.
    app->Nav().ShowHomeScreen();
    Lessons().ShowTrainingLibrary();
    Back();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
}

TEST_F(LearningScreens, RulesOpenedFromTheGameMenuReopenTheMenuOverTheSameGame) {
    VelmoScreens::Of(*app).Start().BeginTraining(BotDifficulty::Beginner, false);
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    // Kept to compare by address at the end, which tells resuming this match from starting another
    // like it.
    IMatchSession* session = app->Match().ActiveMatch();
    app->Nav().ShowGameMenu();
    Settle();
    Press(Deep(app->Panel().Open(), "Match rules"));
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Rules);
    // Going one level deeper checks that the way back to the game survives a chapter visit:
    // chapter, rules, then game.
    Rules().ShowRuleChapter(3);
    Back();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Rules);
    Back();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    EXPECT_EQ(app->Match().ActiveMatch(), session);
    // Checked first so that the search below never starts from a null panel.
    ASSERT_NE(app->Panel().Open(), nullptr);
    EXPECT_NE(Deep(app->Panel().Open(), "Match rules"), nullptr);
}

}  // namespace
}  // namespace velmo::testing
