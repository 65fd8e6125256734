#pragma once
// Whether an app's board shows the game screen's framing: the side-panel game view, the 984 x 660
// design board centred in the band left (or right) of a panel a third of the screen wide, and no
// home backdrop (the slanted wall and the sun) left in the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "board/board_view.h"
#include "platform/gfx/scene.h"

namespace velmo::testing {

inline ::testing::AssertionResult HasGameFraming(const BoardView& board, platform::gfx::Scene& scene, float width,
                                                 float height) {
    if (board.IsHomeShowcaseView()) return ::testing::AssertionFailure() << "the board is in the home showcase";
    const float k0 = height / 720;
    const float left = board.PanelOnLeft() ? height / 3 : 0;
    const float right = board.PanelOnLeft() ? width : width - height / 3;
    const float a = std::max(1.0f, right - left);
    const float k = std::min(k0, std::max(1.0f, a - 56 * k0) / 984);
    const float x = left + (a - 984 * k) / 2, y = (height - 660 * k) / 2;
    const auto framed = board.BoardScreenRect();
    const float off = std::max({std::abs(framed.X - x), std::abs(framed.Y - y), std::abs(framed.Width - 984 * k),
                                std::abs(framed.Height - 660 * k)});
    if (off > 0.5f) {
        std::ostringstream text;
        text << "the board is framed at (" << framed.X << ", " << framed.Y << ", " << framed.Width << ", "
             << framed.Height << "), the game view puts it at (" << x << ", " << y << ", " << 984 * k << ", "
             << 660 * k << ")";
        return ::testing::AssertionFailure() << text.str();
    }
    if (auto* backdrop = scene.Root().FindDescendant("Home slant and sun"); backdrop && backdrop->ActiveInHierarchy())
        return ::testing::AssertionFailure() << "the home backdrop is still shown";
    return ::testing::AssertionSuccess();
}

}  // namespace velmo::testing
