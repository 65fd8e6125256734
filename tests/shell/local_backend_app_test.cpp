// The composed local backend that the hand-run game talks to: a player alone in the ranked queue
// is given the house opponent, the match opens on the app and its events arrive on the socket.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "backend/local_backend.h"
#include "localisation/game_locale.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/app_fixture.h"

namespace velmo::testing {
namespace {

class LocalBackendAppTest : public AppFixture {
protected:
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        AppFixture::SetUp();
        if (IsSkipped()) return;
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        backend.Start();
        appConfig = R"({"apiBaseUrl":")" + backend.Origin() + R"(/","fairnessPublicKeyPem":)" +
                    nlohmann::json(backend.Server().SigningKeyPem()).dump() + "}";
        Create();
        Frame();
        Frame();
        SessionReply session;
        backend.Server().Exclusive([&] {
            session = backend.Server().Auth().CreateGuest();
            backend.Server().Auth().FindAccount(*session.account->id)->linked = true;
        });
        session.account->linked = true;
        app->api->Adopt(session, false);
        account = *session.account->id;
    }
    void TearDown() override {
        backend.Stop();
        AppFixture::TearDown();
    }
    bool FramesUntil(const std::function<bool()>& done, double realSeconds = 15) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    backend::LocalBackend backend{{.houseAfterSeconds = 0.2, .houseDifficulty = BotDifficulty::Beginner}};
    std::string account;
};

TEST_F(LocalBackendAppTest, ALonePlayerInTheQueueMeetsTheHouseAndFollowsTheMatchOnTheSocket) {
    VelmoApp& shell = *app;
    shell.StartRanked();
    ASSERT_TRUE(FramesUntil([&] { return shell.online && shell.online->HasMatch(); }));
    const std::string matchId = shell.online->MatchId();
    EXPECT_EQ(shell.activeMatch, shell.online.Get());
    // The client follows its match on the event socket of the same origin, as itself.
    ASSERT_TRUE(FramesUntil([&] {
        for (const auto& connection : backend.Hub().Connections())
            if (connection.matchId == matchId && connection.accountId == account) return true;
        return false;
    }));
    ASSERT_TRUE(FramesUntil([&] { return shell.online->Snapshot() != nullptr; }));
}

}  // namespace
}  // namespace velmo::testing
