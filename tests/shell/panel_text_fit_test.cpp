// Every catalogue text a panel's controls show, laid out in both languages in the smallest window
// the game supports (960 by 540 pixels, the reference canvas itself): each must stay inside its
// control's box (no line wider than the box, no lines taller than it, no word split, nothing cut), and a
// panel's title must stay clear of its close cross.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/velmo_screens.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/text_label.h"
#include "screens/ranked/ladder_screen.h"
#include "services/meta_records.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/section_page.h"
#include "shell/text_fit.h"
#include "ui/input_bar.h"
#include "ui/list_row.h"
#include "ui/primary_capsule.h"
#include "ui/text_action.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;
using platform::ui2d::TextLabel;

constexpr int SmallestWidth = 960;
constexpr int SmallestHeight = 540;

using text_fit::Overflow;
using text_fit::Overflows;

// Holds the app in the smallest window. Both tests open a panel, let it settle, measure the
// laid-out text and close the panel again before the next case.
class PanelTextFit : public AppFixture {
protected:
    void SetUp() override {
        // The window and its safe area are set before the base set-up and Create, so the app is
        // built at this size and not resized afterwards.
        device.Width = SmallestWidth;
        device.Height = SmallestHeight;
        device.Safe = {0, 0, SmallestWidth, SmallestHeight};
        AppFixture::SetUp();
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }
    void TearDown() override {
        // The tear-down also runs after a skipped set-up, where Create was never reached, hence
        // the check of app before its panel is used.
        if (app) app->Panel().CloseDialog();
        // The language is static and the tests leave it on Russian, the last of their loop, so it
        // goes back to English for whatever runs next.
        GameLocale::SetLanguage(UiLanguage::English);
        AppFixture::TearDown();
    }
    // Runs three frames and then forces a layout, so the boxes are measured after the last change
    // those frames made. Measuring straight after opening a panel could read boxes not yet laid
    // out.
    void Settle() {
        for (int i = 0; i < 3; ++i) Frame();
        canvas.ForceLayout();
    }
};

// One kind of control a panel builds, with every catalogue text the game gives it.
struct ControlKind {
    // Goes into the failure trace together with the key and the language, as in "list row
    // play.rules en".
    const char* kind;
    bool narrow;  // the narrow layout of the precision panel and the move choices
    std::vector<const char*> keys;
    // Adds the control to the panel that is already open and returns the node whose texts are
    // measured. The panel must therefore be opened first, in the width that narrow asks for.
    std::function<Node&(AppHandle&, const UiText&)> build;
};

Node& Primary(AppHandle& app, const UiText& text) {
    return app.Panel()
        .GamePanelAction(
            "Fitted", text, [] {}, true, 0)
        .GetNode();
}
// Differs from Primary only in the flag before the last argument, so the same text is measured in
// the other style of action.
Node& SecondaryBeside(AppHandle& app, const UiText& text) {
    return app.Panel()
        .GamePanelAction(
            "Fitted", text, [] {}, false, 0)
        .GetNode();
}
// The last argument is 1 here and 0 in SecondaryBeside, which gives the action a place of its own
// and so another box to fit.
Node& SecondaryBelow(AppHandle& app, const UiText& text) {
    return app.Panel()
        .GamePanelAction(
            "Fitted", text, [] {}, false, 1)
        .GetNode();
}
// Returns the panel's whole content and not the switch's own node, so every text in the content is
// measured. That works because the test opens a new panel with no body text for each key.
Node& Toggle(AppHandle& app, const UiText& text) {
    app.Panel().GamePanelToggle(
        "Fitted", text, false, [](bool) {}, 0);
    return *app.Panel().Content();
}
Node& Row(AppHandle& app, const UiText& text) {
    return app.Panel()
        .GamePanelRow(
            "Fitted", text, [] {}, 0)
        .GetNode();
}

// The table is built on the first call and shared after that. A key is listed under each kind of
// control that shows it, since the boxes differ: "common.cancel" stands under four kinds. A text
// newly given to a panel control is only measured once its key is added here.
const std::vector<ControlKind>& Kinds() {
    static const std::vector<ControlKind> kinds = {
        {"primary action",
         false,
         {"common.continue",   "social.rematch_offer",
          "social.rematch",    "history.next",
          "play.lessons",      "common.cancel",
          "training.play",     "section.return_action",
          "training.start",    "section.support.discard_action",
          "login.sign_in",     "training.reset",
          "friends.block",     "friends.remove",
          "profile.copy_json", "profile.logout_confirm",
          "common.retry",      "section.invite.share",
          "result.play_again", "section.ranked_action"},
         Primary},
        {"action beside the primary",
         false,
         {"play.go_home",      "play.restart",        "input.resign",     "social.rematch_decline",
          "common.cancel",     "training.repeat",     "section.computer", "common.back",
          "onboarding.home",   "common.continue",     "section.new_game", "common.close",
          "common.later",      "login.other_email",   "friends.block",    "profile.stay",
          "friends.copy_code", "friends.code_copied", "history.replay",   "result.level"},
         SecondaryBeside},
        {"action row",
         false,
         {"onboarding.home", "play.all_lessons", "section.support.discard_draft", "common.cancel",
          "friends.cancel_invite", "social.rematch_unranked"},
         SecondaryBelow},
        {"switch", false, {"settings.sound", "play.move_hints", "play.auto_finish"}, Toggle},
        {"list row",
         false,
         {"play.rules", "friends.block_opponent", "input.resign", "play.restart", "friends.create_invite",
          "home.enter_code"},
         Row},
        {"narrow primary", true, {"play.finish_turn_short", "play.apply"}, Primary},
        {"narrow action", true, {"play.undo_step", "common.menu", "common.cancel"}, SecondaryBeside},
        {"narrow row", true, {"play.bear_off", "play.another_checker"}, Row},
    };
    return kinds;
}

// The table has 62 entries, so two languages make 124 panels, each opened for a single control. No
// control can then take room from another or leave its texts behind for the next measurement.
TEST_F(PanelTextFit, EveryCatalogueTextOfEveryPanelControlKeepsToItsBox) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        // The language is set before the panel is opened and the text built, so both are made in
        // the language under test.
        GameLocale::SetLanguage(language);
        for (const ControlKind& kind : Kinds())
            for (const char* key : kind.keys) {
                SCOPED_TRACE(std::string(kind.kind) + " " + key +
                             (language == UiLanguage::English ? " en" : " ru"));
                // A key that resolves to itself counts as missing. Without this check the test
                // would measure the key's own letters, which might fit, and a misspelt key would
                // pass unseen.
                ASSERT_TRUE(L::T(key).Resolve() != key) << "not in the catalogue";
                app->Panel().OpenGamePanel(L::Raw("Fit"), UiText{}, kind.narrow, false);
                Node& built = kind.build(*app, L::T(key));
                Settle();
                // Comparing with an empty list, and not just asking whether it is empty, makes a
                // failure print every text that overflowed.
                EXPECT_EQ(Overflows(built), std::vector<std::string>{});
                app->Panel().CloseDialog();
            }
    }
}

// The titles of the panels, each against the close cross on either side of the screen.
TEST_F(PanelTextFit, PanelTitlesKeepClearOfTheCloseCross) {
    const char* titles[] = {"shell.new_game_title", "training.completed",
                            "friends.block_title",  "friends.invite_title",
                            "friends.manage_title", "friends.your_invite",
                            "history.friend_game",  "home.two_players",
                            "input.game_menu",      "login.conflict_title",
                            "play.resign_title",    "play.restart_title",
                            "profile.data_title",   "profile.logout_title",
                            "section.queue.title",  "section.support.discard_title",
                            "shell.online_active",  "social.rematch",
                            "training.reset_title"};
    // The side is set before each panel is opened. With 19 titles, two sides, two languages and
    // both values of the section flag, the loops open 152 panels.
    for (bool left : {false, true}) {
        GamePreferences::SetPanelLeft(left);
        for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
            GameLocale::SetLanguage(language);
            for (const char* key : titles)
                for (bool section : {false, true}) {
                    SCOPED_TRACE(std::string(key) + (left ? " left" : " right") +
                                 (section ? " section" : "") +
                                 (language == UiLanguage::English ? " en" : " ru"));
                    app->Panel().OpenGamePanel(L::T(key), UiText{}, false, section);
                    Settle();
                    // Both nodes are looked up again by full path for each panel, after Settle,
                    // because the panel of the previous pass has been closed.
                    Node* title =
                        Find("Game panel/Game panel safe content/Game panel frame/Game panel title");
                    Node* close =
                        Find("Game panel/Game panel safe content/Game panel frame/Close game panel");
                    ASSERT_NE(title, nullptr);
                    ASSERT_NE(close, nullptr);
                    auto* label = title->GetComponent<TextLabel>();
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(Overflow(*label), "");
                    // The drawn text lies inside the title's box, which stays off the cross's box.
                    const auto t = title->ScreenRect(), c = close->ScreenRect();
                    // Two boxes are apart when one ends before the other begins on at least one
                    // axis, with half a pixel allowed for rounding. A title ending at x 900.3
                    // beside a cross starting at 900 passes, as 900.3 is below 900.5. One ending
                    // at 901 passes only if another of the four comparisons holds.
                    const bool apart = t.XMax() <= c.XMin() + 0.5f || c.XMax() <= t.XMin() + 0.5f ||
                                       t.YMax() <= c.YMin() + 0.5f || c.YMax() <= t.YMin() + 0.5f;
                    EXPECT_TRUE(apart) << "title " << t.X << "," << t.Y << " " << t.Width << "x" << t.Height
                                       << " cross " << c.X << "," << c.Y << " " << c.Width << "x" << c.Height;
                    app->Panel().CloseDialog();
                }
        }
    }
    // The side is a static preference, so the panel goes back to the right for later tests.
    GamePreferences::SetPanelLeft(false);
}

// Texts outside the panel controls, in the window sizes players use: a form's action in its
// capsule, the season guide's paragraphs and the collection's category tabs.
struct Window {
    int width, height;
};

// The same set-up as PanelTextFit, but with the window size taken from the test's parameter, so
// each TEST_P below runs once for every size in the list at the end.
class PlacedTextFit : public AppFixture, public ::testing::WithParamInterface<Window> {
protected:
    void SetUp() override {
        device.Width = GetParam().width;
        device.Height = GetParam().height;
        // Braces refuse to narrow a run-time int to float, hence the casts. PanelTextFit does
        // without them because its sizes are constants whose values a float holds exactly.
        device.Safe = {0, 0, static_cast<float>(device.Width), static_cast<float>(device.Height)};
        AppFixture::SetUp();
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }
    void TearDown() override {
        if (app) app->Panel().CloseDialog();
        GameLocale::SetLanguage(UiLanguage::English);
        AppFixture::TearDown();
    }
    // Runs twenty frames where PanelTextFit runs three, then forces the layout, so whole pages and
    // forms have longer to reach their final place before they are measured.
    void Settle() {
        for (int i = 0; i < 20; ++i) Frame();
        canvas.ForceLayout();
    }
    static std::string Named(UiLanguage language) { return language == UiLanguage::English ? "en" : "ru"; }
};

// The first component of type T under node, depth first.
template <typename T>
T* FirstUnder(Node* node) {
    // A null node gives null, so a caller can pass on a lookup that failed and make a single check
    // on the result.
    if (!node) return nullptr;
    std::vector<T*> found;
    node->GetComponentsInChildren(found, true);
    return found.empty() ? nullptr : found.front();
}

// A form's action shares the footer with Cancel: its text keeps to its box and stays clear of the
// capsule's rounded ends.
TEST_P(PlacedTextFit, FormActionsKeepClearOfTheirCapsuleEnds) {
    struct Form {
        const char* name;
        std::function<void(AppHandle&)> open;
    };
    const std::vector<Form> forms = {
        {"join with a code", [](AppHandle& app) { app.Nav().JoinInviteDialog(); }},
        {"e-mail sign-in", [](AppHandle& app) { app.Nav().ShowEmailLogin(); }},
    };
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        GameLocale::SetLanguage(language);
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.name) + " " + Named(language));
            form.open(*app);
            Settle();
            // The bar is searched for under the open dialog only, so an input bar elsewhere on the
            // canvas cannot be measured by mistake.
            auto* bar = FirstUnder<InputBar>(app->Panel().Open());
            ASSERT_NE(bar, nullptr);
            PrimaryCapsule* action = bar->Action();
            ASSERT_NE(action, nullptr);
            ASSERT_NE(action->Label(), nullptr);
            // An empty label fits any box, so without this check the two measurements below would
            // pass and prove nothing.
            ASSERT_FALSE(action->Label()->Text().empty());
            // A missing visual becomes a null shape, which fails the assertion below instead of
            // crashing the test run.
            Node* shape = action->Visual() ? action->Visual()->FindChild("Capsule") : nullptr;
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(Overflow(*action->Label()), "");
            // The box check is not enough here: the box is a rectangle and the capsule's ends
            // curve inside it, so a text can keep to its box and still run into the rounding.
            EXPECT_EQ(text_fit::CapsuleClearance(*action->Label(), *shape, 6), "");
            app->Panel().CloseDialog();
            // The closing dialog is given its frames too, so the next form does not open while the
            // last one is still going away.
            Settle();
        }
    }
}

// The season guide's paragraphs follow one another at the flow's spacing: no row keeps more empty
// room under its text than a line and its padding.
TEST_P(PlacedTextFit, SeasonGuideParagraphsLeaveNoEmptyBands) {
    // Only the season and its end are filled in; the other fields keep their defaults.
    MetaRanking own;
    own.seasonId = 3;
    own.endsAt = "2027-03-31T21:00:00Z";
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(Named(language));
        GameLocale::SetLanguage(language);
        VelmoScreens::Of(*app).Ladder().ShowSeasonGuide(own);
        Settle();
        Node* content = app->Section().MetaContent();
        ASSERT_NE(content, nullptr);
        int paragraphs = 0;
        for (int i = 0; i < content->ChildCount(); ++i) {
            Node& row = content->Child(i);
            // Rows are picked by name, and hidden ones are left out, so anything else on the page
            // is neither measured nor counted.
            if (row.Name() != "Meta text" || !row.ActiveInHierarchy()) continue;
            auto* label = FirstUnder<TextLabel>(&row);
            ASSERT_NE(label, nullptr);
            ++paragraphs;
            // The two checks bound the row from both sides: Overflow reports a row too small for
            // its text, EmptyBand one that is too tall for it.
            EXPECT_EQ(Overflow(*label), "") << label->Text();
            EXPECT_EQ(text_fit::EmptyBand(*label, 8), "");
        }
        // Guards against an empty pass. If the rows were renamed or not built, the loop above
        // would skip them all and report nothing wrong.
        EXPECT_GE(paragraphs, 4);
    }
}

// The collection page keeps its texts to their boxes, and its category tabs sit on one baseline,
// each inside its own part of the selector.
TEST_P(PlacedTextFit, CollectionTextsKeepToTheirBoxesAndTabsShareOneBaseline) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(Named(language));
        GameLocale::SetLanguage(language);
        app->Nav().ShowCollectionScreen(false, false);
        Settle();
        Node* tabs = nullptr;
        // Searches the whole canvas depth first with its own stack, since the selector's place in
        // the tree is not assumed. The loop ends at the first match, or with tabs still null once
        // the stack is empty.
        std::vector<Node*> stack{&canvas.Root()};
        while (!tabs && !stack.empty()) {
            Node* at = stack.back();
            stack.pop_back();
            if (at->Name() == "Cosmetic categories") tabs = at;
            for (int i = 0; i < at->ChildCount(); ++i) stack.push_back(&at->Child(i));
        }
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(Overflows(*tabs), std::vector<std::string>{});
        // The selector's parent is measured as well, which takes in the texts around the tabs.
        if (Node* page = tabs->Parent()) {
            EXPECT_EQ(Overflows(*page), std::vector<std::string>{});
        }
        std::vector<TextLabel*> labels = text_fit::ShownLabels(*tabs);
        // Stops the test unless exactly five tab labels are shown. This also makes the calls to
        // front() on the list below valid.
        ASSERT_EQ(labels.size(), 5u);
        const float first = text_fit::Baselines(*labels.front()).front();
        for (TextLabel* label : labels) {
            const auto baselines = text_fit::Baselines(*label);
            // One baseline means one line of text. A tab whose name wrapped would have two, and
            // comparing only its first could hide that.
            ASSERT_EQ(baselines.size(), 1u) << label->Text();
            // Every tab is held to the first one and not to its neighbour, so small shifts cannot
            // add up along the row. With the first at 100, a tab at 100.4 passes and one at 100.6
            // fails.
            EXPECT_NEAR(baselines.front(), first, 0.5f)
                << label->Text() << " against " << labels.front()->Text();
        }
    }
}

// Two wide windows and one taller than it is wide. The three TEST_P bodies over three sizes give
// nine tests.
INSTANTIATE_TEST_SUITE_P(Windows, PlacedTextFit,
                         ::testing::Values(Window{1280, 720}, Window{1920, 1080}, Window{960, 1080}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             // Names each run by its size, such as "1280x720". Google Test allows
                             // only letters, digits and underscores in these names, and each must
                             // be unique, so a new size needs a width and height pair not yet
                             // listed.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace velmo::testing
