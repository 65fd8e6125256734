#pragma once
// The screen layout of the fake board's picking: display point d has a pick box 18 px wide and 80 px
// tall around (200 + 20 d, 200); a die showing 4 lies at (700, 300) behind point 3's box; White's tray
// is at (760, 120), Black's at (760, 420). The fake body spans x 186..774 and y 72..468 pixels.

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <vector>

#include "board/board_stage.h"

namespace velmo::testing {

inline glm::vec2 PointAt(int display) {
    return {200.0f + 20.0f * static_cast<float>(display), 200.0f};
}
inline const glm::vec2 DieSpot{700, 300};
inline const glm::vec2 WhiteTraySpot{760, 120};
inline const glm::vec2 BlackTraySpot{760, 420};
inline const glm::vec2 EmptyBoard{480, 400};
inline const glm::vec2 BeyondBoard{40, 270};

inline std::vector<board::BoardHit> ScriptedHits(glm::vec2 screen) {
    std::vector<board::BoardHit> hits;
    auto near = [&](glm::vec2 centre) { return glm::distance(centre, screen) <= 9.0f; };
    for (int d = 0; d < 24; ++d)
        if (std::abs(PointAt(d).x - screen.x) <= 9.0f && std::abs(PointAt(d).y - screen.y) <= 40.0f)
            hits.push_back({board::BoardHitKind::Point, d, 5});
    if (near(DieSpot)) {
        hits.push_back({board::BoardHitKind::Point, 3, 5});  // nearer than the die
        hits.push_back({board::BoardHitKind::Die, 4, 10});
    }
    if (near(WhiteTraySpot)) hits.push_back({board::BoardHitKind::Tray, 0, 7});
    if (near(BlackTraySpot)) hits.push_back({board::BoardHitKind::Tray, 1, 7});
    return hits;
}

}  // namespace velmo::testing
