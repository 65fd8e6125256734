#pragma once
// One frame of a verified replay: the board after a checker step, a pass or the start.

#include <memory>
#include <optional>

#include "localisation/ui_text.h"
#include "sessions/board_snapshot.h"

namespace velmo {

struct MetaReplayFrame {
    BoardSnapshot snapshot{};  // points, borne-off counts and dice after this frame; input disabled
    UiText detail{};           // the caption
    int turn = 0;              // 0 for the start frame, else the turn the frame belongs to (from 1)
    std::optional<BoardMoveStep> step{};  // the step that leads here; none for the start and passes
};

using MetaReplayFramePtr = std::shared_ptr<const MetaReplayFrame>;

}  // namespace velmo
