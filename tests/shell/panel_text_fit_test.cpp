// Every catalogue text a panel's controls show, laid out in both languages in the smallest window
// the game supports (960 by 540 pixels, the reference canvas itself): each must stay inside its
// control's box (no line wider than the box, no lines taller than it, no word split, nothing cut), and a panel's
// title must stay clear of its close cross.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/text_label.h"
#include "shell/app_fixture.h"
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

// Why the label's text does not keep to its box; empty when it does.
std::string Overflow(TextLabel& label) {
    const auto box = label.GetNode().LocalRect();
    const auto& laid = label.Layout();
    std::string why;
    if (laid.Truncated) why += " cut;";
    if (platform::BreaksInsideWord(label.Shaped(), laid)) why += " a word split;";
    if (laid.Width > box.Width + 0.5f)
        why += " " + std::to_string(laid.Width) + " wide in " + std::to_string(box.Width) + ";";
    if (laid.Height > box.Height + 0.5f)
        why += " " + std::to_string(laid.Height) + " tall in " + std::to_string(box.Width) + "x" +
               std::to_string(box.Height) + " at " + std::to_string(label.AppliedFontSize()) + ";";
    return why;
}

// The overflows of every shown label under node.
std::vector<std::string> Overflows(Node& node) {
    std::vector<TextLabel*> all;
    node.GetComponentsInChildren(all, true);
    std::vector<std::string> found;
    for (TextLabel* label : all) {
        if (!label->GetNode().ActiveInHierarchy() || label->Text().empty()) continue;
        const std::string why = Overflow(*label);
        if (!why.empty()) found.push_back("\"" + label->Text() + "\":" + why);
    }
    return found;
}

class PanelTextFit : public AppFixture {
protected:
    void SetUp() override {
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
        if (app) app->CloseDialog();
        GameLocale::SetLanguage(UiLanguage::English);
        AppFixture::TearDown();
    }
    void Settle() {
        for (int i = 0; i < 3; ++i) Frame();
        canvas.ForceLayout();
    }
};

// One kind of control a panel builds, with every catalogue text the game gives it.
struct ControlKind {
    const char* kind;
    bool narrow;  // the narrow layout of the precision panel and the move choices
    std::vector<const char*> keys;
    std::function<Node&(VelmoApp&, const UiText&)> build;
};

Node& Primary(VelmoApp& app, const UiText& text) {
    return app.GamePanelAction("Fitted", text, [] {}, true, 0).GetNode();
}
Node& SecondaryBeside(VelmoApp& app, const UiText& text) {
    return app.GamePanelAction("Fitted", text, [] {}, false, 0).GetNode();
}
Node& SecondaryBelow(VelmoApp& app, const UiText& text) {
    return app.GamePanelAction("Fitted", text, [] {}, false, 1).GetNode();
}
Node& Toggle(VelmoApp& app, const UiText& text) {
    app.GamePanelToggle("Fitted", text, false, [](bool) {}, 0);
    return *app.gamePanelContent.Get();
}
Node& Row(VelmoApp& app, const UiText& text) {
    return app.GamePanelRow("Fitted", text, [] {}, 0).GetNode();
}

const std::vector<ControlKind>& Kinds() {
    static const std::vector<ControlKind> kinds = {
        {"primary action",
         false,
         {"common.continue", "social.rematch_offer", "social.rematch", "history.next", "play.lessons",
          "common.cancel", "training.play", "section.return_action", "training.start",
          "section.support.discard_action", "login.sign_in", "training.reset", "friends.block", "friends.remove",
          "profile.copy_json", "profile.logout_confirm", "common.retry", "section.invite.share",
          "result.play_again", "section.ranked_action"},
         Primary},
        {"action beside the primary",
         false,
         {"play.go_home", "play.restart", "input.resign", "social.rematch_decline", "common.cancel",
          "training.repeat", "section.computer", "common.back", "onboarding.home", "common.continue",
          "section.new_game", "common.close", "common.later", "login.other_email", "friends.block",
          "profile.stay", "friends.copy_code", "friends.code_copied", "history.replay", "result.level"},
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

TEST_F(PanelTextFit, EveryCatalogueTextOfEveryPanelControlKeepsToItsBox) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        GameLocale::SetLanguage(language);
        for (const ControlKind& kind : Kinds())
            for (const char* key : kind.keys) {
                SCOPED_TRACE(std::string(kind.kind) + " " + key + (language == UiLanguage::English ? " en" : " ru"));
                ASSERT_TRUE(L::T(key).Resolve() != key) << "not in the catalogue";
                app->OpenGamePanel(L::Raw("Fit"), UiText{}, kind.narrow, false);
                Node& built = kind.build(*app, L::T(key));
                Settle();
                EXPECT_EQ(Overflows(built), std::vector<std::string>{});
                app->CloseDialog();
            }
    }
}

// The titles of the panels, each against the close cross on either side of the screen.
TEST_F(PanelTextFit, PanelTitlesKeepClearOfTheCloseCross) {
    const char* titles[] = {"shell.new_game_title", "training.completed", "friends.block_title",
                            "friends.invite_title", "friends.manage_title", "friends.your_invite",
                            "history.friend_game", "home.two_players", "input.game_menu",
                            "login.conflict_title", "play.resign_title", "play.restart_title",
                            "profile.data_title", "profile.logout_title", "section.queue.title",
                            "section.support.discard_title", "shell.online_active", "social.rematch",
                            "training.reset_title"};
    for (bool left : {false, true}) {
        GamePreferences::SetPanelLeft(left);
        for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
            GameLocale::SetLanguage(language);
            for (const char* key : titles)
                for (bool section : {false, true}) {
                    SCOPED_TRACE(std::string(key) + (left ? " left" : " right") + (section ? " section" : "") +
                                 (language == UiLanguage::English ? " en" : " ru"));
                    app->OpenGamePanel(L::T(key), UiText{}, false, section);
                    Settle();
                    Node* title = Find("Game panel/Game panel safe content/Game panel frame/Game panel title");
                    Node* close = Find("Game panel/Game panel safe content/Game panel frame/Close game panel");
                    ASSERT_NE(title, nullptr);
                    ASSERT_NE(close, nullptr);
                    auto* label = title->GetComponent<TextLabel>();
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(Overflow(*label), "");
                    // The drawn text lies inside the title's box, which stays off the cross's box.
                    const auto t = title->ScreenRect(), c = close->ScreenRect();
                    const bool apart = t.XMax() <= c.XMin() + 0.5f || c.XMax() <= t.XMin() + 0.5f ||
                                       t.YMax() <= c.YMin() + 0.5f || c.YMax() <= t.YMin() + 0.5f;
                    EXPECT_TRUE(apart) << "title " << t.X << "," << t.Y << " " << t.Width << "x" << t.Height
                                       << " cross " << c.X << "," << c.Y << " " << c.Width << "x" << c.Height;
                    app->CloseDialog();
                }
        }
    }
    GamePreferences::SetPanelLeft(false);
}

}  // namespace
}  // namespace velmo::testing
