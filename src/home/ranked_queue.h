#pragma once
// The ranked queue's sheet and routine, and the common entry into an online match. The
// conversation with the backend lives in ranked_queue_run.cpp. Whether the queue runs, and
// its generation, are the app's (a sign-in change ends it too).
#include <string>

#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "shell/screen_context.h"

namespace velmo {

class DotMeter;
class GameStart;
class InviteOperations;
class LocalizedTextLabel;
class Navigator;
class UiControl;
class ShellServices;
class HomeState;
class MatchHost;
class GamePanel;

namespace platform::ui2d {
class Node;
}

class RankedQueue {
public:
    RankedQueue(ScreenContext context, InviteOperations& invites);
    RankedQueue(const RankedQueue&) = delete;
    RankedQueue& operator=(const RankedQueue&) = delete;

    // The game's start, which the sheet's computer action opens (same family; set once by the
    // composition root).
    void Connect(GameStart& start);

    void ShowQueuePanel();
    platform::Routine QueueForMatch(int generation);
    void UpdateQueuePanel();
    platform::Routine CancelQueueRequest();
    void StartCancelQueueRequest();
    // Opens a match by id; refuses anything but a canonical non-zero GUID.
    void OpenOnlineMatch(const std::string& id);
    // The game panel closes: closing the queue's own sheet leaves the queue.
    void PanelClosing(platform::ui2d::Node* open);

    int queueCancellations = 0;
    platform::ui2d::Handle<platform::ui2d::Node> queuePanel;
    platform::ui2d::Handle<LocalizedTextLabel> queueClock;
    platform::ui2d::Handle<LocalizedTextLabel> queueFeedback;
    platform::ui2d::Handle<DotMeter> queueDots;
    platform::ui2d::Handle<UiControl> queueComputer;
    float queueStarted = 0;
    bool queueAdmitted = false;

private:
    ShellServices& services;
    HomeState& homeState;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
    InviteOperations& invites;
    GameStart* start = nullptr;
};

}  // namespace velmo
