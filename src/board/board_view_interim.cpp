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

void BoardView::SetSnapshot(const BoardSnapshotPtr& value) {
    if (!value || !RigExists()) return;
    latestSnapshot = value;
    scheduledSnapshot = value;
    PlacePosition(*value);
    PlaceDice(value->FirstDie, value->SecondDie);
    snapshot = value;
    RefreshMarkers();
}

void BoardView::PlaceDice(int first, int second) {
    // Dice outside 1..6 are not shown; a double shows four dice.
    auto valid = [](int v) { return v >= 1 && v <= 6 ? v : 0; };
    first = valid(first);
    second = valid(second);
    const bool doubles = first > 0 && first == second;
    const int faces[4] = {first, second, doubles ? first : 0, doubles ? first : 0};
    const int count = doubles ? 4 : 2;
    for (int i = 0; i < 4; ++i) {
        if (!dieVisuals[i]) continue;
        dieVisuals[i]->Place(faces[i], DiceRest(i, count), i % 2 == 0 ? 8.0f : -11.0f);
    }
    visibleFirstDie = first;
    visibleSecondDie = second;
    BindAnimationMaterials();
}

void BoardView::CancelPresentation(bool applyLatest) {
    isAnimating = false;
    openingColors = false;
    playbackPhase = BoardPlaybackPhase::None;
    presentedPlayer = -1;
    if (applyLatest && latestSnapshot && RigExists()) {
        PlacePosition(*latestSnapshot);
        PlaceDice(latestSnapshot->FirstDie, latestSnapshot->SecondDie);
    }
    BindAnimationMaterials();
    RefreshVisualSnapshot();
}

void BoardView::RefreshVisualSnapshot() {
    if (latestSnapshot) snapshot = latestSnapshot;
}

void BoardView::Reframe() {}

void BoardView::UpdateHomeBackdropVisibility() {}

void BoardView::ForgetCheckerTap() { lastCheckerTap = -1; }

bool BoardView::IsDragging() const { return draggedChecker != nullptr; }

void BoardView::Update() {}

void BoardView::OnPause() {}

bool BoardView::RequiresContinuousRendering() const { return false; }

}  // namespace velmo
