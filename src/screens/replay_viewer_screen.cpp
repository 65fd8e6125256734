// The "Replay" screen: a verified match played on the board, frame by frame, with play and pause,
// turn steps and the match's result in the side panel.
#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "screens/meta_replay_frame.h"
#include "screens/replay_cursor.h"
#include "shell/velmo_app.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"

namespace velmo {

namespace {

// Each call makes a new id, so two showings of the same match do not share a presentation session.
std::string NewReplaySession() {
    std::string hex;
    for (char c : platform::Guid::NewV4().ToString())
        if (c != '-') hex += c;
    return "replay-" + hex;
}

}  // namespace

// The help action (a support ticket about `matchId`) joins when the support screens do.
void VelmoApp::ShowReplayBoard([[maybe_unused]] const std::string& matchId, const MatchReply& final) {
    NewScreen("Replay");
    activeMatch = nullptr;
    metaBack = [this] { ShowHistory(); };
    metaNavigationScreen = "Replay";
    replayPresentationSession = NewReplaySession();
    replayPresentationRevision = 0;
    // A new cursor object is made for each showing, not reset in place: a playback loop left from
    // an earlier showing sees that the pointer differs and ends.
    replayCursor = std::make_shared<ReplayCursor>();
    replayCursor->Reset(metaFrames, replayPresentationSession);
    replayTurns = replayCursor->TurnStarts();
    metaFrame = 0;
    replayPlaying = false;

    const VelmoApiClient* client = api.Get();
    const std::string account = client && client->Account() ? client->Account()->id.value_or("") : "";
    // Seat 1 is given only when the signed-in account played black. Everyone else, including a
    // viewer with no account, watches from seat 0.
    const int seat = !account.empty() && final.blackId == account ? 1 : 0;
    if (BoardView* board = Board.Get()) {
        board->SetPerspective(seat, GamePreferences::HomeBottom());
        board->SetGameView(true, true, PrecisionButtonHeight(), 32);
    }
    // Any status but "finished" is shown as void. Otherwise the winner is compared with the
    // viewer's seat: winner 1 seen from seat 1 is a win, from seat 0 a loss.
    UiText result = L::T("history.game_void");
    if (final.status == "finished")
        result = L::T(final.winner == seat ? "history.you_win" : "history.opponent_wins");

    platform::ui2d::Node& panel = OpenGamePanel(L::T("history.replay"), result, false, false);
    metaReplayDetail = &GamePanelText(panel, "Replay detail", UiText(), 0, 94, 15, false);
    metaReplayCounter = &GamePanelText(panel, "Replay index", UiText(), 100, 40, 15, true);
    metaReplayBack = &GamePanelAction(
        "Previous turn", L::T("play.replay_previous"), [this] { SeekReplayTurn(-1); }, false, 0);
    metaReplayNext = &GamePanelAction(
        "Next turn", L::T("play.replay_next"), [this] { SeekReplayTurn(+1); }, false, 1);
    replayPlay = &GamePanelAction(
        "Replay play pause", L::T("play.replay_play"), [this] { ToggleReplay(); }, true, 2);
    GamePanelAction(
        "Replay history", L::T("history.back"), [this] { ShowHistory(); }, false, 3);
    FinishGamePanel(140);

    // Comes after the panel is built, because it also fills the counter and caption and sets the
    // step buttons. The first frame is placed without animation.
    SetReplayFrame(0, false);
    StartRoutine(ReplayPlayback(screenRoot));
}

void VelmoApp::SetReplayFrame(int index, bool animate) {
    if (!replayCursor) return;
    auto snapshot = replayCursor->Show(index, animate);
    // The index is read back from the cursor instead of trusting the argument, so the cursor has
    // the last word on which frame is current.
    metaFrame = replayCursor->Index();
    replayPresentationRevision = replayCursor->Revision();
    if (snapshot)
        if (BoardView* board = Board.Get()) board->SetSnapshot(snapshot);
    UpdateReplayControls();
}

// Copies the cursor's state to the app and the panel. Toggling, turn steps and playback rely on
// this for `metaFrame` and `replayPlaying`, which they do not set themselves. Labels and buttons
// that no longer exist are skipped.
void VelmoApp::UpdateReplayControls() {
    if (!replayCursor) return;
    metaFrame = replayCursor->Index();
    replayPlaying = replayCursor->Playing();
    if (auto* counter = metaReplayCounter.Get()) L::Set(*counter, replayCursor->Counter());
    if (auto* detail = metaReplayDetail.Get()) L::Set(*detail, replayCursor->Caption());
    if (auto* previous = metaReplayBack.Get()) previous->SetInputEnabled(replayCursor->CanPrevious());
    if (auto* next = metaReplayNext.Get()) next->SetInputEnabled(replayCursor->CanNext());
}

void VelmoApp::ToggleReplay() {
    if (!replayCursor) return;
    // The same clock feeds Toggle here and Tick in ReplayPlayback, so their times can be compared;
    // without a clock both get 0.
    const double now = platform.Clock ? platform.Clock->RealtimeSinceStartup() : 0;
    auto snapshot = replayCursor->Toggle(now);
    replayPresentationRevision = replayCursor->Revision();
    if (snapshot)
        if (BoardView* board = Board.Get()) board->SetSnapshot(snapshot);
    UpdateReplayControls();
}

void VelmoApp::SeekReplayTurn(int direction) {
    if (!replayCursor) return;
    // The cursor finds the turn to show; a null snapshot leaves the board as it is, but the
    // controls are still refreshed.
    auto snapshot = replayCursor->SeekTurn(direction);
    replayPresentationRevision = replayCursor->Revision();
    if (snapshot)
        if (BoardView* board = Board.Get()) board->SetSnapshot(snapshot);
    UpdateReplayControls();
}

platform::Routine VelmoApp::ReplayPlayback(Rect owner) {
    // Holding a shared pointer keeps this cursor alive across the waits and stops a later one from
    // getting the same address, which the comparison below depends on.
    const auto cursor = replayCursor;
    while (true) {
        co_await platform::NextFrame{};
        // Checked after each wait, before anything is touched: the loop ends once its screen is
        // gone or replaced, or another replay has taken over.
        if (!owner.Get() || screenRoot.Get() != owner.Get() || CurrentScreen != "Replay" ||
            replayCursor != cursor)
            co_return;
        const BoardView* board = Board.Get();
        const double now = platform.Clock ? platform.Clock->RealtimeSinceStartup() : 0;
        // Tick can stop playback without giving a snapshot, so the earlier state is kept to notice
        // that and refresh the controls. With no board, Tick is told that nothing is animating.
        const bool wasPlaying = cursor->Playing();
        if (auto snapshot = cursor->Tick(now, board && board->IsAnimating())) {
            replayPresentationRevision = cursor->Revision();
            if (BoardView* view = Board.Get()) view->SetSnapshot(snapshot);
            UpdateReplayControls();
        } else if (wasPlaying != cursor->Playing()) {
            UpdateReplayControls();
        }
    }
}

}  // namespace velmo
