// The game screen's panels and HUD controls on a scripted session: the route picker (labels, preview,
// apply, cancel on a new revision, the online clock), precision input (sources, destinations, another
// checker, dice, finish), the game menu and its rows, and the HUD's puck, undo and mirroring.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/auto_turn_finish.h"
#include "game/game_hud.h"
#include "game_screen_fixture.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "game/scripted_session.h"
#include "shell/game_panel.h"
#include "shell/text_fit.h"
#include "ui/icon_button.h"
#include "ui/localized_text_label.h"
#include "ui/switch.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

MoveChoice Route(std::vector<CheckerMove> steps) {
    return MoveChoice(steps);
}

class GameScreenPanels : public GameScreenFixture {
protected:
    void Show() {
        app->Match().Bind(&session);
        app->Nav().ShowGame();
        // The screen fades in before it takes taps.
        for (int i = 0; i < 20; ++i) Frame();
    }
    bool Called(const std::string& call) const {
        return std::find(session.Calls.begin(), session.Calls.end(), call) != session.Calls.end();
    }
    std::string TextOf(Node& row, const std::string& name) {
        Node* node = FindNamed(row, name);
        auto* label = node ? node->GetComponent<LocalizedTextLabel>() : nullptr;
        return label ? label->Text() : "<none>";
    }
    // The top of a node below its parent's top, in the parent's units.
    float TopInParent(Node& node) {
        canvas.ForceLayout();
        const float s = node.PixelsPerUnit();
        return (node.Parent()->ScreenRect().YMax() - node.ScreenRect().YMax()) / s;
    }
    static BoardSnapshotPtr Snapshot(std::vector<int> sources, int selected, std::vector<int> destinations,
                                     bool confirm, std::vector<int> dice = {6, 5}) {
        auto snapshot = std::make_shared<BoardSnapshot>();
        snapshot->InputEnabled = true;
        snapshot->Sources = std::move(sources);
        snapshot->SelectedPoint = selected;
        snapshot->Destinations = std::move(destinations);
        snapshot->CanConfirm = confirm;
        snapshot->AvailableDice = std::move(dice);
        snapshot->FirstDie = 6;
        snapshot->SecondDie = 5;
        snapshot->CurrentPlayerIndex = 0;
        return snapshot;
    }

    void TearDown() override {
        if (app) {
            app->Match().Clear();
            app->Nav().ShowHomeScreen();
            // The scripted session goes before the host: the finisher lets go of it first.
            if (app->Match().AutoFinish()) app->Match().AutoFinish()->Bind(nullptr, nullptr, nullptr);
        }
        GameScreenFixture::TearDown();
    }

    ScriptedSession session;
};

TEST_F(GameScreenPanels, RoutePickerListsPreviewsAndApplies) {
    session.Confirmable = false;
    session.Choices = {Route({{0, 6, 6}, {6, 11, 5}}), Route({{0, 5, 5}, {5, 11, 6}})};
    Show();
    ASSERT_EQ(Game().MoveChoices().moveChoiceSession, &session);
    Node* first = Named("Move choice " + session.Choices[0].Id());
    Node* second = Named("Move choice " + session.Choices[1].Id());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TextOf(*first, "Route dice"), "6 + 5");
    EXPECT_EQ(TextOf(*second, "Route dice"), "5 + 6");
    EXPECT_EQ(TextOf(*first, "Route remainder"), L::T("play.route_complete").Resolve());
    // A local game has no clock: the first row starts at the top.
    EXPECT_NEAR(TopInParent(*first), 0, 0.01);
    // The first route is previewed; pressing the second one moves the mark.
    EXPECT_TRUE(FindNamed(*first, "Selected route"));
    EXPECT_FALSE(FindNamed(*second, "Selected route"));
    ASSERT_TRUE(Tap("Move choice " + session.Choices[1].Id()));
    EXPECT_FALSE(FindNamed(*first, "Selected route"));
    EXPECT_TRUE(FindNamed(*second, "Selected route"));
    const std::string chosen = session.Choices[1].Id();
    ASSERT_TRUE(Tap("Apply route"));
    EXPECT_TRUE(Called("ChooseMoveChoice " + chosen));
    EXPECT_FALSE(Called("CancelMoveChoice"));
    EXPECT_EQ(Game().MoveChoices().moveChoiceSession, nullptr);
}

TEST_F(GameScreenPanels, RoutePickerClosesAndCancelsOnANewRevision) {
    session.Confirmable = false;
    session.Remaining = {4, 2, 2, 2};
    session.Clock = "1:23";
    session.Choices = {Route({{0, 2, 2}, {2, 4, 2}}), Route({{0, 4, 4}})};
    Show();
    ASSERT_EQ(Game().MoveChoices().moveChoiceSession, &session);
    Node* row = Named("Move choice " + session.Choices[0].Id());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(*row, "Route remainder"), L::T("play.route_remaining", "4 · 2").Resolve());
    // An online clock puts the rows under it.
    EXPECT_NEAR(TopInParent(*row), 32, 0.01);
    ++session.Revision;  // a new selection
    Frame();
    EXPECT_EQ(Game().MoveChoices().moveChoiceSession, nullptr);
    EXPECT_TRUE(Called("CancelMoveChoice"));
}

TEST_F(GameScreenPanels, PrecisionPanelSourcesDestinationsAndAnotherChecker) {
    GamePreferences::SetPrecisionInput(true);
    session.Confirmable = false;
    session.Current = Snapshot({11, 2, 5, 2}, -1, {}, false);
    Show();
    ASSERT_EQ(Game().Precision().precisionSession, &session);
    EXPECT_NE(Named("Choose point 2"), nullptr);
    EXPECT_NE(Named("Choose point 11"), nullptr);
    EXPECT_EQ(Named("Choose another source"), nullptr);
    ASSERT_TRUE(Tap("Choose point 5"));
    EXPECT_TRUE(Called("SelectSource 5"));
    // The checker on 5 is selected: its destinations, another checker, the dice.
    session.Publish(Snapshot({11, 2, 5}, 5, {10, 0}, false, {5}));
    Frame();
    EXPECT_NE(Named("Choose point 10"), nullptr);
    EXPECT_EQ(Named("Choose point 2"), nullptr);
    EXPECT_NE(Named("Choose another source"), nullptr);
    EXPECT_FALSE(Interactable("Precise die A"));  // a six is not available
    EXPECT_TRUE(Interactable("Precise die B"));
    EXPECT_FALSE(Interactable("Precise confirm"));
    // The dice row lies below the panel's visible rows here: pressed without scrolling to it.
    Named("Precise die B")->GetComponent<UiControl>()->Activate();
    EXPECT_TRUE(Called("SelectDie 5"));
    ASSERT_TRUE(Tap("Choose point 10"));
    EXPECT_TRUE(Called("PressPoint 10"));
    ASSERT_TRUE(Tap("Choose another source"));
    EXPECT_NE(Named("Choose point 2"), nullptr);
    EXPECT_EQ(Named("Choose point 10"), nullptr);
    // The next snapshot goes back to destinations.
    session.Publish(Snapshot({11, 2, 5}, 5, {10}, false, {5}));
    Frame();
    EXPECT_NE(Named("Choose point 10"), nullptr);
}

TEST_F(GameScreenPanels, PrecisionPanelFinishesACompleteTurn) {
    GamePreferences::SetPrecisionInput(true);
    session.Current = Snapshot({}, -1, {}, true, {});
    Show();
    ASSERT_EQ(Game().Precision().precisionSession, &session);
    EXPECT_EQ(Named("Precise die A"), nullptr);
    EXPECT_EQ(Named("Choose another source"), nullptr);
    EXPECT_EQ(Named("Precise bear off"), nullptr);
    EXPECT_TRUE(Interactable("Precise confirm"));
    ASSERT_TRUE(Tap("Precise confirm"));
    EXPECT_EQ(session.Confirms, 1);
    EXPECT_EQ(Game().Precision().precisionSession, nullptr);
    // The opponent's turn: no panel opens.
    auto waiting = std::make_shared<BoardSnapshot>();
    session.Publish(waiting);
    Frame();
    EXPECT_EQ(app->Panel().Open(), nullptr);
}

TEST_F(GameScreenPanels, MenuRowsToggleAndConfirmations) {
    Show();
    ASSERT_TRUE(Tap("Menu game"));
    ASSERT_NE(app->Panel().Open(), nullptr);
    for (const char* row : {"Match sound", "Match hints", "Match auto finish", "Match rules", "Restart match",
                            "Match save note", "Resume match", "Match home"})
        EXPECT_NE(Named(row), nullptr) << row;
    EXPECT_EQ(Named("Resign match"), nullptr);
    EXPECT_EQ(Named("Block opponent"), nullptr);
    ASSERT_FALSE(app->Match().AutoFinish()->Enabled());
    ASSERT_TRUE(Tap("Match auto finish"));
    EXPECT_TRUE(app->Match().AutoFinish()->Enabled());
    EXPECT_EQ(preferences.GetInt(AutoTurnFinish::PreferenceKey), 1);
    ASSERT_TRUE(Tap("Restart match"));
    EXPECT_NE(Named("Confirm restart"), nullptr);
    ASSERT_TRUE(Tap("Keep playing"));
    EXPECT_EQ(app->Panel().Open(), nullptr);
    // Without a session the menu goes home.
    app->Match().Clear();
    app->Nav().ShowGameMenu();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
}

// The menu's save note stands on one line under "Go home", in both languages, its letters as far
// from the window's bottom edge as the action's are from it.
TEST_F(GameScreenPanels, TheMenuSaveNoteKeepsToOneLineUnderGoHome) {
    Show();
    for (const auto language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Russian");
        GameLocale::SetLanguage(language);
        ASSERT_TRUE(Tap("Menu game"));
        canvas.ForceLayout();
        Node* note = Named("Match save note");
        Node* home = Named("Match home");
        ASSERT_TRUE(note && home);
        auto* text = note->GetComponent<LocalizedTextLabel>();
        std::vector<LocalizedTextLabel*> labels;
        home->GetComponentsInChildren(labels, true);
        ASSERT_TRUE(text && !labels.empty());
        EXPECT_EQ(text->Layout().Lines.size(), 1u) << text->Text();
        EXPECT_EQ(text_fit::Overflow(*text), "") << text->Text();
        const auto ink = text_fit::InkRect(*text);
        const auto action = text_fit::InkRect(*labels.front());
        const float ppu = std::abs(note->PixelsPerUnit());
        // Screen y runs up from the window's bottom edge.
        EXPECT_LT(ink.YMax(), action.YMin()) << "the note under the action";
        EXPECT_GE(ink.YMin(), 16 * ppu) << text->Text() << " at " << text_fit::Describe(ink);
        ASSERT_TRUE(Tap("Resume match"));
        for (int i = 0; i < 30; ++i) Frame();
    }
    GameLocale::SetLanguage(UiLanguage::English);
}

TEST_F(GameScreenPanels, PuckDuringTheCountdownCancelsWithoutConfirming) {
    app->Match().AutoFinish()->SetEnabled(true);
    Show();
    session.Gesture();
    ASSERT_TRUE(app->Match().AutoFinish()->IsPending());
    Frame();
    EXPECT_EQ(app->Match().Hud()->Confirm()->State(), PuckState::Countdown);
    ASSERT_TRUE(Tap("Finish turn"));
    EXPECT_FALSE(app->Match().AutoFinish()->IsPending());
    EXPECT_EQ(session.Confirms, 0);
    EXPECT_EQ(app->Match().Hud()->Confirm()->State(), PuckState::Ready);
    // Opening the menu during a countdown cancels it too, and closing it does not re-arm.
    session.Gesture();
    ASSERT_TRUE(app->Match().AutoFinish()->IsPending());
    ASSERT_TRUE(Tap("Menu game"));
    EXPECT_FALSE(app->Match().AutoFinish()->IsPending());
    ASSERT_TRUE(Tap("Resume match"));
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(session.Confirms, 0);
    // Without a countdown the puck confirms.
    ASSERT_TRUE(Tap("Finish turn"));
    EXPECT_EQ(session.Confirms, 1);
}

TEST_F(GameScreenPanels, TheCountdownConfirmsAfterItsDelay) {
    app->Match().AutoFinish()->SetEnabled(true);
    Show();
    session.Gesture();
    for (int i = 0; i < 120 && session.Confirms == 0; ++i) Frame();
    EXPECT_EQ(session.Confirms, 1);
}

TEST_F(GameScreenPanels, TurnAndInstructionLines) {
    session.Confirmable = false;
    session.Current = Snapshot({0}, -1, {}, false);
    Show();
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "hud.your_turn");
    EXPECT_EQ(app->Match().Hud()->InstructionKey(), "play.checker_hint");
    session.Publish(Snapshot({0}, 0, {6}, false));
    Frame();
    EXPECT_EQ(app->Match().Hud()->InstructionKey(), "play.destination_hint");
    // The computer's turn: the instruction line is empty while nothing animates.
    session.PlayerToMove = 1;
    session.Publish(std::make_shared<BoardSnapshot>());
    Frame();
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "online.opponent_turn");
    EXPECT_EQ(app->Match().Hud()->InstructionKey(), "");
    // A complete draft.
    session.PlayerToMove = 0;
    session.Confirmable = true;
    session.Publish(Snapshot({}, -1, {}, true, {}));
    Frame();
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "play.turn_ready");
    EXPECT_EQ(app->Match().Hud()->InstructionKey(), "play.finish_hint");
    // Every die blocked: no move.
    auto blocked = std::make_shared<BoardSnapshot>(*Snapshot({}, -1, {}, false, {}));
    blocked->DieStates = {BoardDieState::Blocked, BoardDieState::Blocked};
    session.Confirmable = false;
    session.Publish(blocked);
    Frame();
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "play.no_move");
    EXPECT_EQ(app->Match().Hud()->InstructionKey(), "play.pass_pending");
    ASSERT_TRUE(Tap("Undo step"));
    EXPECT_TRUE(Called("Undo"));
}

TEST_F(GameScreenPanels, PanelOnTheLeftMirrorsTheColumn) {
    Show();
    canvas.ForceLayout();
    const float width = static_cast<float>(canvas.ScreenWidth());
    Node& pips = *Named("Your pips");
    EXPECT_GT(pips.ScreenRect().XMin(), width / 2);
    GamePreferences::SetPanelLeft(true);
    Frame();
    Frame();
    canvas.ForceLayout();
    const float s = static_cast<float>(canvas.ScreenHeight()) / 720;
    EXPECT_LT(app->Match().Hud()->Design()->LocalScale().x, 0);
    // Text still reads left to right: each child is flipped back.
    EXPECT_LT(pips.LocalScale().x, 0);
    EXPECT_NEAR(pips.ScreenRect().XMin(), 16 * s, 1.0);
    EXPECT_NEAR(Named("Opponent pips")->ScreenRect().XMin(), 16 * s, 1.0);
    EXPECT_LT(Named("Finish turn")->ScreenRect().XMax(), width / 2);
}

}  // namespace
}  // namespace velmo::testing
