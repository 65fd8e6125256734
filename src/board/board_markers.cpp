/*
 * Reads the input markers out of one snapshot and the caller's flags, keeping nothing between
 * calls. Derive settles the bear-off target first and then walks the 24 points, while IsDieMuted
 * answers for one die.
 */
#include "board/board_markers.h"

#include <algorithm>

#include "sessions/board_snapshot.h"

namespace velmo {

BoardMarkerPlan BoardMarkerPlan::Derive(const BoardMarkerInputs& in) {
    BoardMarkerPlan plan;
    const BoardSnapshot* s = in.Latest;
    // A lesson that ends in bearing off shows the target even with hints off, but the snapshot
    // must still accept input and allow bearing off.
    if (!in.Animating && s && s->InputEnabled && s->CanBearOff &&
        (in.MoveHints || in.LessonDestination == -1)) {
        plan.TargetVisible = true;
        plan.TargetPlayer = s->CurrentPlayerIndex == 1 ? 1 : 0;
    }
    if (in.Animating) return plan;
    for (int p = 0; p < 24; ++p) {
        if (in.StackSizes[static_cast<std::size_t>(p)] <= 0) continue;
        const bool selected = s && s->SelectedPoint == p;
        const bool listed = s && s->InputEnabled && in.MoveHints &&
                            std::find(s->Sources.begin(), s->Sources.end(), p) != s->Sources.end();
        // A selected point or lesson source gets its ring even when input is disabled; only listed
        // sources need input and hints.
        if (!selected && !listed && in.LessonSource != p) continue;
        auto& ring = plan.Rings[static_cast<std::size_t>(p)];
        ring.Visible = true;
        ring.Selected = selected;
        ring.Keyline = in.HighContrast;
    }
    return plan;
}

bool IsDieMuted(const BoardSnapshot* latest, int index, bool presentationPlaying) noexcept {
    if (presentationPlaying || !latest) return false;
    if (latest->CurrentPlayerIndex < 0) return true;
    if (index < 0 || index >= static_cast<int>(latest->DieStates.size())) return false;
    return latest->DieStates[static_cast<std::size_t>(index)] == BoardDieState::Used;
}

}  // namespace velmo
