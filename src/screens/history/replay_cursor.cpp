/*
 * Steps through a list of replay frames and turns the chosen one into a board snapshot to draw.
 * Reset takes the frames and notes where each turn begins; Toggle, Tick and the seeks then pick a
 * frame and go through Show, which moves the index and describes the change from the previous
 * frame. The caller supplies the clock, and a null snapshot means there is nothing new to draw.
 */
#include "screens/history/replay_cursor.h"

#include <algorithm>
#include <cmath>

#include "localisation/l.h"

namespace velmo {

void ReplayCursor::Reset(std::vector<MetaReplayFramePtr> replay, std::string sessionId) {
    frames = std::move(replay);
    session = std::move(sessionId);
    revision = 0;
    index = 0;
    playing = false;
    nextAt = 0;
    turns.clear();
    // Frames of turns 0, 1, 1, 2 give the starts 0, 1 and 3. They ascend, which the seeks and
    // TimelineValue rely on.
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (i == 0 || frames[i]->turn != frames[i - 1]->turn) turns.push_back(static_cast<int>(i));
}

BoardSnapshotPtr ReplayCursor::Show(int wanted, bool animate) {
    if (frames.empty()) return nullptr;
    const int previous = index;
    index = std::clamp(wanted, 0, FrameCount() - 1);
    const auto& before = *frames[static_cast<std::size_t>(previous)];
    const auto& after = *frames[static_cast<std::size_t>(index)];

    auto presentation = std::make_shared<BoardPresentation>();
    presentation->SessionId = session;
    presentation->Revision = ++revision;
    // Moves needs exactly one frame forward and a step to play. Going from 4 to 7, going back, or
    // reaching a pass frame resets the board instead.
    presentation->Kind = animate && index == previous + 1 && after.step ? BoardPresentationKind::Moves
                                                                        : BoardPresentationKind::Reset;
    presentation->BeforePoints = before.snapshot.Points;
    presentation->BeforeWhiteOff = before.snapshot.WhiteOff;
    presentation->BeforeBlackOff = before.snapshot.BlackOff;
    presentation->BeforeFirstDie = before.snapshot.FirstDie;
    presentation->BeforeSecondDie = before.snapshot.SecondDie;
    if (after.step) presentation->Steps = {*after.step};
    presentation->FirstDie = after.snapshot.FirstDie;
    presentation->SecondDie = after.snapshot.SecondDie;

    // The frame is shared and const, so the presentation goes onto a copy.
    auto snapshot = std::make_shared<BoardSnapshot>(after.snapshot);
    snapshot->Presentation = std::move(presentation);
    return snapshot;
}

BoardSnapshotPtr ReplayCursor::Toggle(double now) {
    BoardSnapshotPtr shown;
    if (playing) {
        playing = false;
    } else {
        // Play at the end starts over from the first frame; elsewhere the board already shows the
        // current one.
        if (!CanNext()) shown = Show(0, false);
        playing = true;
    }
    nextAt = now + PlayDelay;
    return shown;
}

BoardSnapshotPtr ReplayCursor::Tick(double now, bool boardAnimating) {
    if (!playing || boardAnimating || now < nextAt) return nullptr;
    if (!CanNext()) {
        // A replay of one frame: play shows it again and stops.
        playing = false;
        return nullptr;
    }
    auto shown = Show(index + 1, true);
    // Counted from now and not from the missed deadline, so a late tick does not cause a burst of
    // steps.
    nextAt = now + StepDelay;
    if (!CanNext()) playing = false;
    return shown;
}

BoardSnapshotPtr ReplayCursor::SeekTurn(int direction) {
    playing = false;
    int target = direction < 0 ? 0 : FrameCount() - 1;
    // With starts 0, 1, 3 and index 4, back goes to 3, the start of the current turn; from 3 it
    // goes to 1. Forward takes the nearest later start, or the last frame when there is none.
    if (direction < 0) {
        for (int start : turns)
            if (start < index) target = start;
    } else {
        for (auto it = turns.rbegin(); it != turns.rend(); ++it)
            if (*it > index) target = *it;
    }
    return Show(target, false);
}

BoardSnapshotPtr ReplayCursor::SeekTimeline(float value) {
    playing = false;
    if (turns.empty()) return nullptr;
    // The value is a place in `turns`, not a frame index: 2.9 becomes 2, and values outside the
    // list go to its nearest end.
    const int turn = std::clamp(static_cast<int>(std::trunc(value)), 0, static_cast<int>(turns.size()) - 1);
    return Show(turns[static_cast<std::size_t>(turn)], false);
}

int ReplayCursor::TimelineValue() const {
    int value = 0;
    for (std::size_t i = 0; i < turns.size(); ++i)
        if (turns[i] <= index) value = static_cast<int>(i);
    return value;
}

UiText ReplayCursor::Counter() const {
    if (frames.empty()) return L::T("section.replay.turn", 0, 0);
    return L::T("section.replay.turn", frames[static_cast<std::size_t>(index)]->turn, frames.back()->turn);
}

UiText ReplayCursor::Caption() const {
    if (frames.empty()) return UiText();
    return frames[static_cast<std::size_t>(index)]->detail;
}

UiText ReplayCursor::PlayLabel() const {
    return L::T(playing ? "section.replay.pause" : "section.replay.play");
}

}  // namespace velmo
