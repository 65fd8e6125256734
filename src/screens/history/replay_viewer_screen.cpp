// The "Replay" screen: a verified match played on the board, frame by frame, with play and pause,
// turn steps, the turn timeline and the match's result in the side panel's disc.
#include <algorithm>

#include "board/board_overlay.h"
#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "screens/history/history_screen.h"
#include "screens/history/meta_replay_frame.h"
#include "screens/history/replay_cursor.h"
#include "screens/history/replay_panel_view.h"
#include "screens/history/replay_screen.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_slider.h"

namespace velmo {

namespace {

// The hyphens in the GUID text are dropped, so the id is "replay-" followed by one unbroken run of
// characters.
std::string NewReplaySession() {
    std::string hex;
    for (char c : platform::Guid::NewV4().ToString())
        if (c != '-') hex += c;
    return "replay-" + hex;
}

}  // namespace

ReplayScreen::ReplayScreen(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav) {}

ReplayScreen::~ReplayScreen() = default;

// The frames must already be in metaFrames, because this method hands them to the cursor and loads
// nothing itself. matchId is needed just for the support ticket, while final decides the viewer's
// seat and the result text. The ticket's way back calls this method again, which starts over at
// frame 0 with a new session and a new cursor.
void ReplayScreen::ShowReplayBoard(const std::string& matchId, const MatchReply& final) {
    // 1. The screen; no match is active any more.
    screenFrame.NewScreen(ScreenId::Replay);
    matchHost.Clear();
    metaFrame = 0;
    replayPlaying = false;
    // 2. Back leads to the history.
    sectionPage.Back().SetMetaBack(ScreenId::Replay, [this] { history->ShowHistory(); });
    // 3-4. A new presentation session and the turn starts.
    replayPresentationSession = NewReplaySession();
    replayPresentationRevision = 0;
    // A new object is made instead of resetting the old one. A ReplayPlayback still running from
    // an earlier opening holds the old cursor, sees that replayCursor has changed and ends, so two
    // routines never drive one replay.
    replayCursor = std::make_shared<ReplayCursor>();
    replayCursor->Reset(metaFrames, replayPresentationSession);
    replayTurns = replayCursor->TurnStarts();

    // 5. The board, seen from the viewer's side, with the counts-only overlay.
    const VelmoApiClient* client = services.Api().Get();
    const std::string account = client && client->Account() ? client->Account()->id.value_or("") : "";
    // The account id is empty when there is no client, no account or no id. The emptiness test
    // keeps such a viewer from matching a seat whose own id is empty.
    const bool black = !account.empty() && final.blackId == account;
    const bool white = !account.empty() && final.whiteId == account;
    // A viewer who played neither seat has none: no "you win" for a stranger.
    const int seat = white ? 0 : black ? 1 : -1;
    platform::ui2d::Node* outer =
        screenFrame.CurrentScreenRoot() ? &screenFrame.CurrentScreenRoot()->Rect() : nullptr;
    if (BoardView* board = services.Board().Get()) {
        // A viewer without a seat gets perspective 0, the same as White. Seat -1 matters for the
        // result text alone.
        board->SetPerspective(black ? 1 : 0, GamePreferences::HomeBottom());
        board->SetPanelOnLeft(GamePreferences::PanelLeft());
        board->SetGameView(true, true, gamePanel.PrecisionButtonHeight(), 32);
        if (outer) board->AttachOverlay(*outer, true);
    }

    // 6. The result.
    UiText result = L::T("history.game_void");
    // A status other than "finished" keeps the void text. With seat 0, winner 0 gives "you win"
    // and winner 1 gives "opponent wins"; with seat -1 the second text is used whichever side won.
    if (final.status == "finished")
        result = L::T(seat >= 0 && final.winner == seat ? "history.you_win" : "history.opponent_wins");

    // 7. The panel.
    replayView = {};
    if (outer) {
        ReplayPanelView& view = ReplayPanelView::Build(
            *outer, result, [this] { history->ShowHistory(); },
            [this, matchId, final] {
                // The callback owns copies of matchId and final, since the caller's references may
                // be gone by the time the button is pressed. The inner callback copies them once
                // more for the return from the ticket.
                nav.NewSupportTicket(
                    "match", matchId, "", [this, matchId, final] { ShowReplayBoard(matchId, final); }, "");
            },
            [this] { SeekReplayTurn(-1); }, [this] { SeekReplayTurn(+1); }, [this] { ToggleReplay(); },
            [this](float value) { SeekReplayTimeline(value); }, services.Device());
        replayView = platform::ui2d::Handle<ReplayPanelView>(&view);
        metaReplayCounter = view.Counter;
        metaReplayDetail = view.Detail;
        metaReplayBack = view.Previous;
        metaReplayNext = view.Next;
        replayPlay = view.Play;
        replayTimeline = view.Timeline;
    }

    // 8. The timeline: one whole step per turn start.
    if (UiSlider* timeline = replayTimeline.Get()) {
        timeline->SetWholeNumbers(true);
        // The range has to be in place before step 9 writes the first value into the slider.
        timeline->SetRange(0, replayCursor->TimelineMaximum());
    }

    // 9. Frame 0, and the playback routine.
    SetReplayFrame(0, false);
    // The routine starts after the cursor, the panel and frame 0 are ready. It is given the
    // present screen root and stops by itself once that root is replaced.
    services.StartRoutine(ReplayPlayback(screenFrame.ScreenRoot()));
}

// Jumps straight to a frame index. Without a snapshot the board keeps its picture, but the
// revision and the controls are still brought up to date.
void ReplayScreen::SetReplayFrame(int index, bool animate) {
    if (!replayCursor) return;
    auto snapshot = replayCursor->Show(index, animate);
    // Read after Show, so that the stored revision is the one the cursor has once it has moved.
    replayPresentationRevision = replayCursor->Revision();
    if (snapshot)
        if (BoardView* board = services.Board().Get()) board->SetSnapshot(snapshot);
    UpdateReplayControls();
}

// Copies the cursor's state to the screen after each change. metaFrame and replayPlaying are only
// mirrors and are overwritten here, so a change of position or playback must go through the
// cursor. Each handle is tested on its own, because a control may be gone.
void ReplayScreen::UpdateReplayControls() {
    if (!replayCursor) return;
    metaFrame = replayCursor->Index();
    replayPlaying = replayCursor->Playing();
    if (UiSlider* timeline = replayTimeline.Get()) {
        timeline->SetValue(static_cast<float>(replayCursor->TimelineValue()), false);
        timeline->SetInteractable(replayCursor->TimelineEnabled());
    }
    if (auto* counter = metaReplayCounter.Get()) L::Set(*counter, replayCursor->Counter());
    if (auto* detail = metaReplayDetail.Get()) L::Set(*detail, replayCursor->Caption());
    if (auto* play = replayPlay.Get())
        if (auto* capsule = dynamic_cast<PrimaryCapsule*>(play))
            if (auto* label = capsule->Label()) L::Set(*label, replayCursor->PlayLabel());
    if (auto* previous = metaReplayBack.Get()) previous->SetInteractable(replayCursor->CanPrevious());
    if (auto* next = metaReplayNext.Get()) next->SetInteractable(replayCursor->CanNext());
}

void ReplayScreen::ToggleReplay() {
    if (!replayCursor) return;
    const double now = services.Clock() ? services.Clock()->RealtimeSinceStartup() : 0;
    // One reading of the clock serves both the cursor and replayNextAt. The playback routine takes
    // its timing from Tick and does not read replayNextAt.
    ShowReplaySnapshot(replayCursor->Toggle(now));
    replayNextAt = static_cast<float>(now + ReplayCursor::PlayDelay);
}

void ReplayScreen::SeekReplayTurn(int direction) {
    if (!replayCursor) return;
    ShowReplaySnapshot(replayCursor->SeekTurn(direction));
}

void ReplayScreen::SeekReplayTimeline(float value) {
    if (!replayCursor) return;
    ShowReplaySnapshot(replayCursor->SeekTimeline(value));
}

// The common last step of play and pause, both kinds of seeking and playback. The cursor has
// already moved when this runs, so only the board, the revision and the controls have to follow.
void ReplayScreen::ShowReplaySnapshot(const BoardSnapshotPtr& snapshot) {
    replayPresentationRevision = replayCursor ? replayCursor->Revision() : replayPresentationRevision;
    if (snapshot)
        if (BoardView* board = services.Board().Get()) board->SetSnapshot(snapshot);
    UpdateReplayControls();
}

platform::Routine ReplayScreen::ReplayPlayback(Rect owner) {
    // The routine keeps its own shared pointer, so the cursor stays alive for the comparison below
    // even after the screen has moved on to another one.
    const auto cursor = replayCursor;
    while (true) {
        co_await platform::NextFrame{};
        // Checked after each wait and before anything is touched, because the screen may have
        // changed in between. Reopening the replay keeps the same screen id, so the root and the
        // cursor are compared as well.
        if (!owner.Get() || screenFrame.ScreenRoot().Get() != owner.Get() ||
            screenFrame.CurrentScreen() != ScreenId::Replay || replayCursor != cursor)
            co_return;
        // The board is looked up again each frame instead of being kept across the wait. A missing
        // board counts as not animating.
        const BoardView* board = services.Board().Get();
        const double now = services.Clock() ? services.Clock()->RealtimeSinceStartup() : 0;
        // Remembered before Tick, which can change the playing state without returning a snapshot.
        // In that case the branch below still refreshes the play button, while a returned snapshot
        // refreshes the controls through ShowReplaySnapshot.
        const bool wasPlaying = cursor->Playing();
        if (auto snapshot = cursor->Tick(now, board && board->IsAnimating())) {
            replayNextAt = static_cast<float>(now + ReplayCursor::StepDelay);
            ShowReplaySnapshot(snapshot);
        } else if (wasPlaying != cursor->Playing()) {
            UpdateReplayControls();
        }
    }
}

}  // namespace velmo
