#pragma once
// The replay of a match that is over: the "ReplayLoading" section downloads the match's log page by
// page, verifies it on the device and only then opens the "Replay" screen, which plays the verified
// match on the board frame by frame with play and pause, turn steps, the turn timeline and the
// match's result in the side panel's disc. It owns the frames and the playback state.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "services/api_records.h"
#include "services/meta_records.h"
#include "sessions/board_snapshot.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;
class SectionPage;

struct MetaReplayFrame;
class HistoryScreen;
class LocalizedTextLabel;
class ReplayCursor;
class ReplayPanelView;
class UiControl;
class UiSlider;

namespace platform::ui2d {
class Node;
}

class ReplayScreen {
public:
    using Label = platform::ui2d::Handle<LocalizedTextLabel>;
    using Rect = platform::ui2d::Handle<platform::ui2d::Node>;

    explicit ReplayScreen(ScreenContext context);
    ~ReplayScreen();

    // The history every back of the replay leads to (same family; set once when the screens are built).
    void SetHistory(HistoryScreen& value) { history = &value; }

    // The loading section of one match, then its replay when the log checks out.
    void OpenReplay(const std::string& matchId);
    platform::Routine LoadReplay(std::string matchId, SectionPage::Page page);
    // Re-plays the log into metaFrames; throws when the log does not check out.
    void BuildReplay(const std::optional<MatchReply>& final, const std::vector<MetaReplayEvent>& events);
    void ShowReplayBoard(const std::string& matchId, const MatchReply& final);
    void SetReplayFrame(int index, bool animate);
    platform::Routine ReplayPlayback(Rect owner);
    void ToggleReplay();
    void UpdateReplayControls();
    void SeekReplayTurn(int direction);
    // The timeline's handler: a turn start by the slider's value.
    void SeekReplayTimeline(float value);
    // Hands a frame's snapshot (when there is one) to the board and brings the panel up to date.
    void ShowReplaySnapshot(const BoardSnapshotPtr& snapshot);
    // Another account signed in, or none: the frames verified for the last one go.
    void AccountCleared() { metaFrames.clear(); }

    std::vector<std::shared_ptr<const MetaReplayFrame>> metaFrames;
    int metaFrame = 0;
    Label metaReplayCounter;
    Label metaReplayDetail;
    platform::ui2d::Handle<UiControl> metaReplayBack;
    platform::ui2d::Handle<UiControl> metaReplayNext;
    bool replayPlaying = false;
    float replayNextAt = 0;
    platform::ui2d::Handle<UiControl> replayPlay;
    platform::ui2d::Handle<UiSlider> replayTimeline;
    platform::ui2d::Handle<ReplayPanelView> replayView;
    std::vector<int> replayTurns;
    std::string replayPresentationSession;
    long replayPresentationRevision = 0;
    std::shared_ptr<ReplayCursor> replayCursor;  // the playback state behind the fields above

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
    HistoryScreen* history = nullptr;
};

}  // namespace velmo
