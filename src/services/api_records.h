#pragma once
// The backend's JSON records for sign-in, configuration, matchmaking and the online match.
// Field names are the JSON keys. A new record holds no texts, no arrays, no nested records, 0 and
// false; readers check for absent values before use. See wire_json.h for reading and writing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/wire_fields.h"

namespace velmo {

// Wins and losses by result kind; 64-bit although the other account counts are 32-bit.
struct ApiAccountOutcomes {
    std::int64_t oinWins = 0;
    std::int64_t oinLosses = 0;
    std::int64_t marsWins = 0;
    std::int64_t marsLosses = 0;
    VELMO_WIRE_FIELDS(oinWins, oinLosses, marsWins, marsLosses)
};

// The signed-in player as the backend reports it (GET "/me", PATCH "/me/profile", sign-in replies).
struct ApiAccount {
    WireText id{};           // account id: the identity every stale-result test compares
    WireText displayName{};  // blank: shown as a guest
    WireText avatarId{};
    WireText badgeId{};
    WireText badgeEdition{};
    WireText badgeLeague{};
    std::int64_t badgeSeason = 0;
    bool linked = false;  // linked to an e-mail address (not a guest)
    std::int32_t rating = 0;
    std::int32_t ratedGames = 0;
    std::int32_t wins = 0;
    std::optional<ApiAccountOutcomes> outcomes{};
    VELMO_WIRE_FIELDS(id, displayName, avatarId, badgeId, badgeEdition, badgeLeague, badgeSeason, linked,
                      rating, ratedGames, wins, outcomes)
};

// Reply of the guest, refresh and e-mail verification routes; also the stored sign-in record.
struct SessionReply {
    std::optional<ApiAccount> account{};
    WireText accessToken{};
    WireText refreshToken{};
    VELMO_WIRE_FIELDS(account, accessToken, refreshToken)
};

// Reply of POST "/auth/email/request": the challenge sent back with the mailed code.
struct EmailChallengeReply {
    WireText challengeId{};
    VELMO_WIRE_FIELDS(challengeId)
};

// Reply of GET "/configuration": dice-signing public keys in PEM form.
struct ConfigurationReply {
    WireText signingPublicKeyPem{};
    std::optional<std::vector<std::string>> signingPublicKeys{};
    VELMO_WIRE_FIELDS(signingPublicKeyPem, signingPublicKeys)
};

// Reply of POST and GET "/queue"; status "matched" means `matchId` names the match found.
struct QueueReply {
    WireText status{};
    WireText matchId{};
    VELMO_WIRE_FIELDS(status, matchId)
};

// Reply of commands whose body is not used: success or failure is all the caller learns.
struct EmptyReply {
    VELMO_WIRE_NO_FIELDS
};

// A board position. `points` must hold exactly 24 signed counts for a reader to use it.
struct PositionReply {
    std::optional<std::vector<std::int32_t>> points{};
    std::int32_t whiteOff = 0;
    std::int32_t blackOff = 0;
    std::int32_t toMove = 0;
    std::int32_t firstPlayer = 0;
    std::int32_t whiteTurns = 0;
    std::int32_t blackTurns = 0;
    VELMO_WIRE_FIELDS(points, whiteOff, blackOff, toMove, firstPlayer, whiteTurns, blackTurns)

    static constexpr std::size_t PointCount = 24;
    // Whether `points` holds exactly one count per point; every reader rejects other positions.
    bool HasFullBoard() const { return points && points->size() == PointCount; }
};

// The backend's authoritative snapshot of one online match.
struct MatchReply {
    WireText id{};
    WireText whiteId{};
    WireText blackId{};
    WireText status{};  // "preparing", "active", "finished", "void", "cancelled_before_start", ...
    WireText rulesVersion{};
    WireText rngVersion{};
    WireText deadline{};
    WireText serverTime{};
    WireText finishReason{};  // "oin", "mars", "timeout", "resign"
    WireText commitment{};
    WireText commitmentSignature{};
    WireText signingKeyId{};
    WireText whiteNonce{};
    WireText blackNonce{};
    WireText startSignature{};
    WireText revealedSeed{};
    WireText finalSignature{};
    std::int64_t sequence = 0;
    std::int64_t whiteRemainingMs = 0;
    std::int64_t blackRemainingMs = 0;
    std::int64_t finalRngByteOffset = 0;
    std::optional<std::vector<std::int32_t>> dice{};
    std::int32_t winner = 0;
    bool whiteReady = false;
    bool blackReady = false;
    bool ranked = false;
    std::optional<PositionReply> position{};
    VELMO_WIRE_FIELDS(id, whiteId, blackId, status, rulesVersion, rngVersion, deadline, serverTime,
                      finishReason, commitment, commitmentSignature, signingKeyId, whiteNonce, blackNonce,
                      startSignature, revealedSeed, finalSignature, sequence, whiteRemainingMs,
                      blackRemainingMs, finalRngByteOffset, dice, winner, whiteReady, blackReady, ranked,
                      position)
};

// The roll that a logged match event announces.
struct DiceEventPayload {
    std::optional<std::vector<std::int32_t>> dice{};
    VELMO_WIRE_FIELDS(dice)
};

// One logged match event; the audit reads rolls from "opening_roll" and "turn_started".
struct MatchEventReply {
    std::int64_t sequence = 0;
    WireText kind{};
    std::optional<DiceEventPayload> payload{};
    VELMO_WIRE_FIELDS(sequence, kind, payload)
};

// GET "/matches/{id}/events": a bare array on the wire, read under the key "events".
struct MatchEventsReply {
    std::optional<std::vector<MatchEventReply>> events{};
    VELMO_WIRE_FIELDS(events)

    static constexpr const char* WrapKey = "events";
    // A page this long may be incomplete.
    static constexpr std::size_t FullPage = 256;
};

// A raw reply body, not parsed; filled by the request pipeline, never read or written as JSON.
struct ApiJsonReply {
    std::string json{};
};

// The error body of a failed request.
struct ApiProblem {
    WireText code{};
    std::int32_t retryAfterSeconds = 0;
    VELMO_WIRE_FIELDS(code, retryAfterSeconds)
};

// Body of POST "/auth/refresh".
struct RefreshRequest {
    WireText refreshToken{};
    VELMO_WIRE_FIELDS(refreshToken)
};

// Body of POST "/auth/email/request".
struct EmailRequest {
    WireText email{};
    bool linkCurrentAccount = false;
    VELMO_WIRE_FIELDS(email, linkCurrentAccount)
};

// Body of POST "/auth/email/verify".
struct EmailVerify {
    WireText challengeId{};
    WireText code{};
    VELMO_WIRE_FIELDS(challengeId, code)
};

// The packaged "AppConfig" resource: the API origin and the dice-signing keys.
struct ApiConfiguration {
    WireText apiBaseUrl{};
    WireText fairnessPublicKeyPem{};
    std::optional<std::vector<std::string>> additionalFairnessPublicKeys{};
    VELMO_WIRE_FIELDS(apiBaseUrl, fairnessPublicKeyPem, additionalFairnessPublicKeys)
};

}  // namespace velmo
