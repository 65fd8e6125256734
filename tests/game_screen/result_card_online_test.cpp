// The result card of online matches against the local backend's house opponent: a resigned ranked
// match reaches a card whose dice-audit line reads verified and whose rating line comes from the
// backend's match result; a final reveal tampered by the backend reaches the failed audit line; the
// card's "View result" asks for this match's replay.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "game/result_card_view.h"
#include "game_screen/game_screen_set.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "nlohmann/json.hpp"
#include "online_game_fixture.h"
#include "platform/core/guid.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/text_fit.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {
namespace {

TEST_F(OnlineResultCard, AResignedRankedMatchShowsVerifiedDiceAndTheRatingChange) {
    BeginAndResign({});
    OnlineMatchController& session = *app->Match().Online();
    EXPECT_TRUE(session.FinalRandomVerified());
    EXPECT_EQ(TextOf("Result title"), L::T("result.defeat").Resolve());
    EXPECT_EQ(TextOf("Result reason"), session.ResultSummary());
    Node* audit = Named("Result RNG audit");
    ASSERT_NE(audit, nullptr);
    auto* observer = audit->GetComponent<ResultAuditObserver>();
    ASSERT_NE(observer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return observer->StateCode() == "verified"; }, 10));
    EXPECT_EQ(TextOf("Result RNG audit"), L::T("play.audit_verified").Resolve());
    // The backend's settlement, as its standings rate it: a first ranked loss between two new players
    // (Elo from 1000, K = 32) costs 16 points in season 1.
    const std::string rating = "Rating 984 (-16)\nSeason 1";
    ASSERT_TRUE(RunUntil([&] { return TextOf("Rating result") == rating; }, 10)) << TextOf("Rating result");
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/matches/" + matchId + "/result"), 1u);
    // A ranked match: the queue is offered again, the replay instead of the level.
    EXPECT_EQ(TextOf("Play again"), L::T("section.ranked_action").Resolve());
    EXPECT_EQ(TextOf("View result"), L::T("history.replay").Resolve());
    EXPECT_EQ(Named("Result duration"), nullptr);
    EXPECT_NE(Named("Result borne off"), nullptr);
}

// In the window the game opens (1280 by 720), in both languages, every statistics row keeps its
// caption and value on their line, clear of the dividers above and below it.
TEST_F(OnlineResultCard, TheStatisticsRowsKeepTheirTextClearOfTheirDividers) {
    BeginAndResign({});
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "en" : "ru");
        GameLocale::SetLanguage(language);
        for (int i = 0; i < 20; ++i) Frame();
        canvas.ForceLayout();
        Node* content = app->Panel().Content();
        ASSERT_NE(content, nullptr);
        ASSERT_NE(Named("Result borne off label"), nullptr);
        EXPECT_EQ(text_fit::Overflows(*content), std::vector<std::string>{});
        EXPECT_EQ(text_fit::TextOverLines(*content, 4), std::vector<std::string>{});
    }
    GameLocale::SetLanguage(UiLanguage::English);
}

TEST_F(OnlineResultCard, ViewResultAsksForThisMatchsReplay) {
    BeginAndResign({});
    GameScreenSet& screens = GameScreenSet::Of(*app);
    const std::size_t before = screens.Opened.size();
    ASSERT_TRUE(Tap("View result"));
    ASSERT_EQ(screens.Opened.size(), before + 1);
    EXPECT_EQ(screens.LastOpened(), "OpenReplay " + matchId);
}

TEST_F(OnlineResultCard, ATamperedFinalRevealShowsTheFailedAudit) {
    BeginAndResign([&] {
        std::string body;
        server.Exclusive([&] {
            auto reply = *store.Snapshot(matchId);
            reply.revealedSeed = std::string(64, 'c');
            body = ToJson(reply);
        });
        server.Script("GET", "/api/v1/matches/" + matchId + "/snapshot",
                      backend::ScriptedReply{.body = body, .times = -1});
    });
    OnlineMatchController& session = *app->Match().Online();
    EXPECT_FALSE(session.FinalRandomVerified());
    auto* observer = Named("Result RNG audit")->GetComponent<ResultAuditObserver>();
    ASSERT_NE(observer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return observer->StateCode() == "failed"; }, 10)) << observer->StateCode();
    EXPECT_EQ(TextOf("Result RNG audit"), L::T("play.audit_failed").Resolve());
    EXPECT_NE(TextOf("Result RNG audit"), L::T("play.audit_incomplete").Resolve());
}

}  // namespace
}  // namespace velmo::testing
