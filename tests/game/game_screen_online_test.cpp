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
#include "game_screen_fixture.h"
#include "nlohmann/json.hpp"
#include "platform/ui2d/scroll_view.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {
namespace {

// Runs the whole app against a backend inside the test process. The server answers on its own
// thread, so waiting means running frames in real time, and the match store is touched only within
// server.Exclusive once the server has started.
class OnlineGameScreen : public GameScreenFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked again here
        // before anything is started.
        if (IsSkipped()) return;
        backend::RegisterMatchRoutes(server, store);
        // Started before the configuration is built, because the port in Origin is chosen at
        // start.
        server.Start();
        VelmoAppPlatform platform;
        platform.Host = &host;
        platform.Canvas = &canvas;
        platform.Device = &device;
        platform.Input = &input;
        platform.Pacer = &pacer;
        platform.Scene = &scene;
        platform.Preferences = &preferences;
        platform.Clock = &clock;
        platform.SecureStorage = &secure;
        platform.DataFolder = data.Path();
        // Dumping the key through the JSON library adds the quotes and escapes the line breaks of
        // the PEM text, which would be invalid in a raw JSON string.
        platform.AppConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                             nlohmann::json(server.SigningKeyPem()).dump() + "}";
        platform.TextEntryActive = [] { return false; };
        app = host.AddComponent<VelmoApp>(std::move(platform)).Get();
        Frame();
        Frame();
        bool done = false, ok = false;
        app->api->EnsureGuest([&](bool success, ApiErrorText) {
            done = true;
            ok = success;
        });
        // The guest account must exist before a match begins, as BeginAgainstHouse dereferences
        // its id.
        ASSERT_TRUE(RunUntil([&] { return done; }, 20));
        ASSERT_TRUE(ok);
    }
    void TearDown() override {
        if (app) {
            // The app goes first, while the server it talks to is still running, and lets go of
            // the match before it is destroyed. After a skipped SetUp there is no app to take
            // down.
            app->activeMatch = nullptr;
            host.DestroyComponent(*app);
        }
        server.Stop();
        AppFixture::TearDown();
    }

    // Frames with a little real time between them, for the backend's thread.
    bool RunUntil(const std::function<bool()>& done, double realSeconds) {
        // The limit is measured on the steady clock, not the fixture's clock, since the backend
        // works in real time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    void BeginAgainstHouse(bool houseFirst) {
        std::string house, id;
        const std::string own = *app->api->Account()->id;
        // The server thread uses the same store, so the house opponent and the match are created
        // under its exclusion. The ids are carried out through the captured locals.
        server.Exclusive([&] {
            house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner);
            // The first argument takes player index 0 and the second index 1, so houseFirst makes
            // the local player index 1.
            id = houseFirst ? store.Create(house, own, true, backend::MatchStore::DefaultSeatMilliseconds)
                            : store.Create(own, house, true, backend::MatchStore::DefaultSeatMilliseconds);
        });
        matchId = id;
        app->online->Begin(*app->api, id);
        app->activeMatch = app->online.Get();
        app->ShowGame();
        Frame();
    }

    backend::TestBackend server;
    // Built from the server's signing key, so it must be declared after the server. The app
    // receives the PEM from the same server to verify the dice.
    backend::MatchStore store{server.SigningKey()};
    std::string matchId;
};

TEST_F(OnlineGameScreen, PlayedWithTapsAgainstTheHouseToVerifiedDice) {
    GamePreferences::SetPrecisionInput(true);
    BeginAgainstHouse(true);
    OnlineMatchController& session = *app->online;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int turns = 0;
    // The end of the match and the end of the dice audit are separate events, so the loop waits
    // for both. The 90 s limit stops a stalled match from hanging the test, and the assertions
    // below then report its status.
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
    EXPECT_EQ(app->hud->TurnKey(), "play.game_over");
    EXPECT_EQ(app->hud->Confirm()->State(), PuckState::Ready);
    GameStatePtr final;
    // Reads the backend's own position, to confirm that the match ended there as well as on the
    // screen.
    server.Exclusive([&] { final = store.Position(matchId); });
    ASSERT_TRUE(final);
    EXPECT_TRUE(final->IsFinished());
}

TEST_F(OnlineGameScreen, ResignedThroughTheMenuAfterItsConfirmation) {
    BeginAgainstHouse(false);
    OnlineMatchController& session = *app->online;
    // The document can still be absent after Begin, hence the null test before its status is read.
    ASSERT_TRUE(RunUntil([&] { return session.Document() && session.Document()->status == "active"; }, 20));
    ASSERT_TRUE(Tap("Menu game"));
    ASSERT_NE(app->dialog.Get(), nullptr);
    EXPECT_NE(Named("Resign match"), nullptr);
    // An online match offers resigning and blocking in this menu, but no restart.
    EXPECT_EQ(Named("Restart match"), nullptr);
    EXPECT_NE(Named("Block opponent"), nullptr);
    // The last rows lie below the fold: scrolled into view as a player would.
    if (Node* viewport = Named("Game panel viewport"))
        if (auto* scroll = viewport->GetComponent<platform::ui2d::ScrollView>()) scroll->SetNormalizedPosition(0);
    ASSERT_TRUE(Tap("Resign match"));
    ASSERT_NE(Named("Confirm resignation"), nullptr);
    ASSERT_TRUE(Tap("Confirm resignation"));
    // The panel closed before the request went out.
    EXPECT_EQ(app->dialog.Get(), nullptr);
    // Resigning also leads to the audit, so the dice are verified even though the match was not
    // played out.
    ASSERT_TRUE(RunUntil([&] { return session.IsFinished() && session.FinalRandomAuditComplete(); }, 30))
        << session.Status();
    EXPECT_TRUE(session.FinalRandomVerified());
    // The local player was created first and has index 0, so the win goes to the house at index 1.
    // With no winner the fallback of -1 fails the comparison.
    EXPECT_EQ(session.WinnerPlayerIndex().value_or(-1), 1);
    // Exactly one request: the two taps in the menu must not send the resignation twice.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/matches/" + matchId + "/resign"), 1u);
}

}  // namespace
}  // namespace velmo::testing
