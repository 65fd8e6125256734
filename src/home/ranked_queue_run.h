#pragma once
// The ranked queue's conversation with the backend, as routines resumed once per frame: join with
// the protocol version and the measured round trip, keep the entry alive with heartbeats, poll for
// a match, and withdraw. The queue's screen owns its state (the generation and flags on the app, the sheet)
// and hands these routines hooks onto it; the routines hold no state of the app's.

#include <functional>
#include <string>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"

namespace velmo {

class VelmoApiClient;
namespace platform {
class IClock;
}

struct RankedQueueTiming {
    double HeartbeatSeconds = 8;  // at most one heartbeat this often
    double PollSeconds = 1;       // between polls
};

// What the queue routine reads and changes of its owner. Every hook is required.
struct RankedQueueHooks {
    std::function<bool()> IsCurrent;        // the routine's generation is still the queue's
    std::function<bool()> IsRunning;        // the queue has not been stopped
    std::function<int()> Cancellations;     // withdrawals still in flight
    std::function<void(UiText)> ShowState;  // the sheet's state line (nothing when the sheet is gone)
    std::function<void()> Admitted;         // the backend accepted the entry
    std::function<void()> Ended;            // refused, lost or matched: the queue no longer runs
    std::function<void()> Withdraw;         // start a withdrawal (an entry accepted after a cancel)
    std::function<void()> Tick;             // refresh the sheet's clock and meter
    std::function<void(const std::string&)> Matched;  // open the match found
};

// The body of the join: {"protocolVersion":1,"measuredRttMs":n}, n at least 1.
std::string QueueJoinBody(int lastRoundTripMs);

// Joins, then heartbeats and polls until matched, lost or no longer current. An entry that the
// backend reports dropped ("expired" or "idle" while admitted) ends the queue with "api.request_failed".
platform::Routine RunRankedQueue(VelmoApiClient* api, const platform::IClock* clock, RankedQueueHooks hooks,
                                 RankedQueueTiming timing = {});

// DELETE "/queue"; `finished` runs exactly once, when the request is done or the routine is stopped.
// A failure is only logged.
platform::Routine WithdrawFromQueue(VelmoApiClient* api, std::function<void()> finished);

}  // namespace velmo
