#pragma once
// RematchCoordinator: the app object's component for rematch invitations. It sends the offer,
// answer and cancel commands; remembers the player's own open invitation (after an offer or an
// acceptance) for five minutes of local time, per backend and account, in the preference store so
// that it survives a restart; watches that invitation and raises Accepted as soon as the new match
// exists; and, while nothing is tracked and the caller allows it, asks every five seconds for an
// invitation from another player, raising Incoming once per source match and account.
// Main thread only; the watch routine runs once per frame for the component's life.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "services/rematch_records.h"

namespace velmo {

namespace platform {
class IClock;
}
class IPreferenceStore;
class VelmoApiClient;

class RematchCoordinator final : public platform::Component {
public:
    // completed(state, none) on success, completed(none, text) on failure or refusal.
    using Completion = std::function<void(std::optional<SocialRematchState> state, UiText error)>;

    // GET "/me/rematch": the invitation addressed to the player, or none.
    struct IncomingPacket {
        std::optional<SocialRematchState> invitation{};
        VELMO_WIRE_FIELDS(invitation)
    };

    static constexpr std::int64_t TrackMilliseconds = 5 * 60 * 1000;
    static constexpr double WatchSeconds = 1.5;
    static constexpr double IncomingSeconds = 5;

    RematchCoordinator(IPreferenceStore& preferences, const platform::IClock& clock);

    // Stores both and starts watching. canPresentIncoming: whether an incoming invitation may be
    // presented now.
    void Initialize(VelmoApiClient& client, std::function<bool()> canPresentIncoming);

    void Offer(const std::string& source, Completion completed);
    void Answer(const std::string& source, bool accept, Completion completed);
    void Cancel(const std::string& source, Completion completed);

    // A command is in flight.
    bool IsBusy() const { return inFlight; }
    // The source match of the tracked own invitation, or none.
    const std::optional<std::string>& PendingSource() const { return pending; }
    // The stored key of the signed-in account's tracked invitation; empty without an account. Its
    // expiry is stored under Key() + ".until".
    std::string Key() const;
    static std::string KeyFor(const std::string& baseUrl, const std::string& accountId);

    // The tracked invitation was accepted: the new match's id (a canonical GUID).
    Event<const std::string&> Accepted;
    // Every state the coordinator receives.
    Event<const SocialRematchState&> Changed;
    // A new invitation from another player.
    Event<const SocialRematchState&> Incoming;

private:
    void Begin(const std::string& source, const char* method, const char* suffix,
               std::optional<std::string> json, bool track, Completion completed);
    platform::Routine Command(std::string method, std::string path, std::optional<std::string> json,
                              Completion completed);
    void Consume(const SocialRematchState& state);
    void Track(const std::string& source);
    void Forget();
    void BindOwner();
    platform::Routine Watch();
    std::optional<std::string> SignedIn() const;
    std::int64_t UtcNow() const;

    IPreferenceStore& preferences;
    const platform::IClock& clock;
    platform::WeakHandle<VelmoApiClient> api;
    std::optional<std::string> owner;
    std::optional<std::string> pending;
    bool inFlight = false;
    int generation = 0;
    std::int64_t localExpiry = 0;  // Unix milliseconds, UTC
    std::function<bool()> mayPresentIncoming;
    double nextIncoming = 0;
    std::set<std::string> seenIncoming;
    bool watching = false;
};

}  // namespace velmo
