// The ranked queue's sheet and routine on the app object, and the common entry into an online
// match. The conversation with the backend lives in ranked_queue_run.cpp.
#include "common/log.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/ranked_queue_run.h"
#include "shell/velmo_app.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

void VelmoApp::ShowQueuePanel() {
    Node& content = OpenGamePanel(L::T("section.queue.title"), UiText{}, false, true);
    Node* open = dialog.Get();
    if (open) open->SetName("Ranked queue");
    queuePanel = Rect(open);
    const float W = GamePanelWidth();
    auto& clockLabel = GamePanelText(content, "Waiting time", L::Raw("0:00"), 0, 60, 36, true);
    queueClock = Label(&clockLabel);
    Node& meterNode = UiElements::Rect("Queue progress", content);
    auto& meter = meterNode.AddComponent<DotMeter>();
    meter.SetRaycastTarget(false);
    meter.SetSurfaceRole(UiRole::Wall);
    meter.Bind(UiRole::OnWall, 1);
    meter.SetProgress(1, 5);
    UiElements::Box(meterNode, 0, 72, W, 28);
    queueDots = platform::ui2d::Handle<DotMeter>(&meter);
    auto& state = GamePanelText(content, "Queue state", L::T("shell.connecting"), 110, 64, 16, false);
    queueFeedback = Label(&state);
    FinishGamePanel(174);
    GamePanelAction(
        "Cancel queue", L::T("common.cancel"), [this] { CloseDialog(); }, true, 0);
    UiControl& computer = GamePanelAction(
        "Computer while waiting", L::T("section.computer"),
        [this] {
            // Forgotten first, so that closing the sheet keeps the queue.
            queuePanel = {};
            CloseDialog();
            chosenHotseat = false;
            BuildOfflineSetup(UiText{});
        },
        false, 0);
    queueComputer = platform::ui2d::Handle<UiControl>(&computer);
    UpdateQueuePanel();
}

void VelmoApp::UpdateQueuePanel() {
    Node* sheet = queuePanel.Get();
    if (!sheet || sheet != dialog.Get()) return;
    const double now = platform.Clock ? platform.Clock->RealtimeSinceStartup() : queueStarted;
    const int s = std::max(0, static_cast<int>(now - queueStarted));
    if (auto* label = queueClock.Get())
        L::Set(*label,
               L::Raw(std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60)));
    if (auto* meter = queueDots.Get()) meter->SetProgress(s % 5 + 1, 5);
    if (auto* computer = queueComputer.Get()) computer->GetNode().SetActive(queueAdmitted && s >= 60);
}

platform::Routine VelmoApp::QueueForMatch(int generation) {
    RankedQueueHooks hooks{
        .IsCurrent = [this, generation] { return generation == queueGeneration; },
        .IsRunning = [this] { return queueActive; },
        .Cancellations = [this] { return queueCancellations; },
        .ShowState =
            [this](UiText text) {
                if (auto* label = queueFeedback.Get()) L::Set(*label, std::move(text));
            },
        .Admitted = [this] { queueAdmitted = true; },
        .Ended = [this] { queueActive = false; },
        .Withdraw = [this] { StartCancelQueueRequest(); },
        .Tick = [this] { UpdateQueuePanel(); },
        .Matched = [this](const std::string& id) { OpenOnlineMatch(id); },
    };
    return RunRankedQueue(api.Get(), platform.Clock, std::move(hooks));
}

platform::Routine VelmoApp::CancelQueueRequest() {
    ++queueCancellations;
    return WithdrawFromQueue(api.Get(), [this] { --queueCancellations; });
}

void VelmoApp::StartCancelQueueRequest() {
    if (!api) return;
    StartRoutine(CancelQueueRequest());
}

void VelmoApp::OpenOnlineMatch(const std::string& id) {
    // Ids come from the backend, invitations and history: only a canonical non-zero GUID opens.
    if (!platform::Guid::IsCanonicalNonZero(id)) {
        Log::Warning("An online match with an unusable id was not opened.");
        return;
    }
    auto* session = online.Get();
    auto* client = api.Get();
    if (!session || !client || !client->Account()) return;
    // A match opened from anywhere else leaves the queue: the player cannot be in two games.
    if (queueActive) {
        queueActive = false;
        ++queueGeneration;
        StartCancelQueueRequest();
    }
    // Nor wait for a friend: the invitation held would say "waiting" while nobody could join it.
    Nav().WithdrawHeldInvite();
    queuePanel = {};
    CloseDialog();
    activeMatch = session;
    session->Begin(*client, id);
    Nav().ShowGame();
}

}  // namespace velmo
