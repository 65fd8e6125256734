// From the result card of an online match to that match's replay: "View result" opens the replay of
// the match just played, which loads its events.
#include <gtest/gtest.h>

#include "app/velmo_screens.h"
#include "game_screen/online_game_fixture.h"
#include "screens/history/replay_screen.h"
#include "shell/screen_id.h"

namespace velmo::testing {
namespace {

TEST_F(OnlineResultCard, ViewResultOpensThisMatchsReplay) {
    BeginAndResign({});
    ASSERT_TRUE(Tap("View result"));
    EXPECT_NE(app->Frame().CurrentScreen(), ScreenId::History);
    // The replay of the match just played loads its events and shows the board.
    ASSERT_TRUE(RunUntil([&] { return app->Frame().CurrentScreen() == ScreenId::Replay; }, 20))
        << app->Frame().CurrentScreen();
    EXPECT_FALSE(VelmoScreens::Of(*app).Replay().metaFrames.empty());
}

}  // namespace
}  // namespace velmo::testing
