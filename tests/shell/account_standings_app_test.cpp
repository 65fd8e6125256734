// One rating everywhere: after ranked games the local backend's account record (sign-in replies,
// GET "/me"), its standings and the match result report the same figures, and Home shows the
// rating the backend reports, not the one read at sign-in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/house_opponent.h"
#include "backend/ranked_standings.h"
#include "home/home_screen_layout.h"
#include "local_backend_app_fixture.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"
#include "rules/heuristic_bot.h"
#include "services/meta_records.h"

namespace velmo::testing {
namespace {

using AccountStandings = LocalBackendAppFixture;

// Sends one GET and runs the caller's wait until the reply has come. The separate done flag is
// needed because a failed request also ends, with an empty value. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value; callers test the optional themselves.
template <typename T>
std::optional<T> Get(VelmoApiClient& client, const std::string& path,
                     const std::function<bool(const std::function<bool()>&)>& until) {
    std::optional<T> reply;
    bool done = false;
    client.Send<T>("GET", path, std::nullopt, [&](std::optional<T> value, ApiErrorText) {
        reply = std::move(value);
        done = true;
    });
    EXPECT_TRUE(until([&] { return done; }));
    return reply;
}

TEST_F(AccountStandings, TheAccountRecordTheStandingsAndTheResultAgreeAndHomeShowsThem) {
    auto until = [this](const std::function<bool()>& done) { return FramesUntil(done); };
    app->Nav().ShowHomeScreen();
    // The account arrives through a request, so frames have to run before it can be read.
    ASSERT_TRUE(FramesUntil([&] { return app->Services().Api()->Account()->rating == 1000; }))
        << "a new player's record starts where the standings do";

    // Two ranked games, both played for the player by a bot against a second one.
    std::vector<std::string> matches;
    backend.Server().Exclusive([&] {
        auto& server = backend.Server();
        auto& store = backend.Store();
        const std::string rival =
            backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "Rival");
        // Must come before the matches are created: with a bot on both seats each match plays
        // itself out inside Create, which is why its status is already "finished" below.
        store.SetSeatPlayer(account, [](const GameStatePtr& state, Dice dice) {
            return HeuristicBot::ChooseTurn(state, dice, BotDifficulty::Beginner);
        });
        // The account takes the first seat in one match and the second in the other.
        matches.push_back(store.Create(account, rival, true));
        matches.push_back(store.Create(rival, account, true));
        for (const auto& id : matches) ASSERT_EQ(store.Status(id), "finished");
    });

    const auto record = Get<ApiAccount>(*app->Services().Api(), "/me", until);
    const auto ranking = Get<MetaRanking>(*app->Services().Api(), "/ranking/me", until);
    // Only the last match can agree with the record, since its ratingAfter includes both games.
    const auto result =
        Get<ApiJsonReply>(*app->Services().Api(), "/matches/" + matches.back() + "/result", until);
    ASSERT_TRUE(record && ranking && result);
    const auto settled = nlohmann::json::parse(result->json);
    EXPECT_EQ(record->rating, ranking->rating);
    EXPECT_EQ(record->rating, settled["ratingAfter"].template get<int>()) << "the result card's rating";
    EXPECT_NE(record->rating, 1000) << "two rated games move the rating";
    EXPECT_EQ(record->ratedGames, 2);
    // Calibration takes ten rated games, so two played leave 8.
    EXPECT_EQ(ranking->calibrationRemaining, 10 - record->ratedGames);
    // A sign-in reply carries the same record.
    SessionReply again;
    backend.Server().Exclusive([&] { again = backend.Server().Auth().IssueSession(account); });
    ASSERT_TRUE(again.account);
    EXPECT_EQ(again.account->rating, record->rating);
    EXPECT_EQ(again.account->ratedGames, 2);

    // Home, opened again, shows the backend's rating.
    app->Nav().ShowProfile();
    Frame();
    app->Nav().ShowHomeScreen();
    ASSERT_TRUE(FramesUntil([&] { return app->Services().Api()->Account()->rating == record->rating; }));
    Frame();
    bool shown = false;
    // A std::function, because the lambda calls itself to walk down the tree of nodes.
    std::function<void(platform::ui2d::Node&)> visit = [&](platform::ui2d::Node& node) {
        // The rating is searched for inside the text, which may hold other words, and a hit is
        // kept while the rest of the tree is visited.
        if (node.Name() == "Player status")
            if (auto* label = node.GetComponent<platform::ui2d::TextLabel>())
                shown = shown || label->Text().find(std::to_string(record->rating)) != std::string::npos;
        for (int i = 0; i < node.ChildCount(); ++i) visit(node.Child(i));
    };
    visit(canvas.Root());
    EXPECT_TRUE(shown) << "Home does not show the rating " << record->rating;
}

}  // namespace
}  // namespace velmo::testing
