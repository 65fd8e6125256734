// The history and the replay screens of the app object against the test backend over loopback,
// drawn through SDL's offscreen driver (the 2D layer); the PNGs stay in the build tree. The replay
// is downloaded, verified and played by the app to its last frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/replay_routes.h"
#include "backend/season_routes.h"
#include "backend/standings_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/text_label.h"
#include "platform/window/desktop_window.h"
#include "rules/heuristic_bot.h"
#include "screens/history/history_screen.h"
#include "screens/history/meta_replay_frame.h"
#include "screens/history/replay_screen.h"
#include "screens/ranked/ladder_screen.h"
#include "screens/ranked/ranked_section_view.h"
#include "screens/ranked/season_screens.h"
#include "screens/screen_render_fixture.h"
#include "screens/settings/settings_screen.h"
#include "shell/backend_accounts.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_routes.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

class SectionScreensRender : public ScreenRenderFixture {
protected:
    void AddRoutes() override { RegisterSectionRoutes(server, store, book); }
    void Draw(const std::string& name) { DrawPicture("screens_" + name); }

    // A node of the current screen by name (shown ones only).
    Node* Named(const std::string& name) { return FindShown(&canvas.Root(), name); }
    // Whether a shown label of the current screen reads exactly text.
    bool Shows(const std::string& text) { return ShowsText(canvas.Root(), text); }
    RankedSectionView* FindView() { return LastComponentBelow<RankedSectionView>(canvas.Root()); }

    // The account the app signed in as (the last bearer that the backend saw).
    std::string AppAccount() { return LastBearerAccount(server); }

    backend::MatchStore store{server.SigningKey()};
    backend::SeasonBook book;
};

TEST_F(SectionScreensRender, HistoryListsTheMatchesAndItsReplayPlaysToTheLastFrame) {
    HistoryScreen& history = VelmoScreens::Of(*app).History();
    ReplayScreen& replay = VelmoScreens::Of(*app).Replay();
    history.ShowHistory();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/matches/history") >= 1; }));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(history.metaHistory.empty());
    Draw("history_empty");

    const std::string self = AppAccount();
    ASSERT_FALSE(self.empty());
    std::string last;
    server.Exclusive([&] {
        store.SetSeatPlayer(self, [](const GameStatePtr& state, Dice dice) {
            return HeuristicBot::ChooseTurn(state, dice, BotDifficulty::Beginner);
        });
        const auto house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "Marta");
        for (int i = 0; i < 3; ++i)
            last = i % 2 ? store.Create(house, self) : store.Create(self, house, i == 0);
    });
    history.ShowHistory();
    ASSERT_TRUE(RunUntil([&] { return history.metaHistory.size() == 3; }));
    EXPECT_EQ(history.metaHistory.front().id, last);
    Draw("history");

    replay.OpenReplay(last);
    ASSERT_TRUE(RunUntil([&] { return app->Frame().CurrentScreen() == ScreenId::Replay; }))
        << app->Frame().CurrentScreen();
    ASSERT_GT(replay.metaFrames.size(), 20u);
    EXPECT_EQ(replay.metaFrame, 0);
    Draw("replay_viewer");

    replay.SeekReplayTurn(+1);
    EXPECT_GT(replay.metaFrame, 0);
    // The last few turns are played through the app (the whole list is played in the cursor's tests).
    for (int i = 0; i < static_cast<int>(replay.replayTurns.size()) - 4; ++i) replay.SeekReplayTurn(+1);
    replay.ToggleReplay();  // plays from here
    EXPECT_TRUE(replay.replayPlaying);
    ASSERT_TRUE(RunUntil([&] { return !replay.replayPlaying; }, 120));
    EXPECT_EQ(replay.metaFrame, static_cast<int>(replay.metaFrames.size()) - 1);
    const auto& end = replay.metaFrames.back()->snapshot;
    EXPECT_TRUE(end.WhiteOff == 15 || end.BlackOff == 15);
    Draw("replay_viewer_end");

    // The account is cleared (sign-out, another account): the rows and the verified frames go with it.
    app->Events().AccountCleared();
    EXPECT_TRUE(history.metaHistory.empty());
    EXPECT_TRUE(replay.metaFrames.empty());

    // A broken log is refused with its own text; the viewer does not open.
    server.Exclusive([&] {
        MetaReplayEvent bad;
        bad.sequence = store.Sequence(last) + 2;  // a gap
        bad.kind = std::string("noted");
        bad.payload = MetaReplayPayload{};
        store.AppendRawEvent(last, bad);
    });
    replay.OpenReplay(last);
    ASSERT_TRUE(
        RunUntil([&] { return server.CountRequests("GET", "/api/v1/matches/" + last + "/replay") >= 2; }));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::ReplayLoading);
    Draw("replay_refused");
}

}  // namespace
}  // namespace velmo::testing
