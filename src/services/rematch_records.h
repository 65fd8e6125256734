#pragma once
// The wire records of rematch invitations.
#include "services/wire_fields.h"

namespace velmo {

// One rematch invitation as the backend reports it.
struct SocialRematchState {
    WireText sourceMatchId{};  // the finished match the invitation belongs to
    WireText status{};         // "none", "offered", "accepted", "declined", "cancelled" or "expired"
    WireText requestedBy{};    // the account that offered
    WireText matchId{};        // the new match, once accepted
    WireText expiresAt{};      // the backend's expiry, carried as it came
    VELMO_WIRE_FIELDS(sourceMatchId, status, requestedBy, matchId, expiresAt)
};

// The body of an offer: one new command id per offer.
struct SocialRematchRequest {
    WireText commandId{};
    VELMO_WIRE_FIELDS(commandId)
};

}  // namespace velmo
