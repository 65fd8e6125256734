#pragma once
// The online session's checks of a fetched match snapshot, in their order, as one pure function:
// from the reply and what the session has pinned so far to what the session does with it. The
// statuses the backend writes are read once, into MatchStatus.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "localisation/ui_text.h"
#include "rules/game_state.h"
#include "rules/rules_engine.h"
#include "rules/types.h"
#include "services/api_error.h"
#include "services/api_records.h"

namespace velmo {

// A match's status as the backend writes it ("preparing", "active", ...). None: no status at all;
// Other: a status this version does not know.
enum class MatchStatus : std::uint8_t {
    None,
    Preparing,
    Active,
    PausedByIncident,
    Finished,
    Void,
    CancelledBeforeStart,
    Other,
};

MatchStatus ParseMatchStatus(const std::optional<std::string>& text) noexcept;

// What the session holds when a snapshot arrives.
struct SnapshotPins {
    // The fetch still belongs to the match and account that started it.
    bool StillOwner = true;
    std::string Account;                   // the bound account id
    std::optional<std::string> MatchId;    // the bound match
    const MatchReply* Accepted = nullptr;  // the last accepted snapshot, if any
    bool Connected = false;
    std::optional<std::string> Commitment;  // the commitment first seen for this match
    std::optional<std::string> OwnNonce;    // the nonce this device sent for its seat
    GameStatePtr State;                     // the position shown now
    velmo::Dice Dice{};
    // The pinned signing key (PEM) of a key id, empty when none is known.
    std::function<std::optional<std::string>(const std::string& keyId)> FairnessKey;
};

// What to do with a snapshot.
struct SnapshotVerdict {
    enum class Action : std::uint8_t {
        Accept,  // apply it
        Ignore,  // drop it silently (a stale fetch, an older snapshot)
        Halt,    // stop the binding for good and show Message
        Retry,   // not connected for now: show Message and fetch again on schedule
    };
    Action Kind = Action::Ignore;
    UiText Message;

    // Established by the checks that passed before the verdict; the session keeps them whatever the
    // verdict is.
    std::optional<std::string> Commitment;  // the commitment to pin (from the commitment check on)
    std::optional<Player> Seat;             // the own seat (from the seat check on)
    bool SeatReady = false;                 // that seat is already marked ready

    // Accept only.
    MatchStatus Status = MatchStatus::None;
    bool Changed = false;  // differs from what is shown (new sequence, first snapshot, reconnection)
    GameStatePtr State;    // the position to show (the pinned one when the snapshot brings none)
    velmo::Dice Dice{};
    TurnListPtr Turns;  // the legal turns of an active match's new position, when computed here
};

// The checks in order: owner, transport, identity, sequence, signatures, commitment pin, seat, nonce
// pin, position present, position valid. `reply` is empty after a transport failure, with `error`.
SnapshotVerdict CheckSnapshot(const std::optional<MatchReply>& reply, const ApiErrorText& error,
                              const SnapshotPins& pins);

}  // namespace velmo
