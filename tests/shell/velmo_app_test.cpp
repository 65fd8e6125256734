// The app object on fakes: the start-up order, the stored skin, the first frame, the back key, board
// input routed to the active session, the sleep policy, the clock warning, the confirmation sound,
// the late steps and pause and resume.
#include "shell/velmo_app.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmo_screens.h"
#include "board/board_view.h"
#include "game/game_hud.h"
#include "game_screen/game_screen.h"
#include "game_screen/match_result_card.h"
#include "game_screen/move_choice_picker.h"
#include "game_screen/precision_input.h"
#include "game_screen/reactions_panel.h"
#include "game_screen/rematch_dialog.h"
#include "platform/ui2d/node.h"
#include "rules/game_state.h"
#include "screens/settings/settings_screen.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/section_page.h"
#include "ui/demand_rendering.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

class VelmoAppTest : public AppFixture {};

TEST_F(VelmoAppTest, CreationStepRunsInItsOrder) {
    VelmoApp& shell = Create();
    // The screen is configured before anything else exists on the host (only the app itself).
    ASSERT_GE(device.Calls.size(), 3u);
    EXPECT_EQ(device.Calls[0], "sleep:system@1");
    EXPECT_EQ(device.Calls[1], "landscape@1");
    EXPECT_EQ(device.Calls[2], "vsync:off@1");
    EXPECT_EQ(pacer.FrameRate(), 60);
    EXPECT_EQ(shell.AppliedSleepPolicy(), VelmoApp::SystemSleepSetting);

    // The long-lived components, in the order the creation step adds them.
    std::vector<const platform::Component*> order = {
        shell.Services().Board().Get(), shell.Match().Training().Get(),       shell.Match().Online().Get(),
        shell.Services().Api().Get(),   shell.Services().Diagnostics().Get(), DemandRendering::Current()};
    for (const auto* component : order) ASSERT_NE(component, nullptr);
    EXPECT_EQ(host.FindComponent<VelmoApp>().Get(), &shell);
    EXPECT_NE(shell.Match().AutoFinish().Get(), nullptr);
    ASSERT_TRUE(VelmoScreens::Of(shell).Settings().settingsCloud);
    ASSERT_TRUE(VelmoScreens::Of(shell).Game().Reactions().matchSocial);
    ASSERT_TRUE(VelmoScreens::Of(shell).Game().Rematch().rematches);
    // The app, board, two sessions, client, diagnostics, pacer, turn finisher, the account preference
    // sync, the reactions service and the rematch coordinator (no sound here).
    EXPECT_EQ(host.ComponentCount(), 11u);
    // The interface layer exists before the pacer (which needs the board and reads the canvas).
    EXPECT_EQ(canvas.Root().Name(), "Interface");
    ASSERT_NE(Find("Safe area"), nullptr);
    EXPECT_EQ(shell.Frame().SafeRoot().Get(), Find("Safe area"));
    EXPECT_EQ(shell.Frame().CanvasRoot().Get(), &canvas.Root());
    EXPECT_TRUE(shell.Frame().Ui() != nullptr);
    // Nothing is shown before the first frame.
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::None);
    EXPECT_EQ(shell.Match().ActiveMatch(), nullptr);
}

// The clamping itself is the look keeper's (its own test); here the creation step takes it.
TEST_F(VelmoAppTest, StoredSkinIsClamped) {
    preferences.SetInt("board-skin", 9);
    VelmoApp& shell = Create();
    EXPECT_EQ(shell.Looks().Skin(), BoardSkin::Celadon);
    EXPECT_EQ(UiTheme::CurrentSkin(), BoardSkin::Celadon);
}

TEST_F(VelmoAppTest, HomeShowsOnTheSecondFrame) {
    VelmoApp& shell = Create();
    Frame();
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::None);
    Frame();
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);
    Node* outer = Find("Home screen");
    ASSERT_NE(outer, nullptr);
    EXPECT_NE(outer->GetComponent<UiScreenRoot>(), nullptr);
    ASSERT_NE(outer->FindChild("Home"), nullptr);
    EXPECT_EQ(shell.Frame().ScreenRoot().Get(), outer->FindChild("Home"));
    // The notice layer stays in front.
    EXPECT_EQ(&canvas.Root().Child(canvas.Root().ChildCount() - 1), Find("Safe area"));
}

TEST_F(VelmoAppTest, BackKeyTable) {
    VelmoApp& shell = Create();
    Frame();
    Frame();
    ASSERT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);

    // Text entry swallows the key: the open panel stays, the screen stays.
    shell.Panel().OpenGamePanel(UiText::Raw("Panel"), UiText(), false, false);
    device.KeyboardVisible = true;
    shell.Section().Back().HandleBackKey();
    EXPECT_EQ(endedEditing, 1);
    EXPECT_TRUE(shell.Panel().IsOpen());
    EXPECT_EQ(quits, 0);
    device.KeyboardVisible = false;

    // On Home a panel closes first, then the app quits.
    shell.Section().Back().HandleBackKey();
    EXPECT_FALSE(shell.Panel().IsOpen());
    EXPECT_EQ(quits, 0);
    shell.Section().Back().HandleBackKey();
    EXPECT_EQ(quits, 1);

    // A section screen's back action runs while its screen is on show.
    int backs = 0;
    shell.Section().BeginMeta(
        ScreenId::Friends, UiText::Raw("Friends"), [&backs] { ++backs; }, true);
    shell.Section().Back().HandleBackKey();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Friends);

    // A screen without a back action of its own goes home.
    shell.Frame().NewScreen(ScreenId::Starting);
    shell.Section().Back().HandleBackKey();
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);
    EXPECT_EQ(backs, 1);

    // Screens that route elsewhere neither quit nor fall back to Home.
    for (ScreenId screen : {ScreenId::Components, ScreenId::ComponentControls, ScreenId::BoardPreview,
                            ScreenId::Collection, ScreenId::Replay}) {
        shell.Frame().NewScreen(screen);
        const int before = quits;
        shell.Section().Back().HandleBackKey();
        EXPECT_EQ(quits, before) << screen;
        if (screen == ScreenId::Replay) {
            EXPECT_EQ(shell.Frame().CurrentScreen(),
                      ScreenId::History);  // the replay's back key opens the history
        } else if (screen == ScreenId::Components) {
            EXPECT_EQ(shell.Frame().CurrentScreen(),
                      ScreenId::ComponentControls);  // the reference sheet goes back to the controls
        } else if (screen == ScreenId::BoardPreview) {
            EXPECT_EQ(shell.Frame().CurrentScreen(),
                      ScreenId::Collection);  // the full-screen preview goes back to the collection
        } else if (screen == ScreenId::Collection) {
            EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);  // opened with nowhere to return to
        } else if (screen != ScreenId::ComponentControls) {
            EXPECT_EQ(shell.Frame().CurrentScreen(), screen);
        }
    }
}

TEST_F(VelmoAppTest, BackKeyOnGameCancelsASelectionBeforeTheMenu) {
    VelmoApp& shell = Create();
    RecordingSession session;
    shell.Match().Bind(&session);
    shell.Frame().NewScreen(ScreenId::Game);
    auto snapshot = std::make_shared<BoardSnapshot>();
    snapshot->SelectedPoint = 5;
    session.Current = snapshot;
    shell.Section().Back().HandleBackKey();
    EXPECT_EQ(session.Calls, std::vector<std::string>{"CancelSelection"});
    auto cleared = std::make_shared<BoardSnapshot>();
    session.Current = cleared;
    shell.Section().Back().HandleBackKey();  // the game menu; the session is not touched again
    EXPECT_EQ(session.Calls.size(), 1u);
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Game);
    EXPECT_EQ(quits, 0);
}

TEST_F(VelmoAppTest, BoardInputGoesToTheActiveSession) {
    VelmoApp& shell = Create();
    BoardView& board = *shell.Services().Board();
    RecordingSession session;
    // Without an active session nothing happens.
    board.PointPressed.Raise(3);
    board.ConfirmPressed.Raise();
    EXPECT_TRUE(session.Calls.empty());

    shell.Match().Bind(&session);
    board.PointPressed.Raise(3);
    board.DiePressed.Raise(1);     // not confirmable: selects the die
    board.ConfirmPressed.Raise();  // not confirmable: nothing
    session.Confirmable = true;
    board.DiePressed.Raise(0);  // confirmable and idle: confirms
    board.ConfirmPressed.Raise();
    board.SourceFocused.Raise(12);
    board.SelectionCancelled.Raise();
    board.CheckerDropped.Raise(7, -1);
    board.BearOffPressed.Raise();
    EXPECT_EQ(session.Calls,
              (std::vector<std::string>{"PressPoint 3", "SelectDie 1", "Confirm", "Confirm",
                                        "SelectSource 12", "CancelSelection", "MoveFromTo 7 -1", "BearOff"}));
}

TEST_F(VelmoAppTest, SleepPolicyIsWrittenOnlyWhenItChanges) {
    VelmoApp& shell = Create();
    RecordingSession session;
    const int start = device.SleepWrites;
    shell.RefreshSleepPolicy(false);
    EXPECT_EQ(device.SleepWrites, start);  // already the system setting

    shell.Match().Bind(&session);
    shell.Frame().NewScreen(ScreenId::Game);  // refreshes: an unfinished game never sleeps
    EXPECT_EQ(device.Sleep, platform::SleepPolicy::NeverSleep);
    EXPECT_EQ(device.SleepWrites, start + 1);
    shell.RefreshSleepPolicy(false);
    EXPECT_EQ(device.SleepWrites, start + 1);
    shell.RefreshSleepPolicy(true);
    EXPECT_EQ(device.SleepWrites, start + 2);

    shell.OnPause();
    EXPECT_EQ(device.Sleep, platform::SleepPolicy::SystemSetting);
    EXPECT_TRUE(shell.ApplicationPaused());
    shell.OnResume();
    EXPECT_EQ(device.Sleep, platform::SleepPolicy::NeverSleep);

    session.Finished = true;
    shell.RefreshSleepPolicy(false);
    EXPECT_EQ(device.Sleep, platform::SleepPolicy::SystemSetting);
    session.Finished = false;
    shell.Frame().NewScreen(ScreenId::Friends);
    EXPECT_EQ(device.Sleep, platform::SleepPolicy::SystemSetting);
}

TEST_F(VelmoAppTest, ClockWarningSoundsOncePerTurn) {
    VelmoApp& shell = Create();
    MatchHost::ClockCheck check;
    check.OnGame = check.OnlineActive = check.HasPosition = check.OwnTurn = true;
    check.Remaining = 9.5;
    check.MatchId = "m";
    check.Ply = 4;
    EXPECT_TRUE(shell.Match().ClockWarningDue(check, 1.0));
    EXPECT_FALSE(shell.Match().ClockWarningDue(check, 1.2));  // before the next check
    EXPECT_FALSE(shell.Match().ClockWarningDue(check, 2.0));  // same turn
    check.Ply = 5;
    EXPECT_TRUE(shell.Match().ClockWarningDue(check, 3.0));  // a new turn may warn again

    struct Case {
        const char* name;
        void (*change)(MatchHost::ClockCheck&);
    };
    const Case silent[] = {
        {"paused", [](MatchHost::ClockCheck& c) { c.Paused = true; }},
        {"off the game screen", [](MatchHost::ClockCheck& c) { c.OnGame = false; }},
        {"local session", [](MatchHost::ClockCheck& c) { c.OnlineActive = false; }},
        {"no position", [](MatchHost::ClockCheck& c) { c.HasPosition = false; }},
        {"opponent's turn", [](MatchHost::ClockCheck& c) { c.OwnTurn = false; }},
        {"finished", [](MatchHost::ClockCheck& c) { c.Finished = true; }},
        {"no deadline", [](MatchHost::ClockCheck& c) { c.Remaining.reset(); }},
        {"0 s left", [](MatchHost::ClockCheck& c) { c.Remaining = 0.0; }},
        {"11 s left", [](MatchHost::ClockCheck& c) { c.Remaining = 11.0; }},
    };
    double now = 10;
    for (const Case& c : silent) {
        MatchHost::ClockCheck variant = check;
        variant.Ply = 100 + static_cast<int>(now);
        c.change(variant);
        EXPECT_FALSE(shell.Match().ClockWarningDue(variant, now)) << c.name;
        now += 1;
    }
    MatchHost::ClockCheck edge = check;
    edge.Remaining = 10.0;
    edge.Ply = 999;
    EXPECT_TRUE(shell.Match().ClockWarningDue(edge, now));
}

TEST(VelmoAppConfirmSound, OwnTurnsAreConfirmed) {
    struct Case {
        int audible, ply;
        bool previous, finished;
        int previousPlayer, own;
        bool hotseat, sounds;
    };
    const Case cases[] = {
        {3, 4, true, false, 0, 0, false, true},    // the own side ended its turn
        {3, 4, true, false, 1, 0, false, false},   // the opponent's turn ended
        {3, 4, true, false, 1, 0, true, true},     // either side on one device
        {3, 4, true, false, 1, 1, false, true},    // online, playing Black
        {-1, 4, true, false, 0, 0, false, false},  // nothing heard yet
        {4, 4, true, false, 0, 0, false, false},   // the same ply
        {3, 4, false, false, 0, 0, false, false},  // no earlier snapshot
        {3, 4, true, true, 0, 0, false, false},    // the game just ended
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchHost::ConfirmSoundDue(c.audible, c.ply, c.previous, c.finished, c.previousPlayer,
                                             c.own, c.hotseat),
                  c.sounds)
            << c.audible << " " << c.ply << " " << c.previousPlayer << " " << c.own << " " << c.hotseat;
}

TEST_F(VelmoAppTest, LateStepsOpenTheResultCardAndRoutePicker) {
    VelmoApp& shell = Create();
    GameScreen& game = VelmoScreens::Of(shell).Game();
    RecordingSession session;
    shell.Match().Bind(&session);
    shell.Frame().NewScreen(ScreenId::Game);
    session.Position = GameState::CreateInitial(Player::White);
    EXPECT_FALSE(game.ResultCardDue());
    session.Finished = true;
    EXPECT_TRUE(game.ResultCardDue());
    game.Result().resultWasShown = true;
    game.Result().resultShownFor = session.Position;
    EXPECT_FALSE(game.ResultCardDue());  // already shown for this final position
    session.Position = GameState::CreateInitial(Player::Black);
    EXPECT_TRUE(game.ResultCardDue());  // another position object
    shell.Panel().OpenGamePanel(UiText::Raw("Menu"), UiText(), false, false);
    EXPECT_FALSE(game.ResultCardDue());  // not over an open panel
    shell.Panel().CloseDialog();

    EXPECT_FALSE(game.RoutePickerDue());
    session.Choices.push_back(MoveChoice(std::span<const CheckerMove>()));
    EXPECT_TRUE(game.RoutePickerDue());
    shell.Panel().OpenGamePanel(UiText::Raw("Menu"), UiText(), false, false);
    EXPECT_FALSE(game.RoutePickerDue());  // another panel is open
    game.Precision().precisionSession = &session;
    EXPECT_TRUE(game.RoutePickerDue());  // the precision panel makes way
    game.MoveChoices().moveChoiceSession = &session;
    EXPECT_FALSE(game.RoutePickerDue());  // a picker is already bound
    game.MoveChoices().moveChoiceSession = nullptr;
    game.Precision().precisionSession = nullptr;
    shell.Panel().CloseDialog();
    shell.Frame().NewScreen(ScreenId::Home);
    EXPECT_FALSE(game.RoutePickerDue());
    EXPECT_FALSE(game.ResultCardDue());

    // The late step itself runs without a HUD or panels and leaves the session alone.
    shell.Frame().NewScreen(ScreenId::Game);
    Frame();
    EXPECT_TRUE(std::none_of(session.Calls.begin(), session.Calls.end(),
                             [](const std::string& call) { return call == "Confirm"; }));
}

TEST_F(VelmoAppTest, MatchChangeOnTheGameScreenUpdatesTheBoardAndSoundState) {
    VelmoApp& shell = Create();
    RecordingSession session;
    shell.Match().Bind(&session);
    shell.Match().MatchChanged();  // off the game screen: nothing of the game's
    EXPECT_EQ(shell.Match().AudiblePly(), -1);
    shell.Frame().NewScreen(ScreenId::Game);
    session.Position = GameState::CreateInitial(Player::White);
    auto snapshot = std::make_shared<BoardSnapshot>();
    session.Current = snapshot;
    shell.Match().MatchChanged();
    EXPECT_EQ(shell.Match().AudiblePly(), session.Position->Ply());
    EXPECT_EQ(shell.Match().PreviousView(), snapshot);
    EXPECT_FALSE(shell.Match().PendingWinSound());
    session.Finished = true;
    auto finalView = std::make_shared<BoardSnapshot>();
    session.Current = finalView;
    shell.Match().MatchChanged();
    EXPECT_TRUE(shell.Match().PendingWinSound());
    EXPECT_TRUE(shell.Match().PreviousFinished());
    shell.Frame().NewScreen(ScreenId::Home);
    EXPECT_FALSE(shell.Match().PendingWinSound());
}

TEST_F(VelmoAppTest, TheHudGoesWithTheGameScreen) {
    VelmoApp& shell = Create();
    Frame();
    Frame();
    shell.Match().Training()->StartNew();
    shell.Match().BindTraining();
    shell.Nav().ShowGame();
    ASSERT_EQ(shell.Frame().CurrentScreen(), ScreenId::Game);
    ASSERT_TRUE(shell.Match().Hud());
    const std::weak_ptr<GameHud> held = shell.Match().Hud();
    shell.Frame().NewScreen(ScreenId::Home);
    EXPECT_FALSE(shell.Match().Hud());
    EXPECT_TRUE(held.expired());                    // nothing else keeps the old screen's HUD alive
    EXPECT_TRUE(shell.Match().TrainingIsActive());  // the session stays bound
}

TEST_F(VelmoAppTest, AccountChangeKeepsTheLocalSession) {
    VelmoApp& shell = Create();
    shell.Match().BindTraining();
    shell.Match().ResumeAccountMatch();
    EXPECT_EQ(shell.Match().ActiveMatch(), shell.Match().Training().Get());
    shell.Match().BindOnline();
    shell.Frame().NewScreen(ScreenId::Friends);
    shell.SessionExpired();
    EXPECT_FALSE(shell.Match().Online()->HasMatch());
    EXPECT_FALSE(shell.Home().Queue().Active());
    EXPECT_EQ(shell.Home().Queue().Generation(), 1);
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);
}

TEST_F(VelmoAppTest, InvalidConfigurationAndAFailingCallbackLeaveTheAppRunning) {
    appConfig = "{\"apiBaseUrl\": 12";  // unreadable
    VelmoApp& shell = Create();
    Frame();
    Frame();
    ASSERT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);
    EXPECT_FALSE(shell.Services()
                     .Api()
                     ->IsConfigured());  // the client answers every request with its configuration error
    // A back action that throws is logged by the frame; the app goes on.
    shell.Section().BeginMeta(
        ScreenId::Support, UiText::Raw("Support"), [] { throw std::runtime_error("broken screen"); }, false);
    input.BeginFrame();
    platform::InputEvent back;
    back.Kind = platform::InputKind::Back;
    input.Apply(back);
    Frame();
    input.BeginFrame();
    EXPECT_TRUE(shell.IsAlive());
    EXPECT_FALSE(shell.IsDestroyed());
    Frame();
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Support);
}

TEST_F(VelmoAppTest, DestructionRestoresTheSystemSleepSetting) {
    VelmoApp& shell = Create();
    RecordingSession session;
    shell.Match().Bind(&session);
    shell.Frame().NewScreen(ScreenId::Game);
    ASSERT_EQ(device.Sleep, platform::SleepPolicy::NeverSleep);
    shell.Match().Clear();
    host.DestroyComponent(shell);
    EXPECT_EQ(device.Sleep, platform::SleepPolicy::SystemSetting);
}

}  // namespace
}  // namespace velmo::testing
