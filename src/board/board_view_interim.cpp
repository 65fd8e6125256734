// Stand-ins for members that the geometry, playback, input, framing and looks files define. Each is the
// smallest behaviour the scene needs to show the starting position; delete a stand-in here when its
// real member lands in its own file (the linker reports any member defined twice).
#include <cmath>

#include "board/board_die_visual.h"
#include "board/studio_lighting.h"
#include "board/board_view.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"

namespace velmo {

using platform::gfx::Material;
using platform::gfx::ShaderLibrary;

void BoardView::SetGameView(bool playing, bool useSideControls, float minimumControlHeight, float bottomPadding) {
    gameView = playing;
    sideControls = useSideControls;
    controlHeight = minimumControlHeight;
    controlPadding = bottomPadding;
    UpdateBackdropVisibility();
    if (!viewCamera) return;
    // The idle framing: looking down at 57.1 degrees from (0, 17, -11), the board's width filling the view.
    auto& node = viewCamera->GetNode();
    node.SetLocalPosition({0, 17, -11});
    node.SetLocalRotation(platform::gfx::LookRotation(Vec3{0, -17, 11}));
    viewCamera->Orthographic = true;
    viewCamera->OrthographicSize = std::max(14.8f / viewCamera->Aspect(), 9.45f * 0.84f) * 0.5f + 0.25f;
}

void BoardView::Reframe() {}

void BoardView::UpdateHomeBackdropVisibility() {}

bool BoardView::RequiresContinuousRendering() const { return false; }

// No overlay is attached yet: there is nothing to lay out again and no caption to show.
void BoardView::MarkOverlayDirty() {}

void BoardView::ShowAnchoredCaption(const UiText&, float, int, bool) {}

void BoardView::HideBoardCaption() {}

// The overlay and the home framing are not built yet: screens attach no overlay and a home panel leaves
// the framing as it is.
void BoardView::AttachOverlay(platform::ui2d::Node&, bool) {}

void BoardView::SetHomePanelView(bool) {}

}  // namespace velmo
