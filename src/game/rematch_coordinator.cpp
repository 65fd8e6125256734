/*
 * Sends rematch offers, answers and cancellations for the signed-in account and follows one
 * tracked offer until it is settled or expires. Offer, Answer and Cancel go through Begin, which
 * refuses or starts Command; Watch meanwhile asks about the pending offer or, with none, about
 * incoming invitations. Offer states from both routines end in Consume, which raises Changed and
 * Accepted. A new command or an account change raises the shared generation, so replies to older
 * requests are dropped. Initialize has to come first, as it supplies the client and starts Watch.
 */
#include "game/rematch_coordinator.h"

#include <memory>
#include <utility>

#include "common/iso8601.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "services/api_call.h"
#include "services/api_uri.h"
#include "services/velmo_api_client.h"

namespace velmo {

namespace {

// Clears the busy flag when a command routine ends in any way, unless a newer command (or an
// account change) has taken over meanwhile.
struct InFlightGuard {
    // Held weakly because the routine can be torn down after its coordinator; release works on a
    // plain this and must not run then.
    platform::WeakHandle<RematchCoordinator> owner;
    std::function<void()> release;
    ~InFlightGuard() {
        if (owner && release) release();
    }
};

}  // namespace

RematchCoordinator::RematchCoordinator(IPreferenceStore& preferences, const platform::IClock& clock)
    : preferences(preferences), clock(clock) {}

void RematchCoordinator::Initialize(VelmoApiClient& client, std::function<bool()> canPresentIncoming) {
    api = platform::WeakHandleOf(client);
    mayPresentIncoming = std::move(canPresentIncoming);
    // A repeated call replaces the client and the screen test but must not start a second Watch
    // loop, which would double the polling.
    if (!watching) {
        watching = true;
        StartRoutine(Watch());
    }
}

std::string RematchCoordinator::KeyFor(const std::string& baseUrl, const std::string& accountId) {
    return "social.rematch." + baseUrl + "." + accountId;
}

// An empty key means no client or nobody signed in; Track and Forget then leave the store alone.
std::string RematchCoordinator::Key() const {
    const VelmoApiClient* client = api.Get();
    const auto id = SignedIn();
    if (!client || !id) return {};
    return KeyFor(client->BaseUrl(), *id);
}

std::optional<std::string> RematchCoordinator::SignedIn() const {
    const VelmoApiClient* client = api.Get();
    if (!client || !client->Account() || !client->Account()->id || client->Account()->id->empty())
        return std::nullopt;
    return client->Account()->id;
}

std::int64_t RematchCoordinator::UtcNow() const {
    return clock.UtcNowUnixMs();
}

// Returns at once when the account is unchanged. Otherwise the old account's state is dropped and
// a stored offer that still holds is loaded for the new one. inFlight is cleared here because
// raising generation stops the guard of a running command from doing so.
void RematchCoordinator::BindOwner() {
    const auto id = SignedIn();
    if (id == owner) return;
    owner = id;
    pending.reset();
    ++generation;
    inFlight = false;
    seenIncoming.clear();
    nextIncoming = 0;
    if (!owner) return;
    const std::string key = Key();
    const std::string source = preferences.GetString(key);
    const auto guid = platform::Guid::TryParse(source);
    const auto until = Iso8601::TryParseUnixMs(preferences.GetString(key + ".until"));
    const std::int64_t now = UtcNow();
    if (guid && !guid->IsZero() && until && *until > now) {
        pending = guid->ToString();
        // No stored offer outlives the time an offer made now would be tracked: a damaged or
        // far-future expiry would keep it busy for ever.
        localExpiry = *until - now > TrackMilliseconds ? now + TrackMilliseconds : *until;
    } else {
        Forget();
    }
}

// Begin calls this before the request goes out, so the offer is still followed after a restart or
// a lost reply.
void RematchCoordinator::Track(const std::string& source) {
    pending = source;
    localExpiry = UtcNow() + TrackMilliseconds;
    const std::string key = Key();
    if (key.empty()) return;
    preferences.SetString(key, source);
    preferences.SetString(key + ".until", Iso8601::FormatRoundTrip(localExpiry));
    preferences.Save();
}

void RematchCoordinator::Forget() {
    pending.reset();
    const std::string key = Key();
    if (key.empty()) return;
    if (preferences.HasKey(key) || preferences.HasKey(key + ".until")) {
        preferences.DeleteKey(key);
        preferences.DeleteKey(key + ".until");
        preferences.Save();
    }
}

void RematchCoordinator::Offer(const std::string& source, Completion completed) {
    SocialRematchRequest request;
    request.commandId = platform::Guid::NewV4().ToString();
    Begin(source, "POST", "/rematch", ToJson(request), true, std::move(completed));
}

void RematchCoordinator::Answer(const std::string& source, bool accept, Completion completed) {
    // accept doubles as the track argument: an accepted rematch is followed until the new match's
    // id arrives, a declined one is not.
    Begin(source, "POST", "/rematch/answer", accept ? "{\"accept\":true}" : "{\"accept\":false}", accept,
          std::move(completed));
}

void RematchCoordinator::Cancel(const std::string& source, Completion completed) {
    Begin(source, "DELETE", "/rematch", std::nullopt, false, std::move(completed));
}

void RematchCoordinator::Begin(const std::string& source, const char* method, const char* suffix,
                               std::optional<std::string> json, bool track, Completion completed) {
    BindOwner();
    const auto segment = IdSegment(source);
    // One command at a time and one tracked offer. With A pending, an offer for B is refused,
    // another for A can go out, and declining B is let through because it tracks nothing.
    const bool refused = !owner || !api || !segment || inFlight || (track && pending && *pending != source);
    if (refused) {
        if (completed) completed(std::nullopt, L::T("social.rematch_busy"));
        return;
    }
    // Makes a Watch request already under way stale, so its older answer cannot end the offer just
    // tracked.
    ++generation;
    if (track) Track(source);
    StartRoutine(Command(method, "/matches/" + *segment + suffix, std::move(json), std::move(completed)));
}

platform::Routine RematchCoordinator::Command(std::string method, std::string path,
                                              std::optional<std::string> json, Completion completed) {
    inFlight = true;
    const std::optional<std::string> account = owner;
    const int started = generation;
    InFlightGuard guard{platform::WeakHandleOf(*this), [this, started] {
                            if (generation == started) inFlight = false;
                        }};
    auto current = [this, account, started] { return generation == started && SignedIn() == account; };
    VelmoApiClient* client = api.Get();
    if (!client) co_return;
    std::optional<SocialRematchState> state;
    UiText error;
    bool answered = false;
    co_await AwaitCall(client->Send<SocialRematchState>(
        std::move(method), std::move(path), std::move(json),
        [&](std::optional<SocialRematchState> reply, ApiErrorText failure) {
            answered = true;
            state = std::move(reply);
            error = std::move(failure);
        },
        true, current));
    // A stale or missing answer ends the routine without a call to completed.
    if (!answered || !current()) co_return;
    // Free before reporting, so that the caller's refresh already sees the buttons usable.
    inFlight = false;
    // The caller gets its result before Changed or Accepted is raised. A failure without a state
    // leaves pending in place, and Watch keeps asking.
    if (completed) completed(state, error);
    if (state) Consume(*state);
}

void RematchCoordinator::Consume(const SocialRematchState& state) {
    Changed(state);
    // Changed goes out for a state of any match; from here on just the tracked one counts.
    if (!pending || state.sourceMatchId != pending) return;
    const std::string status = state.status.value_or("");
    if (status == "accepted" && state.matchId && platform::Guid::IsCanonicalNonZero(*state.matchId)) {
        const std::string match = *state.matchId;
        // Forgotten before the announcement, so a handler of Accepted sees no pending offer and
        // can start a new one without it being erased.
        Forget();
        Accepted(match);
    } else if (status == "declined" || status == "cancelled" || status == "expired" || status == "none") {
        Forget();
    }
    // "offered", or "accepted" without a usable new match: keep watching.
}

platform::Routine RematchCoordinator::Watch() {
    for (;;) {
        BindOwner();
        VelmoApiClient* client = api.Get();
        if (client && !inFlight) {
            if (pending) {
                if (UtcNow() > localExpiry) {
                    Forget();
                    // One frame later the loop can look for incoming invitations instead of
                    // waiting out WatchSeconds.
                    co_await platform::NextFrame{};
                    continue;
                }
                const std::string source = *pending;
                const auto account = owner;
                const int started = generation;
                // pending is tested as well, since Forget clears it without raising generation.
                auto current = [this, source, account, started] {
                    return generation == started && SignedIn() == account && pending == source;
                };
                std::optional<SocialRematchState> state;
                if (const auto segment = IdSegment(source)) {
                    co_await AwaitCall(client->TryGetSocial<SocialRematchState>(
                        "/matches/" + *segment + "/rematch",
                        [&state](std::optional<SocialRematchState> reply) { state = std::move(reply); },
                        current));
                }
                if (state && current()) Consume(*state);
            } else if (client->IsLinked() && mayPresentIncoming && mayPresentIncoming() &&
                       clock.RealtimeSinceStartup() >= nextIncoming) {
                // Moved on before the request, so a slow or failed one is spaced like the rest.
                nextIncoming = clock.RealtimeSinceStartup() + IncomingSeconds;
                const auto account = owner;
                const int started = generation;
                auto current = [this, account, started] {
                    return generation == started && SignedIn() == account && mayPresentIncoming &&
                           mayPresentIncoming();
                };
                std::optional<IncomingPacket> packet;
                co_await AwaitCall(client->TryGetSocial<IncomingPacket>(
                    "/me/rematch",
                    [&packet](std::optional<IncomingPacket> reply) { packet = std::move(reply); }, current));
                // insert comes last in the chain: an invitation counts as seen once the other
                // tests have passed, so one that arrives while the screen does not allow it can
                // still be shown after a later poll. When the same match turns up again, second is
                // false and nothing is raised; BindOwner empties the set for a new account.
                if (packet && current() && packet->invitation && packet->invitation->status == "offered" &&
                    packet->invitation->sourceMatchId &&
                    platform::Guid::IsCanonicalNonZero(*packet->invitation->sourceMatchId) &&
                    seenIncoming.insert(*packet->invitation->sourceMatchId).second) {
                    Incoming(*packet->invitation);
                }
            }
        }
        co_await platform::WaitRealSeconds{WatchSeconds};
    }
}

}  // namespace velmo
