#pragma once
// The replay viewer's playback state over a list of verified frames: the frame shown, the turn
// starts, play and pause with their timing, the turn buttons and the timeline, and the board
// presentation that moves the board from one frame to the next. Pure: the screen hands the board
// the snapshots it answers and reads the panel's texts from it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "screens/history/meta_replay_frame.h"
#include "sessions/board_snapshot.h"

namespace velmo {

class ReplayCursor {
public:
    static constexpr double PlayDelay = 0.75;  // before the first step after play
    static constexpr double StepDelay = 0.85;  // between the starts of two steps

    // Starts over on `frames` at frame 0, paused, with a new presentation session.
    void Reset(std::vector<MetaReplayFramePtr> frames, std::string sessionId);

    // Shows frame `index` (clamped): the snapshot to hand to the board, carrying a presentation
    // that animates only a single step forward when `animate` is set. None without frames.
    BoardSnapshotPtr Show(int index, bool animate);

    // Play or pause; at the last frame play starts again from frame 0 (whose snapshot is answered).
    BoardSnapshotPtr Toggle(double now);
    // One frame of the playback routine: the next frame's snapshot when playing, the board is idle
    // and the time has come; playback stops on the last frame.
    BoardSnapshotPtr Tick(double now, bool boardAnimating);
    // The previous (-1) or next (+1) turn; stops playback; never animated.
    BoardSnapshotPtr SeekTurn(int direction);
    // The timeline's value picks a turn start; stops playback; never animated.
    BoardSnapshotPtr SeekTimeline(float value);

    int Index() const { return index; }
    int FrameCount() const { return static_cast<int>(frames.size()); }
    bool Playing() const { return playing; }
    const std::vector<int>& TurnStarts() const { return turns; }
    // The index within TurnStarts of the last turn start not after the current frame.
    int TimelineValue() const;
    float TimelineMaximum() const {
        return static_cast<float>(std::max<int>(1, static_cast<int>(turns.size()) - 1));
    }
    bool TimelineEnabled() const { return turns.size() >= 2; }
    bool CanPrevious() const { return index > 0; }
    bool CanNext() const { return index < FrameCount() - 1; }
    // "section.replay.turn" with the current and the last frame's turn.
    UiText Counter() const;
    UiText Caption() const;
    UiText PlayLabel() const;
    std::int64_t Revision() const { return revision; }

private:
    std::vector<MetaReplayFramePtr> frames;
    std::vector<int> turns;
    std::string session;
    std::int64_t revision = 0;
    int index = 0;
    bool playing = false;
    double nextAt = 0;
};

}  // namespace velmo
