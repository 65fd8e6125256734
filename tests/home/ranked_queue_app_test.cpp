// The ranked queue on the app object against the local backend: the sheet, a match found that
// opens the online session, cancelling from the sheet, an online match opened from elsewhere
// withdrawing a running queue, and a sign-out ending it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "backend/house_opponent.h"
#include "backend/match_queue.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "game_screen/game_app_fixture.h"
#include "home/ranked_queue.h"
#include "localisation/game_locale.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/app/velmo_app.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

// Holds a running backend and the app under test. Once the server has started, these tests change
// or read the queue, store and accounts inside server.Exclusive, because requests are being served
// meanwhile.
class RankedQueueAppTest : public GameAppFixture {
protected:
    // The order matters: routes and the first queue setting are in place before Start, and the
    // configuration needs the server's origin and key before Create builds the app.
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        GameAppFixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so without this check the
        // setup would carry on for a skipped test.
        if (IsSkipped()) return;
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        backend::RegisterMatchRoutes(server, store);
        // With 0 the house does not step in, so a lone player keeps waiting unless a test sets a
        // delay.
        queue.Settings().HouseAfterSeconds = 0;
        queue.RegisterRoutes();
        server.Start();
        server.Exclusive([&] {
            house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner);
            queue.SetHouseOpponent(house);
        });
        // dump() quotes the PEM key and escapes its line breaks, which a JSON string may not
        // contain as they are.
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                    nlohmann::json(server.SigningKeyPem()).dump() + "}";
        Create();
        Frame();
        Frame();
        // A linked account, as after e-mail sign-in.
        SessionReply session;
        // The flag is set on the backend's stored account after the reply was made, so the
        // client's copy of the account needs it separately below.
        server.Exclusive([&] {
            session = server.Auth().CreateGuest();
            server.Auth().FindAccount(*session.account->id)->linked = true;
        });
        session.account->linked = true;
        app->Services().Api()->Adopt(session, false);
        account = *session.account->id;
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp too, so Stop must also cope with a
        // server that never started.
        server.Stop();
        GameAppFixture::TearDown();
    }
    // Checks the condition before the first frame, so one that already holds costs no frame. The
    // limit is wall time, since replies come from a real server, and the short sleep leaves that
    // server time to answer.
    bool FramesUntil(const std::function<bool()>& done, double realSeconds = 10) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // The screen side of the queue with its widgets and admission flag; shell.Home().Queue() is
    // the side that holds Active and Generation.
    RankedQueue& Queue() { return GameAppScreens::Of(*app).Queue(); }
    std::size_t Count(std::string_view method) { return server.CountRequests(method, "/api/v1/queue"); }

    backend::TestBackend server;
    // Members are built in this order and destroyed in reverse: the store takes the server's key
    // and the queue refers to both, so the server must stay first.
    backend::MatchStore store{server.SigningKey()};
    backend::MatchQueue queue{server, store};
    std::string house;
    std::string account;
};

TEST_F(RankedQueueAppTest, AMatchFoundOpensTheOnlineSession) {
    VelmoApp& shell = *app;
    // Leaves 0.3 seconds in which the admission can be seen before the house is paired with the
    // player.
    server.Exclusive([&] { queue.Settings().HouseAfterSeconds = 0.3; });
    shell.Nav().StartRanked();
    ASSERT_TRUE(shell.Panel().IsOpen());
    EXPECT_EQ(shell.Panel().Open()->Name(), "Ranked queue");
    EXPECT_TRUE(shell.Home().Queue().Active());
    ASSERT_NE(Queue().queueClock.Get(), nullptr);
    EXPECT_EQ(Queue().queueClock->Text(), "0:00");
    ASSERT_TRUE(FramesUntil([&] { return Queue().queueAdmitted; }));
    EXPECT_EQ(Queue().queueFeedback->Text(), "Looking for an opponent…");
    EXPECT_FALSE(Queue().queueComputer->GetNode().ActiveSelf());  // only after a minute
    ASSERT_TRUE(FramesUntil([&] { return shell.Match().Online()->HasMatch(); }));
    EXPECT_FALSE(shell.Home().Queue().Active());
    EXPECT_EQ(shell.Match().ActiveMatch(), shell.Match().Online().Get());
    std::optional<std::string> matched;
    // The value is copied out under the lock and asserted afterwards, because an ASSERT inside the
    // lambda would leave only the lambda.
    server.Exclusive([&] { matched = queue.MatchOf(account); });
    ASSERT_TRUE(matched);
    EXPECT_EQ(shell.Match().Online()->MatchId(), *matched);
    EXPECT_FALSE(shell.Panel().IsOpen());
    // The match used up the entry, so closing the sheet on this path must not count as a
    // cancellation.
    EXPECT_EQ(Count("DELETE"), 0u);
}

TEST_F(RankedQueueAppTest, CancellingTheSheetWithdrawsTheEntry) {
    VelmoApp& shell = *app;
    shell.Nav().StartRanked();
    ASSERT_TRUE(FramesUntil([&] { return Queue().queueAdmitted; }));
    const int generation = shell.Home().Queue().Generation();
    shell.Panel().CloseDialog();
    EXPECT_FALSE(shell.Home().Queue().Active());
    EXPECT_EQ(shell.Home().Queue().Generation(), generation + 1);
    // Waits for both ends: the backend has received the DELETE, and the app has seen it finish and
    // lowered its count again.
    ASSERT_TRUE(FramesUntil([&] { return Count("DELETE") == 1 && Queue().queueCancellations == 0; }));
    // Starts with a dummy entry so that an empty list can only come from the backend's answer.
    std::vector<std::string> waiting{"x"};
    server.Exclusive([&] { waiting = queue.Waiting(); });
    EXPECT_TRUE(waiting.empty());
}

TEST_F(RankedQueueAppTest, AMatchOpenedFromElsewhereWithdrawsTheQueue) {
    VelmoApp& shell = *app;
    shell.Nav().StartRanked();
    ASSERT_TRUE(FramesUntil([&] { return Queue().queueAdmitted; }));
    // The queue sheet was left for an offline game; an invitation's match opens meanwhile.
    Queue().queuePanel = {};
    // With the panel reference cleared, this close is not taken for closing the queue sheet, so
    // the queue stays active, unlike in the cancelling test.
    shell.Panel().CloseDialog();
    EXPECT_TRUE(shell.Home().Queue().Active());
    std::string id;
    // Created directly in the store, so this match does not come from the queue entry that is
    // still waiting.
    server.Exclusive([&] { id = store.Create(account, house, false); });
    shell.Nav().OpenOnlineMatch(id);
    EXPECT_FALSE(shell.Home().Queue().Active());
    EXPECT_EQ(shell.Match().Online()->MatchId(), id);
    ASSERT_TRUE(FramesUntil([&] { return Count("DELETE") == 1; }));
    // Starting a ranked game now goes to the match in progress, not to a new queue.
    const auto joins = Count("POST");
    shell.Nav().StartRanked();
    EXPECT_FALSE(shell.Home().Queue().Active());
    EXPECT_EQ(Count("POST"), joins);
}

TEST_F(RankedQueueAppTest, ASignOutEndsTheQueueSoTheNextRankedGameQueuesAgain) {
    VelmoApp& shell = *app;
    shell.Nav().StartRanked();
    ASSERT_TRUE(FramesUntil([&] { return Queue().queueAdmitted; }));
    // The sheet was left for an offline game while the queue went on.
    Queue().queuePanel = {};
    shell.Panel().CloseDialog();
    ASSERT_TRUE(shell.Home().Queue().Active());
    // Kept to show that sign-out makes this run outdated as well as inactive; a flag alone would
    // turn true again with the next queue.
    const int generation = shell.Home().Queue().Generation();
    shell.ClearMetaAccount();
    EXPECT_FALSE(shell.Home().Queue().Active());
    EXPECT_FALSE(shell.Home().Queue().IsCurrent(generation));
    // Signed in again, a ranked game joins a new queue instead of showing the sheet of the old one.
    SessionReply session;
    server.Exclusive([&] {
        session = server.Auth().CreateGuest();
        server.Auth().FindAccount(*session.account->id)->linked = true;
    });
    session.account->linked = true;
    shell.Services().Api()->Adopt(session, false);
    // The first queue has already sent a POST, so the new join is measured as one more than this
    // count.
    const auto joins = Count("POST");
    shell.Nav().StartRanked();
    EXPECT_TRUE(shell.Home().Queue().Active());
    ASSERT_TRUE(FramesUntil([&] { return Count("POST") == joins + 1; }));
}

}  // namespace
}  // namespace velmo::testing
