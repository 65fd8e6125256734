#pragma once
// The test backend's rematch invitations: one per finished source match. Either player of a
// finished match may offer; the other accepts (the backend then makes the new match, the seats
// swapped and unranked) or declines; the one who offered may cancel. An offer lapses after
// `OfferSeconds` and then reads "expired". GET "/me/rematch" answers the open offer addressed to
// the caller, the newest first.
//
// Refusals: 404 "match_not_found" / "rematch_not_found", 403 "not_participant", 409
// "rematch_requires_result" (the match has not ended with a winner), "rematch_pending" (another
// offer is open), "rematch_expired" and "state_conflict". Not locked by itself: its routes run
// under the backend's lock.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "services/rematch_records.h"

namespace velmo::backend {

class MatchStore;
class TestBackend;

class RematchBook {
public:
    using NowMs = std::function<std::int64_t()>;

    // `now` gives the server's time in Unix milliseconds (default: the system clock).
    RematchBook(TestBackend& backend, MatchStore& store, NowMs now = {});
    // Registers the five rematch routes. Call before the backend serves; the book must outlive it.
    void RegisterRoutes();

    // How long an offer stays open.
    double OfferSeconds = 90;
    // Offers made to this account (the house opponent) are accepted at once. Under the lock.
    void AcceptOffersFor(std::string accountId) { autoAccept = std::move(accountId); }

    // For tests, under the backend's lock: the invitation of a source match as the routes report it.
    SocialRematchState StateOf(const std::string& sourceMatchId);

private:
    struct Invitation {
        std::string status;  // "offered", "accepted", "declined", "cancelled", "expired"
        std::string requestedBy;
        std::string addressee;
        std::string matchId;
        std::string commandId;
        std::int64_t expiresMs = 0;
        std::int64_t offeredMs = 0;
    };

    // Lets an open offer lapse once its time is up.
    void Lapse(Invitation& invitation) const;
    // The match that an accepted invitation of `source` starts.
    std::string NewMatchAfter(const std::string& source);
    SocialRematchState ToState(const std::string& source, const Invitation* invitation) const;
    std::int64_t Now() const;

    TestBackend& backend;
    MatchStore& store;
    NowMs now;
    std::map<std::string, Invitation, std::less<>> invitations;
    std::string autoAccept;
};

}  // namespace velmo::backend
