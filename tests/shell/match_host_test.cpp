// The match host on its own (no app, no board): binding and clearing the active session, session
// changes on and off the game screen, the win sound taken once, and the opening view remembered.
#include "shell/match_host.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/preference_store.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "rules/game_state.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/recording_fakes.h"

namespace velmo::testing {
namespace {

class MatchHostTest : public ::testing::Test {
protected:
    MatchHostTest() {
        MatchHostServices services;
        services.Host = &host;
        services.Clock = &clock;
        services.Preferences = &preferences;
        services.DataFolder = data.Path();
        services.OnGame = [this] { return onGame; };
        services.RefreshSleepPolicy = [this] { ++sleepRefreshes; };
        services.ApplyGamePreferences = [this] { ++preferenceApplications; };
        match = std::make_unique<MatchHost>(std::move(services));
        match->CreateSessions();
    }

    platform::FakeClock clock{1.0 / 60};
    platform::ComponentHost host{clock};
    MemoryPreferenceStore preferences;
    platform::TempFolder data{"velmo-match-host-test"};
    bool onGame = false;
    int sleepRefreshes = 0;
    int preferenceApplications = 0;
    std::unique_ptr<MatchHost> match;
};

TEST_F(MatchHostTest, BindingReplacesTheBoundSessionAndClearingOnlineSparesTraining) {
    ASSERT_TRUE(match->Training());
    ASSERT_TRUE(match->Online());
    EXPECT_EQ(match->ActiveMatch(), nullptr);
    RecordingSession first, second;
    match->Bind(&first);
    match->Bind(&second);
    EXPECT_EQ(match->ActiveMatch(), &second);

    struct Case {
        const char* name;
        void (*bind)(MatchHost&);
        bool training, online, boundAfterClearOnline;
    };
    const Case cases[] = {
        {"training", [](MatchHost& m) { m.BindTraining(); }, true, false, true},
        {"online", [](MatchHost& m) { m.BindOnline(); }, false, true, false},
        {"another session", [](MatchHost& m) { m.Bind(nullptr); }, false, false, false},
    };
    for (const Case& c : cases) {
        match->Bind(&first);
        c.bind(*match);
        EXPECT_EQ(match->TrainingIsActive(), c.training) << c.name;
        EXPECT_EQ(match->OnlineIsActive(), c.online) << c.name;
        if (c.training) {
            EXPECT_EQ(match->ActiveMatch(), match->Training().Get()) << c.name;
        }
        if (c.online) {
            EXPECT_EQ(match->ActiveMatch(), match->Online().Get()) << c.name;
        }
        match->ClearOnline();
        EXPECT_EQ(match->ActiveMatch() != nullptr, c.boundAfterClearOnline) << c.name;
        match->Clear();
        EXPECT_EQ(match->ActiveMatch(), nullptr) << c.name;
    }
    // Another session than the online one stays bound when the online one is let go.
    match->Bind(&first);
    match->ClearOnline();
    EXPECT_EQ(match->ActiveMatch(), &first);
}

TEST_F(MatchHostTest, SessionChangesReachTheGameOnlyOnTheGameScreen) {
    // A change of either session is a match change: the sleep value follows every one.
    match->Training()->Changed().Raise();
    match->Online()->Changed().Raise();
    EXPECT_EQ(sleepRefreshes, 2);
    EXPECT_EQ(preferenceApplications, 0);

    RecordingSession session;
    session.Position = GameState::CreateInitial(Player::White);
    session.Current = std::make_shared<BoardSnapshot>();
    match->Bind(&session);
    match->MatchChanged();  // off the game screen: nothing of the game's
    EXPECT_EQ(preferenceApplications, 0);
    EXPECT_EQ(match->AudiblePly(), -1);
    EXPECT_EQ(match->PreviousView(), nullptr);

    onGame = true;
    match->MatchChanged();
    EXPECT_EQ(preferenceApplications, 1);
    EXPECT_EQ(match->AudiblePly(), session.Position->Ply());
    EXPECT_EQ(match->PreviousView(), session.Current);
    EXPECT_FALSE(match->PendingWinSound());

    // The game ends before the player's eyes: the win sound is due once.
    session.Finished = true;
    session.Current = std::make_shared<BoardSnapshot>();
    match->MatchChanged();
    EXPECT_TRUE(match->PreviousFinished());
    EXPECT_TRUE(match->TakeWinSound());
    EXPECT_FALSE(match->TakeWinSound());
    match->MatchChanged();  // still finished: no second win sound
    EXPECT_FALSE(match->PendingWinSound());

    // Nothing bound: a change touches neither the game nor the sounds.
    match->Clear();
    const int applied = preferenceApplications;
    match->MatchChanged();
    EXPECT_EQ(preferenceApplications, applied);
}

TEST_F(MatchHostTest, TheOpeningViewIsTheBoundSessionsSoAnOpenedEndingIsSilent) {
    RecordingSession session;
    match->RememberOpeningView();  // nothing bound: nothing remembered
    EXPECT_EQ(match->PreviousView(), nullptr);
    EXPECT_EQ(match->AudiblePly(), -1);

    session.Position = GameState::CreateInitial(Player::Black);
    session.Current = std::make_shared<BoardSnapshot>();
    session.Finished = true;
    match->Bind(&session);
    match->RememberOpeningView();
    EXPECT_EQ(match->PreviousView(), session.Current);
    EXPECT_TRUE(match->PreviousFinished());
    EXPECT_EQ(match->AudiblePly(), session.Position->Ply());
    // A game opened already finished does not play the win sound on its next change.
    onGame = true;
    match->MatchChanged();
    EXPECT_FALSE(match->PendingWinSound());
}

}  // namespace
}  // namespace velmo::testing
