// The ranked queue's sheet and routine, and the common entry into an online match. The conversation
// with the backend lives in ranked_queue_run.cpp.
#include "home/ranked_queue.h"

#include <algorithm>

#include "common/log.h"
#include "home/game_start.h"
#include "home/ranked_queue_run.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/home_state.h"
#include "shell/invite_operations.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/shell_services.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;
using Label = platform::ui2d::Handle<LocalizedTextLabel>;

RankedQueue::RankedQueue(ScreenContext context, InviteOperations& invites)
    : services(context.Services),
      homeState(context.Home),
      matchHost(context.Match),
      gamePanel(context.Panel),
      nav(context.Nav),
      invites(invites) {}

// Has to run before the sheet's computer action can be pressed, because that action goes through
// `start`, which is null until then.
void RankedQueue::Connect(GameStart& start) {
    this->start = &start;
}

// Builds a fresh sheet and points the handles at its parts, so the routine's hooks write to the
// newest one. It neither joins the queue nor touches `queueStarted`: shown again during a wait,
// the sheet continues from the time already spent.
void RankedQueue::ShowQueuePanel() {
    Node& content = gamePanel.OpenGamePanel(L::T("section.queue.title"), UiText{}, false, true);
    Node* open = gamePanel.Open();
    if (open) open->SetName("Ranked queue");
    // This handle is how UpdateQueuePanel and PanelClosing tell the queue's sheet from any other
    // dialog.
    queuePanel = platform::ui2d::Handle<Node>(open);
    const float W = gamePanel.GamePanelWidth();
    auto& clockLabel = gamePanel.GamePanelText(content, "Waiting time", L::Raw("0:00"), 0, 60, 36, true);
    queueClock = Label(&clockLabel);
    Node& meterNode = UiElements::Rect("Queue progress", content);
    auto& meter = meterNode.AddComponent<DotMeter>();
    meter.SetRaycastTarget(false);
    meter.SetSurfaceRole(UiRole::Wall);
    meter.Bind(UiRole::OnWall, 1);
    meter.SetProgress(1, 5);
    UiElements::Box(meterNode, 0, 72, W, 28);
    queueDots = platform::ui2d::Handle<DotMeter>(&meter);
    auto& state =
        gamePanel.GamePanelText(content, "Queue state", L::T("shell.connecting"), 110, 64, 16, false);
    queueFeedback = Label(&state);
    gamePanel.FinishGamePanel(174);
    // Cancelling only closes the sheet. PanelClosing then stops the queue and sends the
    // withdrawal, so this button needs no cancel code of its own.
    gamePanel.GamePanelAction(
        "Cancel queue", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, true, 0);
    UiControl& computer = gamePanel.GamePanelAction(
        "Computer while waiting", L::T("section.computer"),
        [this] {
            // Forgotten first, so that closing the sheet keeps the queue.
            queuePanel = {};
            gamePanel.CloseDialog();
            homeState.Offline().ChooseComputer();
            start->BuildOfflineSetup(UiText{});
        },
        false, 0);
    queueComputer = platform::ui2d::Handle<UiControl>(&computer);
    // Replaces the placeholder time and meter at once, and hides the computer action unless its
    // conditions already hold.
    UpdateQueuePanel();
}

// Called on each turn of the queue routine. 125 seconds after `queueStarted` the clock reads
// "2:05" and the meter shows 1 of 5.
void RankedQueue::UpdateQueuePanel() {
    Node* sheet = queuePanel.Get();
    // Does nothing once the handle was cleared or another dialog took the sheet's place.
    if (!sheet || sheet != gamePanel.Open()) return;
    // Without a clock the elapsed time comes out as zero.
    const double now = services.Clock() ? services.Clock()->RealtimeSinceStartup() : queueStarted;
    const int s = std::max(0, static_cast<int>(now - queueStarted));
    if (auto* label = queueClock.Get())
        L::Set(*label,
               L::Raw(std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60)));
    // The meter cycles and measures no progress towards a match: second 64 gives 5 dots, second 65
    // starts again at 1.
    if (auto* meter = queueDots.Get()) meter->SetProgress(s % 5 + 1, 5);
    // Offered after a full minute, and only once the backend has accepted the entry.
    if (auto* computer = queueComputer.Get()) computer->GetNode().SetActive(queueAdmitted && s >= 60);
}

// Ties one run of the routine to `generation`, captured by value, so a later queue makes this run
// stale. The hooks also capture `this`, so this object must outlive the routine.
platform::Routine RankedQueue::QueueForMatch(int generation) {
    RankedQueueHooks hooks{
        .IsCurrent = [this, generation] { return homeState.Queue().IsCurrent(generation); },
        .IsRunning = [this] { return homeState.Queue().Active(); },
        .Cancellations = [this] { return queueCancellations; },
        .ShowState =
            [this](UiText text) {
                // The handle gives null when the sheet is gone, and the text is then dropped.
                if (auto* label = queueFeedback.Get()) L::Set(*label, std::move(text));
            },
        .Admitted = [this] { queueAdmitted = true; },
        .Ended = [this] { homeState.Queue().Ended(); },
        .Withdraw = [this] { StartCancelQueueRequest(); },
        .Tick = [this] { UpdateQueuePanel(); },
        .Matched = [this](const std::string& id) { OpenOnlineMatch(id); },
    };
    return RunRankedQueue(services.Api().Get(), services.Clock(), std::move(hooks));
}

// An ordinary function, not a coroutine: the count rises during the call itself, before the
// request starts, so a join begun right afterwards already sees it and waits.
platform::Routine RankedQueue::CancelQueueRequest() {
    ++queueCancellations;
    return WithdrawFromQueue(services.Api().Get(), [this] { --queueCancellations; });
}

void RankedQueue::StartCancelQueueRequest() {
    if (!services.Api()) return;
    services.StartRoutine(CancelQueueRequest());
}

void RankedQueue::OpenOnlineMatch(const std::string& id) {
    // Ids come from the backend, invitations and history: only a canonical non-zero GUID opens.
    if (!platform::Guid::IsCanonicalNonZero(id)) {
        Log::Warning("An online match with an unusable id was not opened.");
        return;
    }
    auto* session = matchHost.Online().Get();
    auto* client = services.Api().Get();
    // Checked before anything changes, so a refusal here leaves the queue, the held invitation and
    // the sheet as they were.
    if (!session || !client || !client->Account()) return;
    // A match opened from anywhere else leaves the queue: the player cannot be in two games.
    if (homeState.Queue().Active()) {
        homeState.Queue().Stop();
        StartCancelQueueRequest();
    }
    // Nor wait for a friend: the invitation held would say "waiting" while nobody could join it.
    invites.WithdrawHeldInvite();
    // Cleared before closing, so PanelClosing doesn't take this for the player's cancel.
    queuePanel = {};
    gamePanel.CloseDialog();
    matchHost.Bind(session);
    session->Begin(*client, id);
    nav.ShowGame();
}

void RankedQueue::PanelClosing(Node* open) {
    // The test of `open` matters because a cleared handle also gives null, and two nulls would
    // compare equal.
    if (homeState.Queue().Active() && open && open == queuePanel.Get()) {
        homeState.Queue().Stop();
        StartCancelQueueRequest();
    }
}

}  // namespace velmo
