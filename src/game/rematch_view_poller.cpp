/*
 * Polls from a single routine that Initialize starts: one request at a time, then the reply goes
 * to the view, then a pause. The predicate is tested both before a request and after its reply,
 * because the view may have moved on during the wait.
 */
#include "game/rematch_view_poller.h"

#include <utility>

#include "services/api_call.h"
#include "services/api_uri.h"
#include "services/velmo_api_client.h"

namespace velmo {

void RematchViewPoller::Initialize(VelmoApiClient& client, std::string id, std::function<bool()> isCurrent,
                                   std::function<void(const std::optional<SocialRematchState>&)> changed) {
    api = platform::WeakHandleOf(client);
    source = std::move(id);
    current = std::move(isCurrent);
    display = std::move(changed);
    stopped = false;
    StartRoutine(Poll());
}

platform::Routine RematchViewPoller::Poll() {
    auto isCurrent = [this] { return !current || current(); };
    // Only a canonical id goes into the path; anything else is reported as a failed read, once.
    const auto segment = IdSegment(source);
    for (;;) {
        if (!isCurrent()) break;
        VelmoApiClient* client = api.Get();
        if (!client) break;
        // Fresh on each pass, so a call that brings no reply hands over none and not the previous
        // answer.
        std::optional<SocialRematchState> state;
        if (segment) {
            co_await AwaitCall(client->TryGetSocial<SocialRematchState>(
                "/matches/" + *segment + "/rematch",
                [&state](std::optional<SocialRematchState> reply) { state = std::move(reply); }, isCurrent));
        }
        if (!isCurrent()) break;
        if (display) display(state);
        if (!segment) break;
        // A failed read or a missing status becomes an empty string, which matches no final
        // status, so polling goes on.
        const std::string status = state ? state->status.value_or("") : std::string();
        if (status == "expired" || status == "declined" || status == "cancelled") break;
        co_await platform::WaitRealSeconds{PollSeconds};
    }
    stopped = true;
}

}  // namespace velmo
