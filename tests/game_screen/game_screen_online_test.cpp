// An online match on the game screen against the local backend's house opponent (started here on
// 127.0.0.1 with an ephemeral port), played with taps to its end, with the dice verified; then a
// second match resigned through the game menu and its confirmation.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "localisation/l.h"
#include "nlohmann/json.hpp"
#include "online_game_fixture.h"
#include "platform/ui2d/scroll_view.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {
namespace {

using OnlineGameScreen = OnlineGameFixture;

// The open panel's subtitle as it reads.
std::string SubtitleOf(platform::ui2d::Node* subtitle) {
    auto* label = subtitle ? subtitle->GetComponent<LocalizedTextLabel>() : nullptr;
    return label ? label->Text() : "<no subtitle>";
}

TEST_F(OnlineGameScreen, PlayedWithTapsAgainstTheHouseToVerifiedDice) {
    GamePreferences::SetPrecisionInput(true);
    BeginAgainstHouse(true);
    OnlineMatchController& session = *app->Match().Online();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int turns = 0;
    while (!(session.IsFinished() && session.FinalRandomAuditComplete()) && std::chrono::steady_clock::now() < limit) {
        turns += PlayToTheEnd(40, 3);
        if (session.IsFinished()) Frame();  // the final audit
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(session.IsFinished()) << session.Status();
    ASSERT_TRUE(session.FinalRandomAuditComplete()) << session.Status();
    EXPECT_TRUE(session.FinalRandomVerified()) << session.Status();
    EXPECT_GT(turns, 5);
    EXPECT_EQ(session.OwnPlayerIndex(), 1);
    EXPECT_EQ(session.OpponentLabel(), "House");
    Settle();
    Frame();
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "play.game_over");
    EXPECT_EQ(app->Match().Hud()->Confirm()->State(), PuckState::Ready);
    GameStatePtr final;
    server.Exclusive([&] { final = store.Position(matchId); });
    ASSERT_TRUE(final);
    EXPECT_TRUE(final->IsFinished());
}

TEST_F(OnlineGameScreen, ResignedThroughTheMenuAfterItsConfirmation) {
    BeginAgainstHouse(false);
    OnlineMatchController& session = *app->Match().Online();
    ASSERT_TRUE(RunUntil([&] { return session.Document() && session.Document()->status == "active"; }, 20));
    ASSERT_TRUE(Tap("Menu game"));
    ASSERT_NE(app->Panel().Open(), nullptr);
    EXPECT_EQ(SubtitleOf(Named("Game panel subtitle")), L::T("play.online_clock").Resolve());
    EXPECT_NE(Named("Resign match"), nullptr);
    EXPECT_EQ(Named("Restart match"), nullptr);
    EXPECT_NE(Named("Block opponent"), nullptr);
    // The last rows lie below the fold: scrolled into view as a player would.
    if (Node* viewport = Named("Game panel viewport"))
        if (auto* scroll = viewport->GetComponent<platform::ui2d::ScrollView>()) scroll->SetNormalizedPosition(0);
    ASSERT_TRUE(Tap("Resign match"));
    ASSERT_NE(Named("Confirm resignation"), nullptr);
    ASSERT_TRUE(Tap("Confirm resignation"));
    // The panel closed before the request went out.
    EXPECT_EQ(app->Panel().Open(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return session.IsFinished() && session.FinalRandomAuditComplete(); }, 30))
        << session.Status();
    EXPECT_TRUE(session.FinalRandomVerified());
    EXPECT_EQ(session.WinnerPlayerIndex().value_or(-1), 1);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/matches/" + matchId + "/resign"), 1u);
    // The menu of the finished match no longer speaks of a running clock.
    app->Nav().ShowGameMenu();
    ASSERT_NE(app->Panel().Open(), nullptr);
    EXPECT_EQ(SubtitleOf(Named("Game panel subtitle")), L::T("result.match_ended").Resolve());
}

}  // namespace
}  // namespace velmo::testing
