// The gallery's behaviour without a GPU: the sheet's fit, the controls page's layout across the safe
// area, the name check, the progress step, the puck demonstration, the theme and language choosers
// and the input bar's feedback and dock.
#include "support/interface_fonts.h"
#include "ui/component_specimen.h"

#include <gtest/gtest.h>

#include <vector>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/scroll_view.h"
#include "ui/board_caption.h"
#include "ui/controls_test_support.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/keyboard_form_action.h"
#include "ui/keyboard_occlusion.h"
#include "ui/primary_capsule.h"
#include "ui/puck_button.h"
#include "ui/segmented.h"
#include "ui/shape_graphics.h"
#include "ui/switch.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"

namespace velmo {
namespace {

using platform::ui2d::Node;

// Holds one full-screen node, `root`, under which each test builds either the whole sheet or the
// controls page. The helpers read the page through its input bar, so they work only on a page made
// by Controls().
class SpecimenTest : public testing::ControlsTest {
protected:
    // The base SetUp comes first because it installs the fake device and sizes the canvas. English
    // is set explicitly, since the language is global state and the chooser test expects to start
    // on index 1. The safe area equals the whole screen here, so a test that wants insets changes
    // it later.
    void SetUp() override {
        ControlsTest::SetUp();
        GameLocale::SetLanguage(UiLanguage::English);
        device.Width = 960;
        device.Height = 540;
        device.Safe = {0, 0, 960, 540};
        root = &canvas.Root().CreateChild("Screen");
        root->SetAnchors({0, 0}, {1, 1});
        root->SetSizeDelta({0, 0});
    }
    // Runs one frame after building, so the layout has been worked out before a test reads sizes
    // or positions.
    ComponentSpecimen& Controls() {
        ComponentSpecimen& page = ComponentSpecimen::BuildInputState(*root, device);
        Frame();
        return page;
    }
    std::string Feedback(ComponentSpecimen& page) { return page.Input()->Feedback()->Text(); }
    // Reads the role from the theme binding on the text's node rather than a colour, so the checks
    // don't depend on the values of a particular skin.
    UiRole FeedbackRole(ComponentSpecimen& page) {
        return page.Input()->Feedback()->GetNode().GetComponent<ThemeBinding>()->Role();
    }
    Node* root = nullptr;
};

TEST_F(SpecimenTest, TheSheetScalesUniformlyToFitItsHost) {
    struct Case {
        int width, height;
        float scale;
    };
    // The scale is the host's width over 1280 in both cases: 1920 / 1280 = 1.5 and 1280 / 1280 =
    // 1. The second host has height to spare, which must not enlarge the sheet.
    for (const Case& c : {Case{1920, 1080, 1.5f}, Case{1280, 1000, 1.0f}}) {
        platform::ui2d::Canvas host(velmo::testing::InterfaceFonts(), {static_cast<float>(c.width), static_cast<float>(c.height)});
        host.SetScreenSize(c.width, c.height);
        ComponentSpecimen& sheet = ComponentSpecimen::Build(host.Root());
        EXPECT_NEAR(sheet.DesignRoot()->LocalScale().x, c.scale, 1e-5) << c.width;
        EXPECT_TRUE(sheet.IsReference());
    }
    // The fixture's own screen is 960 wide, so 960 / 1280 = 0.75.
    ComponentSpecimen& sheet = ComponentSpecimen::Build(*root);
    EXPECT_NEAR(sheet.DesignRoot()->LocalScale().x, 0.75f, 1e-5);
    canvas.SetScreenSize(540, 540);  // a square screen: the width limits
    // The sheet was already built for the old size, so this frame lets it refit: 540 / 1280 is
    // about 0.42, down from 0.75.
    Frame();
    EXPECT_NEAR(sheet.DesignRoot()->LocalScale().x, 540.0f / 1280, 1e-5);
}

TEST_F(SpecimenTest, TheControlsPageRightAlignsItsChoosersAcrossTheSafeArea) {
    ComponentSpecimen& page = Controls();
    EXPECT_FALSE(page.IsReference());
    // The lookup goes by node names, so renaming a node on this path breaks the test. Positions
    // below are relative to this content node, not to the screen.
    Node* content = root->Find("Safe area/Controls scroll/Viewport/Content");
    ASSERT_NE(content, nullptr);
    // 960 wide: w = 912, choosers 450 wide ending at 912, the switch centred 44 in.
    for (const char* name : {"Levels", "Theme", "Language"}) {
        Node* chooser = content->FindChild(name);
        ASSERT_NE(chooser, nullptr) << name;
        // The usable width is 960 - 48 = 912, and 0.6 of that would be 547.2, so the upper limit
        // of 450 applies.
        EXPECT_NEAR(chooser->SizeDelta().x, 450, 1e-4);
        // The position is the chooser's centre: half of 450 back from the right edge gives 912 -
        // 225 = 687.
        EXPECT_NEAR(chooser->AnchoredPosition().x, 912 - 225, 1e-4);
    }
    EXPECT_NEAR(page.Input()->Rect().SizeDelta().x, 912, 1e-4);
    // A narrower safe area lays the page out again on the next frame.
    device.Safe = {100, 0, 560, 540};
    Frame(2);
    // The 48 units of margin stay the same, leaving 512. Now 0.6 * 512 = 307.2 is below 450, so
    // the proportional width applies and the centre lands at 512 - 153.6 = 358.4.
    const float w = 560 - 48;
    EXPECT_NEAR(content->FindChild("Theme")->SizeDelta().x, 0.6f * w, 1e-3);
    EXPECT_NEAR(content->FindChild("Theme")->AnchoredPosition().x, w - 0.3f * w, 1e-3);
    EXPECT_NEAR(page.Input()->Rect().AnchoredPosition().x, w / 2, 1e-3);
}

TEST_F(SpecimenTest, TheNameCheckCountsTrimmedCharacters) {
    ComponentSpecimen& page = Controls();
    struct Case {
        const char* text;
        bool accepted;
    };
    // The cases sit on both sides of each limit: 2 characters fail and 3 pass, 24 pass and 25
    // fail. The Cyrillic name has five characters in ten bytes of UTF-8.
    for (const Case& c : {Case{"ab", false}, Case{"  Bob  ", true}, Case{"abcdefghijklmnopqrstuvwxy", false},
                          Case{"abcdefghijklmnopqrstuvwx", true}, Case{"Алиса", true}}) {
        page.CheckName(c.text);
        EXPECT_EQ(Feedback(page),
                  L::T(c.accepted ? "specimen.name_accepted" : "specimen.name_length").Resolve())
            << c.text;
        // Text and role are checked separately, because a rejection must change the colour role as
        // well as the message.
        EXPECT_EQ(FeedbackRole(page), c.accepted ? UiRole::Muted : UiRole::Danger) << c.text;
    }
}

TEST_F(SpecimenTest, EnterInTheNameFieldSubmitsOnceAndLeavesTheField) {
    ComponentSpecimen& page = Controls();
    FormInputField* field = page.Input()->Field();
    std::vector<std::string> submitted;
    page.Input()->Submitted.Subscribe([&](const std::string& t) { submitted.push_back(t); });
    field->ActivateInputField();
    field->SetText("Anna");
    // No frame runs between this key press and the direct Submit() below, so both attempts fall in
    // the same frame and only the first may get through.
    canvas.HandleInput(platform::ui2d::testing::KeyPress(platform::Key::Enter));
    page.Input()->Binding()->Submit();  // the capsule in the same frame
    // Comparing the whole list checks both the text and that it arrived exactly once.
    EXPECT_EQ(submitted, std::vector<std::string>{"Anna"});
    // Submitting also ends editing, so the field no longer accepts input.
    EXPECT_FALSE(field->AllowInput());
    EXPECT_EQ(Feedback(page), L::T("specimen.name_accepted").Resolve());
}

TEST_F(SpecimenTest, TheProgressStepWrapsBothMetersAfterTwentyOne) {
    ComponentSpecimen& page = Controls();
    // The two meters start from unrelated values; 3 is not 7 mod 11. From the first step on, the
    // dots show the tally's value mod 11.
    EXPECT_EQ(page.LiveDots()->Complete, 3);
    EXPECT_EQ(page.LiveTally()->Complete, 7);
    // The tally goes from 7 to 10, and 10 mod 11 is still 10, so both meters agree here.
    for (int i = 0; i < 3; ++i) page.StepProgress();
    EXPECT_EQ(page.LiveDots()->Complete, 10);
    EXPECT_EQ(page.LiveTally()->Complete, 10);
    for (int i = 0; i < 10; ++i) page.StepProgress();
    EXPECT_EQ(page.LiveDots()->Complete, 9);  // 20 mod 11
    EXPECT_EQ(page.LiveTally()->Complete, 20);
    // This is the fourteenth step: 7 + 14 = 21, which wraps to 0. The tally therefore runs from 0
    // to 20, and the dots return to 0 with it.
    page.StepProgress();
    EXPECT_EQ(page.TallyValue(), 0);
    EXPECT_EQ(page.LiveDots()->Complete, 0);
    EXPECT_EQ(page.LiveTally()->Complete, 0);
}

TEST_F(SpecimenTest, ThePuckDemonstrationCountsDownAndCancels) {
    ComponentSpecimen& page = Controls();
    PuckButton& puck = *page.Puck();
    puck.Activate();
    EXPECT_TRUE(puck.CountingDown());
    // Half a second is 50 frames of the 0.01 s clock, short enough for the countdown to be still
    // running when the second press arrives.
    Run(0.5);
    puck.Activate();  // cancels
    EXPECT_FALSE(puck.CountingDown());
    EXPECT_EQ(page.PuckCaption()->Label()->Text(), L::T("specimen.countdown_cancelled").Resolve());
    puck.Activate();
    // The restarted countdown runs out within these 160 frames, and the puck must then return to
    // Ready by itself, without another press.
    Run(1.6);
    EXPECT_EQ(page.PuckCaption()->Label()->Text(), L::T("specimen.countdown_finished").Resolve());
    EXPECT_EQ(puck.State(), PuckState::Ready);
    Run(2.3);  // the caption hides 2 s after its last text
    EXPECT_EQ(page.PuckCaption()->Alpha(), 0);
    puck.Activate();  // not counting any more: starts again
    EXPECT_TRUE(puck.CountingDown());
}

TEST_F(SpecimenTest, TheThemeChooserRequestsSkinsAndFollowsTheAppliedThemeSilently) {
    ComponentSpecimen& page = Controls();
    std::vector<BoardSkin> requested;
    // The subscriber applies the skin inside the callback, so the theme change reaches the chooser
    // while its own request is still being raised. If following the theme raised a request again,
    // the list would hold more than one entry.
    page.SkinRequested.Subscribe([&](BoardSkin skin) {
        requested.push_back(skin);
        UiTheme::Set(skin);  // the shell applies it
    });
    page.ThemeChooser()->SetSelected(1, true);
    EXPECT_EQ(requested, std::vector<BoardSkin>{BoardSkin::Prism});
    EXPECT_EQ(page.ThemeChooser()->SelectedIndex(), 1);
    page.ThemeChooser()->SetSelected(2, true);
    EXPECT_EQ(requested.back(), BoardSkin::HighContrast);
    // Applying Celadon from outside leaves the selection at 2, where HighContrast put it, while
    // Solstice below moves it to 0.
    UiTheme::Set(BoardSkin::Celadon);
    EXPECT_EQ(page.ThemeChooser()->SelectedIndex(), 2);
    UiTheme::Set(BoardSkin::Solstice);
    EXPECT_EQ(page.ThemeChooser()->SelectedIndex(), 0);
    // The theme was set four times, but only the two changes made through the chooser count as
    // requests.
    EXPECT_EQ(requested.size(), 2u);
}

TEST_F(SpecimenTest, TheLanguageChooserSetsTheLanguageAndFollowsIt) {
    ComponentSpecimen& page = Controls();
    // Index 1 is English, as set in SetUp, and index 0 is Russian.
    EXPECT_EQ(page.LanguageChooser()->SelectedIndex(), 1);
    page.LanguageChooser()->SetSelected(0, true);
    EXPECT_EQ(GameLocale::Language(), UiLanguage::Russian);
    // The language changes from outside the chooser this time, which has to move its selection
    // back. It also leaves the global language in English.
    GameLocale::SetLanguage(UiLanguage::English);
    EXPECT_EQ(page.LanguageChooser()->SelectedIndex(), 1);
}

TEST_F(SpecimenTest, TheBackAndReferenceActionsRaiseTheirRequests) {
    ComponentSpecimen& page = Controls();
    int back = 0, reference = 0;
    page.BackRequested.Subscribe([&] { ++back; });
    page.ReferenceRequested.Subscribe([&] { ++reference; });
    Node* content = root->Find("Safe area/Controls scroll/Viewport/Content");
    // The actions are activated directly on their components, so the test doesn't depend on where
    // they are laid out or on touch handling.
    content->FindChild("Reference 08")->GetComponent<TextAction>()->Activate();
    content->FindChild("TextAction")->GetComponent<TextAction>()->Activate();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(reference, 1);
}

TEST_F(SpecimenTest, TheSheetsPresetsAndItsBoardLabelsFollowTheSkin) {
    ComponentSpecimen& sheet = ComponentSpecimen::Build(*root);
    Frame();
    std::vector<Switch*> switches;
    sheet.DesignRoot()->GetComponentsInChildren(switches);
    // A fatal check, because the lines below index into the list; the same holds for the pucks.
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_FALSE(switches[0]->Value());
    EXPECT_TRUE(switches[1]->Value());
    // The switches on the sheet are display samples, so they must not catch touches.
    EXPECT_FALSE(switches[0]->Touch()->RaycastTarget());
    std::vector<PuckButton*> pucks;
    sheet.DesignRoot()->GetComponentsInChildren(pucks);
    ASSERT_EQ(pucks.size(), 3u);
    EXPECT_EQ(pucks[0]->State(), PuckState::Unavailable);
    // The Countdown state alone doesn't mean that time is running: puck C shows it from the start
    // as a fixed picture, and CountingDown() tells whether it is live.
    EXPECT_EQ(pucks[2]->State(), PuckState::Countdown);
    pucks[1]->Activate();  // puck B starts puck C's countdown
    EXPECT_TRUE(pucks[2]->CountingDown());
    pucks[2]->Activate();  // and C goes back to two thirds
    EXPECT_EQ(pucks[2]->State(), PuckState::Countdown);
    // Two thirds of the full circle: 360 * 2 / 3 = 240 degrees.
    EXPECT_NEAR(pucks[2]->CountdownArc()->EndDegrees, 240, 1e-3);

    std::vector<ThemeBinding*> bindings;
    sheet.DesignRoot()->GetComponentsInChildren(bindings);
    int boardLabels = 0;
    // The Muted labels have to be counted before the skin changes, since the same bindings report
    // another role afterwards. The base SetUp chose Solstice, so that is the skin in force here.
    for (ThemeBinding* b : bindings)
        if (b->GetNode().Name() == "Specimen text" && b->Role() == UiRole::Muted) ++boardLabels;
    UiTheme::Set(BoardSkin::Obsidian);
    int onWall = 0;
    for (ThemeBinding* b : bindings)
        if (b->GetNode().Name() == "Specimen text" && b->Role() == UiRole::OnWall) ++onWall;
    EXPECT_GE(onWall, 6);  // the six board captions moved from Muted to OnWall
    EXPECT_GE(boardLabels, 6);
}

TEST_F(SpecimenTest, AStillSheetRebuildsNoMeshAndACountdownOnlyItsRing) {
    ComponentSpecimen& sheet = ComponentSpecimen::Build(*root);
    // The first frames build the meshes. The count concerns the latest frame, so after five frames
    // a sheet at rest must report zero.
    Frame(5);
    EXPECT_EQ(canvas.LastRebuildCount(), 0);
    std::vector<PuckButton*> pucks;
    sheet.DesignRoot()->GetComponentsInChildren(pucks);
    // Ten seconds is far longer than the two frames that follow, so the countdown is certain to be
    // still moving when the rebuilds are counted.
    pucks[2]->StartCountdown(10);
    Frame(2);
    EXPECT_GE(canvas.LastRebuildCount(), 1);
    EXPECT_LE(canvas.LastRebuildCount(), 2);
    pucks[2]->CancelCountdown();
    // Cancelling changes the ring once more, so a few frames pass before the count must be back at
    // zero.
    Frame(3);
    EXPECT_EQ(canvas.LastRebuildCount(), 0);
}

// Tests the input bar on its own, without the gallery page around it. The bar belongs to the
// canvas's node tree, and `bar` only points to it.
class InputBarTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        bar = &InputBar::Create(canvas.Root(), L::Raw("name"), L::Raw("Apply"), {}, false);
        Place(bar->Rect(), 480, 270, 800, 112);
        Frame();
    }
    UiRole Role() { return bar->Feedback()->GetNode().GetComponent<ThemeBinding>()->Role(); }
    InputBar* bar = nullptr;
};

TEST_F(InputBarTest, FeedbackIsDangerOnErrorUnlessOnWall) {
    bar->SetFeedback(L::Raw("bad"), true);
    EXPECT_EQ(bar->Feedback()->Text(), "bad");
    EXPECT_EQ(Role(), UiRole::Danger);
    bar->SetFeedback(L::Raw("fine"), false);
    EXPECT_EQ(Role(), UiRole::Muted);
    // A fixed OnWall role takes precedence over the error colour: the same text and error flag
    // gave Danger a few lines above.
    bar->FeedbackRole = UiRole::OnWall;
    bar->SetFeedback(L::Raw("bad"), true);
    EXPECT_EQ(Role(), UiRole::OnWall);
    bar->SetFeedback(L::Raw(""), false);
    EXPECT_EQ(bar->Feedback()->Text(), "");
}

TEST_F(InputBarTest, ANonInteractableCapsuleStopsEverySubmission) {
    int submitted = 0;
    bar->Submitted.Subscribe([&](const std::string&) { ++submitted; });
    // Disabling the capsule must also block the two routes that don't touch it, the Enter key and
    // a direct Submit() on the binding. The final Activate() shows that enabling it restores
    // submission.
    bar->Action()->SetInteractable(false);
    bar->Field()->ActivateInputField();
    canvas.HandleInput(platform::ui2d::testing::KeyPress(platform::Key::Enter));
    bar->Binding()->Submit();
    EXPECT_EQ(submitted, 0);
    bar->Action()->SetInteractable(true);
    bar->Action()->Activate();
    EXPECT_EQ(submitted, 1);
}

TEST_F(InputBarTest, TheDockReplacesTheCapsuleWhileTheKeyboardIsUp) {
    SoftKeyboardBridge none{nullptr, nullptr, nullptr};
    KeyboardOcclusion occlusion(clock, device, none);
    // This registers the address of a local object globally, so it has to be cleared at the end of
    // the test, before the object goes out of scope.
    KeyboardOcclusion::Use(&occlusion);
    device.KeyboardVisible = true;
    device.KeyboardArea = {0, 0, 960, 200};
    // The bar sits in a scroll view, as forms do.
    Node& view = Place(canvas.Root().CreateChild("Scroll"), 480, 270, 960, 540);
    auto& scroll = view.AddComponent<platform::ui2d::ScrollView>();
    Node& content = view.CreateChild("Content");
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    // The content is 800 high in a view of 540, so there are 260 units to scroll when the keyboard
    // covers the lower 200.
    content.SetSizeDelta({0, 800});
    scroll.SetContent(&content);
    // SetUp created the bar directly under the canvas, so it is moved into the scroll content
    // before the field becomes active.
    bar->Rect().SetParent(content);
    bar->Field()->ActivateInputField();
    Frame(2);
    const Node* dock = bar->Binding()->Dock();
    EXPECT_TRUE(dock->ActiveSelf());
    auto* group = bar->Action()->Rect().GetComponent<platform::ui2d::AlphaGroup>();
    // The capsule is hidden by its alpha group and not deactivated. Alpha alone would leave an
    // invisible capsule still catching touches, so both values are checked.
    EXPECT_EQ(group->Alpha, 0);
    EXPECT_FALSE(group->BlocksTouches);
    device.KeyboardVisible = false;
    Frame(2);
    EXPECT_FALSE(dock->ActiveSelf());
    EXPECT_EQ(group->Alpha, 1);
    KeyboardOcclusion::Use(nullptr);
}

}  // namespace
}  // namespace velmo
