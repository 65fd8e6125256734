/*
 * Joins the ranked queue, keeps the entry alive while polling for a match, and withdraws it, all
 * as coroutines. Reply callbacks write into the coroutine's locals, which are read once the
 * awaited call is over. Since the owner may cancel during any wait, IsCurrent is asked again after
 * it, and a stale run ends without reporting a result. Withdrawals and joins are ordered through
 * the owner's count, which WithdrawFromQueue settles by calling `finished`.
 */
#include "home/ranked_queue_run.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/log.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "services/velmo_api_client.h"

namespace velmo {

namespace {

// Runs `action` when it leaves scope: a stopped routine still settles its count.
struct Finally {
    std::function<void()> action;
    // Also runs when a suspended coroutine's frame is destroyed, which code placed after the last
    // co_await would miss.
    ~Finally() {
        if (action) action();
    }
};

bool EntryLost(const WireText& status) {
    return status == "expired" || status == "idle";
}

}  // namespace

// Zero or negative round trips are sent as 1; 42 is sent as 42.
std::string QueueJoinBody(int lastRoundTripMs) {
    return "{\"protocolVersion\":1,\"measuredRttMs\":" + std::to_string(std::max(1, lastRoundTripMs)) + "}";
}

platform::Routine RunRankedQueue(VelmoApiClient* api, const platform::IClock* clock, RankedQueueHooks hooks,
                                 RankedQueueTiming timing) {
    // 1. A new entry waits for the withdrawals of earlier ones, so the backend never sees the
    // delete of an old entry after the new join.
    while (hooks.Cancellations() > 0) {
        if (!hooks.IsCurrent()) co_return;
        co_await platform::NextFrame{};
    }
    // Needed besides the check in the loop, which is skipped when the count is zero at the start
    // or drops to zero during the last wait.
    if (!hooks.IsCurrent()) co_return;

    // 2. The join.
    bool accepted = false;
    {
        auto call =
            api->Send<QueueReply>("POST", "/queue", QueueJoinBody(api->LastRoundTripMs()),
                                  [&](std::optional<QueueReply> reply, ApiErrorText error) {
                                      // Recorded even for a stale run, because step 3 must know
                                      // whether an entry was left behind.
                                      accepted = reply.has_value();
                                      if (hooks.IsCurrent())
                                          hooks.ShowState(reply ? L::T("shell.queue_matching") : error);
                                  });
        co_await AwaitCall(std::move(call));
    }

    // 3. What the join's answer means now.
    if (!hooks.IsCurrent()) {
        // Cancelled while the join was in flight: an entry accepted meanwhile is removed too.
        if (accepted && !hooks.IsRunning()) hooks.Withdraw();
        // If a newer queue is running, nothing was withdrawn: the DELETE names no entry, so it
        // could remove the newer one.
        co_return;
    }
    if (!accepted) {
        // The callback has already shown the error, so only the queue's state is left to change.
        hooks.Ended();
        co_return;
    }
    hooks.Admitted();
    // The join counts as the first sign of life, so the first heartbeat is due a full interval
    // later.
    double lastHeartbeat = clock->RealtimeSinceStartup();

    // 4. Heartbeats and polls.
    while (true) {
        if (!hooks.IsCurrent()) co_return;
        hooks.Tick();
        // Checked once per turn, so the real gap is at least the interval. With 8 seconds and
        // turns of 1.2, the first heartbeat goes out at 8.4.
        if (clock->RealtimeSinceStartup() - lastHeartbeat >= timing.HeartbeatSeconds) {
            // Set before sending, so a slow or failed heartbeat is not repeated at once.
            lastHeartbeat = clock->RealtimeSinceStartup();
            auto call = api->Send<EmptyReply>("POST", "/queue/heartbeat", std::string("{}"),
                                              [&](std::optional<EmptyReply> reply, ApiErrorText error) {
                                                  // A failed heartbeat doesn't end the queue; the poll
                                                  // below decides whether the entry still exists.
                                                  if (!reply && hooks.IsCurrent()) hooks.ShowState(error);
                                              });
            co_await AwaitCall(std::move(call));
        }
        if (!hooks.IsCurrent()) co_return;

        std::optional<std::string> matchId;
        bool lost = false;
        {
            auto call = api->Send<QueueReply>(
                "GET", "/queue", std::nullopt, [&](std::optional<QueueReply> reply, ApiErrorText error) {
                    if (!hooks.IsCurrent()) return;
                    // A "matched" reply without an id falls through to the last branch and is
                    // polled again.
                    if (reply && reply->status == "matched" && reply->matchId) {
                        matchId = *reply->matchId;
                    } else if (reply && EntryLost(reply->status)) {
                        lost = true;
                    } else {
                        // A failed poll shows its error and polling goes on; the next good reply
                        // brings the matching text back.
                        hooks.ShowState(reply ? L::T("shell.queue_matching") : error);
                    }
                });
            co_await AwaitCall(std::move(call));
        }
        if (!hooks.IsCurrent()) co_return;
        if (lost) {
            // Never shown as progress for ever: the player starts again from the sheet.
            hooks.Ended();
            hooks.ShowState(L::T("api.request_failed"));
            co_return;
        }
        if (matchId) {
            // Ended comes first, so that opening the match finds no active queue and sends no
            // needless withdrawal.
            hooks.Ended();
            hooks.Matched(*matchId);
            co_return;
        }
        // The pause starts after the reply, so polls never overlap.
        co_await platform::WaitRealSeconds{timing.PollSeconds};
    }
}

platform::Routine WithdrawFromQueue(VelmoApiClient* api, std::function<void()> finished) {
    // Kept in the coroutine's frame, so the count falls on success, failure or a stop. Otherwise
    // the next join would wait for ever.
    Finally settle{std::move(finished)};
    auto call = api->Send<EmptyReply>("DELETE", "/queue", std::nullopt,
                                      [](std::optional<EmptyReply> reply, ApiErrorText) {
                                          if (!reply) Log::Warning("Queue cancel was not acknowledged.");
                                      });
    co_await AwaitCall(std::move(call));
}

}  // namespace velmo
