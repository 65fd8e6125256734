// The board view's hit testing against its real pick boxes: every point under its own stack for both
// viewers, a die before any point, the board's edge and the current player's tray. No GPU needed.

#include <gtest/gtest.h>

#include "board/board_view.h"
#include "board/board_view_fixture.h"
#include "platform/gfx/camera.h"

namespace velmo {
namespace {

using platform::gfx::Vec2;

class BoardViewInput : public BoardViewFixture {
protected:
    void SetUp() override {
        BoardViewFixture::SetUp();
        view->ViewCamera()->SetPixelSize(960, 540);
        view->SetGameView(true, false, 72, 32);
    }
    static Vec2 Flat(platform::gfx::Vec3 screen) { return {screen.x, screen.y}; }
};

TEST_F(BoardViewInput, EveryPointIsFoundUnderItsStackForBothViewers) {
    for (int viewer : {0, 1}) {
        view->SetPerspective(viewer, false);
        for (int p = 0; p < 24; ++p) {
            int die = -1;
            EXPECT_EQ(view->HitPoint(Flat(view->ScreenPoint(p)), die), p) << "viewer " << viewer;
            EXPECT_EQ(die, 0);
        }
    }
}

TEST_F(BoardViewInput, DiceWinOverPointsAndTheEdgesAreFound) {
    auto rolled = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    rolled->FirstDie = 4;
    rolled->SecondDie = 2;
    rolled->CurrentPlayerIndex = 0;
    view->SetSnapshot(rolled);
    int die = 0;
    EXPECT_EQ(view->HitPoint(Flat(view->DieScreenPoint(0)), die), -1);
    EXPECT_EQ(die, 4);
    EXPECT_EQ(view->HitPoint(Flat(view->DieScreenPoint(1)), die), -1);
    EXPECT_EQ(die, 2);

    EXPECT_TRUE(view->IsBeyondBoard({2, 270}));
    EXPECT_TRUE(view->IsBeyondBoard({957, 270}));
    EXPECT_FALSE(view->IsBeyondBoard({480, 270}));

    const Vec2 tray = Flat(view->BearOffScreenPoint(0));
    EXPECT_FALSE(view->IsOffTray(tray)) << "nothing selected";
    auto selected = std::make_shared<BoardSnapshot>(*rolled);
    selected->SelectedPoint = 0;
    view->SetSnapshot(selected);
    EXPECT_TRUE(view->IsOffTray(tray));
    EXPECT_FALSE(view->IsOffTray(Flat(view->BearOffScreenPoint(1))));
    EXPECT_FALSE(view->IsOverInterface(tray)) << "no interface layer";
}

}  // namespace
}  // namespace velmo
