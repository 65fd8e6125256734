// The lessons library, the lesson groups, the rules reference and its chapters on the small section
// context (headless): what each screen shows of the stored progress, where the ways back between
// them lead, and what they ask the navigator for beyond them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "localisation/game_locale.h"
#include "localisation/localized_label.h"
#include "rules/training_lessons.h"
#include "screens/learning/learning_probe.h"
#include "screens/learning/lesson_list_row_layout.h"
#include "screens/learning/lessons_library_screen.h"
#include "screens/learning/rules_reference_screen.h"
#include "screens/section_context.h"
#include "sessions/local_match_controller.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "support/interface_fonts.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Drives the learning screens without drawing: a test stores progress, shows a screen, settles it,
// then reads labels by node name and presses buttons. Moves between the learning screens change
// the current screen in the frame, while moves that leave them are recorded as text in the
// navigator's Opened list, so tests check both. Progress lives in the context's preferences and is
// read when a screen is shown, so a test that changes it shows the screen again. Node names built
// from lesson and chapter ids are the contract between these tests and the screens.
Node* Deep(Node* root, const std::string& name) {
    return FindNamed(root, name);
}

// The Frame and Screen overrides tell the probe base how to advance this context and where to look
// for nodes. The texts compared below are English, hence the language set at the start.
class LearningScreens : public ::testing::Test, protected LearningProbe {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::SetLanguage(UiLanguage::English);
        // The app's own window size, offline.
        context = std::make_unique<SectionContext>(std::nullopt, 1280, 720);
        lessons = std::make_unique<LessonsLibraryScreen>(context->Context());
        rules = std::make_unique<RulesReferenceScreen>(context->Context());
        // The two screens are linked before any test runs, because a rules chapter leads on to the
        // lessons.
        rules->UseLibrary(*lessons);
        Frame();
        Frame();
    }
    void TearDown() override {
        // Released in reverse order, so the rules screen goes before the library it was given, and
        // both go before the context they were built from.
        rules.reset();
        lessons.reset();
        context.reset();
    }
    void Frame() override { context->Frame(); }

    LessonsLibraryScreen& Lessons() { return *lessons; }
    RulesReferenceScreen& Rules() { return *rules; }

    // Null while no screen has been opened, which is the state right after SetUp unless the test
    // shows one.
    Node* Screen() override {
        return context->frame->CurrentScreenRoot() ? &context->frame->CurrentScreenRoot()->Rect() : nullptr;
    }
    void Back() {
        // A fatal assertion inside a helper ends the helper only. The calling test carries on, so
        // the message names the screen where going back failed.
        ASSERT_TRUE(context->section->Back().TryMetaBack()) << context->frame->CurrentScreen();
        Settle();
    }
    // Takes indices into the full lesson list, not positions within a group. It writes preferences
    // only; a screen already showing is not refreshed. The parameter hides the fixture's member of
    // the same name.
    void Complete(std::initializer_list<int> lessons) {
        for (int i : lessons)
            context->preferences.SetInt(LocalMatchController::LessonCompleteKeyPrefix +
                                            TrainingLessons::All()[static_cast<std::size_t>(i)].Id(),
                                        1);
    }
    // An absent shell or heading gives an empty string, so a comparison with a title fails instead
    // of crashing.
    std::string Heading() {
        auto* heading = context->section->Shell() ? context->section->Shell()->Heading() : nullptr;
        return heading ? heading->Text() : std::string();
    }
    static std::string English(const LessonText& text) { return text.English(); }

    std::unique_ptr<SectionContext> context;
    std::unique_ptr<LessonsLibraryScreen> lessons;
    std::unique_ptr<RulesReferenceScreen> rules;
};

TEST_F(LearningScreens, TheLibraryShowsProgressGroupsAndTheNextLesson) {
    const auto& lessons = TrainingLessons::All();
    Lessons().ShowTrainingLibrary();
    Settle();
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Lessons);
    EXPECT_EQ(Text("Completed lesson count"), "0 / 20");
    for (const auto& lesson : lessons)
        EXPECT_NE(On("Lesson progress " + lesson.Id()), nullptr) << lesson.Id();
    EXPECT_EQ(Text(Deep(On("Continue learning"), "Label")), "Continue");
    EXPECT_EQ(Text("Next lesson title"), English(lessons[0].Title()));

    // Five marks with a gap at 3: the next lesson is the first one not done, not the one after the
    // highest mark.
    Complete({0, 1, 2, 4, 16});
    Lessons().ShowTrainingLibrary();
    Settle();
    EXPECT_EQ(Text("Completed lesson count"), "5 / 20");
    // The totals 3, 8, 4 and 5 add up to 20. Lesson 4 accounts for the 1 in the second group and
    // lesson 16 for the 1 in the last.
    const char* groups[] = {"3 / 3", "1 / 8", "0 / 4", "1 / 5"};
    for (int g = 0; g < 4; ++g) {
        Node* row = On("Open lesson group " + std::to_string(g));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(Deep(row, "Group progress")), groups[g]) << g;
    }
    EXPECT_EQ(Text(Deep(On("Open lesson group 1"), "Label")), "Dice and complete turns");
    EXPECT_EQ(Text("Next lesson title"), English(lessons[3].Title()));

    // Everything done: repeat from the first lesson.
    Complete({3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19});
    // The five earlier marks and these fifteen cover all twenty, which switches the button's text
    // and sends the next lesson back to index 0.
    Lessons().ShowTrainingLibrary();
    Settle();
    EXPECT_EQ(Text("Completed lesson count"), "20 / 20");
    EXPECT_EQ(Text(Deep(On("Continue learning"), "Label")), "Repeat lesson");
    EXPECT_EQ(Text("Next lesson title"), English(lessons[0].Title()));
    // The lesson is started with its brief (the navigator opens it on the board).
    Press(On("Continue learning"));
    // Compares the whole list, so it also proves that showing the library three times asked
    // nothing of the navigator.
    EXPECT_EQ(context->nav.Opened, std::vector<std::string>{"StartLesson 0 brief"});
}

TEST_F(LearningScreens, ALessonGroupListsItsLessonsWithMarksAndStartButtons) {
    Complete({4});
    Lessons().ShowTrainingLibrary();
    Settle();
    Press(On("Open lesson group 1"));
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::LessonGroup);
    EXPECT_EQ(Heading(), "Dice and complete turns");
    const auto& lessons = TrainingLessons::All();
    // Group 1 is the half-open range 3 to 11, so the last row checked is index 10; the lessons on
    // either side of it are checked for absence after the loop.
    for (int i = 3; i < 11; ++i) {
        const auto& lesson = lessons[static_cast<std::size_t>(i)];
        Node* row = On("Lesson " + lesson.Id());
        ASSERT_NE(row, nullptr) << lesson.Id();
        // Numbers run through the whole course, not from 1 in each group: this group shows "04" to
        // "11", with the padding ending at index 9, which reads "10".
        EXPECT_EQ(Text(Deep(row, "Lesson number")), (i + 1 < 10 ? "0" : "") + std::to_string(i + 1));
        // The mark node has to be missing from rows not completed, not merely hidden.
        EXPECT_EQ(Deep(row, "Lesson completed " + lesson.Id()) != nullptr, i == 4) << i;
        EXPECT_EQ(Text(Deep(Deep(row, "Start " + lesson.Id()), "Label")), i == 4 ? "Repeat lesson" : "Start");
        EXPECT_EQ(Text(Deep(row, "Lesson objective")), English(lesson.Objective()));
    }
    EXPECT_EQ(On("Lesson " + lessons[2].Id()), nullptr);
    EXPECT_EQ(On("Lesson " + lessons[11].Id()), nullptr);
    // The first step back stays within the learning screens and leaves no entry in the navigator's
    // list; the second leaves them and produces the single entry.
    Back();
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Lessons);
    Back();
    EXPECT_EQ(context->nav.Opened, std::vector<std::string>{"ShowHomeScreen"});

    Lessons().ShowLessonGroup(7, {});  // clamped to the last group
    Settle();
    EXPECT_EQ(Heading(), "Home, bearing off and winning");
    Press(On("Start " + lessons[15].Id()));
    // The list still holds the earlier trip home, so just the newest entry is compared.
    EXPECT_EQ(context->nav.LastOpened(), "StartLesson 15 brief");
}

TEST_F(LearningScreens, ALessonRowKeepsItsButtonWithinAThirdAndGrowsAroundIt) {
    Lessons().ShowLessonGroup(0, {});
    for (int i = 0; i < 3; ++i) Frame();
    const auto& lesson = TrainingLessons::All()[0];
    Node* row = On("Lesson " + lesson.Id());
    ASSERT_NE(row, nullptr);
    auto* layout = row->GetComponent<LessonListRowLayout>();
    ASSERT_NE(layout, nullptr);
    // The sized node carries the " layout" suffix; the name without it belongs to the button that
    // the other tests press.
    Node* button = Deep(row, "Start " + lesson.Id() + " layout");
    ASSERT_NE(button, nullptr);
    const float w = row->LocalRect().Width;
    EXPECT_FLOAT_EQ(layout->Width(), w);
    EXPECT_GE(button->SizeDelta().x, 112);
    // 128 is the least height of a row, and 112 above is the least width of its button.
    EXPECT_GE(row->SizeDelta().y, 128);

    // A long action text: at most 34 % of the row, 14 units above and below the button.
    auto* label = Deep(button, "Label")->GetComponent<LocalizedTextLabel>();
    label->SetText("A very long start label that would never fit on one line beside the lesson text");
    // The text was changed behind the layout's back, so it is told to measure again; the next
    // frame applies the new sizes.
    layout->Invalidate();
    Frame();
    // The share wins on wide rows and the minimum on narrow ones: at 1000 units it gives 340, and
    // below about 330 units the 112 takes over.
    EXPECT_NEAR(button->SizeDelta().x, std::max(112.0f, 0.34f * w), 0.01f);
    const float rh = row->SizeDelta().y;
    const float bh = button->SizeDelta().y;
    EXPECT_GE(rh, bh + 28 - 0.01f);
    // The anchored y is negative below the row's top and refers to the button's centre. With y =
    // -64 and a height of 100 the gap is 64 - 50 = 14, which in a row of 128 is also (128 - 100) /
    // 2, so the button is centred.
    const float top = -(button->AnchoredPosition().y + bh / 2);  // distance from the row's top
    EXPECT_NEAR(top, (rh - bh) / 2, 0.01f);
    EXPECT_GE(top, 14 - 0.01f);
}

TEST_F(LearningScreens, TheRulesListCountsItsChaptersAndOffersTheHttpsSource) {
    // Opened from About (whose row asks the navigator for the rules: the About page's own test).
    context->frame->NewScreen(ScreenId::Information);
    // The current screen at the time of this call becomes the way back, so Information has to be
    // opened first.
    Rules().ShowRulesReference();
    Settle();
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Rules);
    auto* status = context->section->Shell()->Status();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(status->Localized(), nullptr);
    EXPECT_EQ(status->Localized()->Key(), "play.chapters_many");
    EXPECT_EQ(status->Text(), "9 chapters");
    const auto& chapters = TrainingLessons::Reference();
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        Node* row = On("Rule row " + chapters[i].Id());
        ASSERT_NE(row, nullptr);
        // A fixed "0" in front is enough because the list has nine chapters; a tenth would need
        // different padding here.
        EXPECT_EQ(Text(Deep(row, "Chapter number")), "0" + std::to_string(i + 1));
    }
    // The packaged document address is https, so its button is offered.
    EXPECT_NE(On("Rule source"), nullptr);

    Press(On("Rule chapter " + chapters[0].Id()));
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::RuleChapter);
    EXPECT_EQ(Heading(), English(chapters[0].Title()));
    EXPECT_NE(On("Rule illustration " + chapters[0].Id()), nullptr);
    EXPECT_NE(On("Rule diagram"), nullptr);
    EXPECT_EQ(Text("Rule explanation"), English(chapters[0].Body()));
    EXPECT_EQ(Key(Deep(On("Rule exercises"), "Label")), "training.exercises");
    Press(On("Rule next"));
    EXPECT_EQ(Heading(), English(chapters[1].Title()));
    // Index 99 stops at the last chapter, which has no next button and offers all lessons where
    // the first chapter offers its exercises.
    Rules().ShowRuleChapter(99);  // clamped to the last chapter
    Settle();
    EXPECT_EQ(Heading(), English(chapters.back().Title()));
    EXPECT_EQ(On("Rule next"), nullptr);
    EXPECT_EQ(Key(Deep(On("Rule exercises"), "Label")), "play.all_lessons");
    Press(On("Rule contents"));
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Rules);
    // Moving between the rules screens kept the way back to About.
    EXPECT_TRUE(context->nav.Opened.empty());
    // One step back from the list leaves for Information, despite the chapters visited in between:
    // those moves did not replace the stored origin.
    Back();
    EXPECT_EQ(context->nav.Opened, std::vector<std::string>{"ShowInformation"});
}

TEST_F(LearningScreens, TheResetPanelOpensOnlyFromSettingsAndClearsTheMarks) {
    Complete({0, 1});
    ASSERT_EQ(LocalMatchController::CompletedLessons(context->preferences), 2);
    // Neither Home nor the library may open the panel; the call is ignored there and the two marks
    // remain.
    context->frame->NewScreen(ScreenId::Home);
    Lessons().ConfirmResetLessons();
    EXPECT_EQ(context->panel->Open(), nullptr);
    Lessons().ShowTrainingLibrary();
    Lessons().ConfirmResetLessons();
    EXPECT_EQ(context->panel->Open(), nullptr);

    context->frame->NewScreen(ScreenId::AccountSettings);
    Lessons().ConfirmResetLessons();
    ASSERT_NE(context->panel->Open(), nullptr);
    EXPECT_EQ(context->panel->Open()->Name(), "Reset lesson progress");
    // Cancelling closes the panel and must leave the count at 2, so the panel is opened anew
    // before the confirming press.
    Press(Deep(context->panel->Open(), "Cancel reset"));
    EXPECT_EQ(context->panel->Open(), nullptr);
    EXPECT_EQ(LocalMatchController::CompletedLessons(context->preferences), 2);
    Lessons().ConfirmResetLessons();
    Press(Deep(context->panel->Open(), "Reset lessons"));
    EXPECT_EQ(context->panel->Open(), nullptr);
    EXPECT_EQ(LocalMatchController::CompletedLessons(context->preferences), 0);
}

}  // namespace
}  // namespace velmo::testing
