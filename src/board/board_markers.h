#pragma once
// Which input markers show for a position: the ring under each selectable stack, its keyline in the
// HighContrast theme, the bear-off target and which dice are drawn muted. Derived afresh every time
// from the shown state, never updated piece by piece.

#include <array>
#include <span>

namespace velmo {

struct BoardSnapshot;

struct BoardMarkerInputs {
    const BoardSnapshot* Latest = nullptr;  // the newest accepted snapshot, if any
    bool Animating = false;                 // a presentation is playing
    bool MoveHints = true;
    int LessonSource = -1;             // core point, -1 none
    int LessonDestination = -2;        // core point, -1 bear off, -2 none
    bool HighContrast = false;         // the board theme draws keylines under rings
    std::array<int, 24> StackSizes{};  // checkers shown on each core point
};

struct BoardRingMark {
    bool Visible = false;
    bool Selected = false;  // drawn with the selected ring (and keyline) mesh
    bool Keyline = false;   // the keyline under the ring shows
};

struct BoardMarkerPlan {
    bool TargetVisible = false;
    int TargetPlayer = 0;  // tray the bear-off target sits on
    std::array<BoardRingMark, 24> Rings{};

    static BoardMarkerPlan Derive(const BoardMarkerInputs& inputs);
};

// Whether die `index` is drawn as played: never during a presentation; otherwise when a snapshot
// exists and it has no current player or marks the die Used. A die beyond the snapshot's states is
// not muted.
bool IsDieMuted(const BoardSnapshot* latest, int index, bool presentationPlaying) noexcept;

}  // namespace velmo
