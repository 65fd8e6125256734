#pragma once
// The backend's JSON records for replays, history, standings, friends, invitations, preferences and
// in-game reactions. Field names are the JSON keys. Replies that the backend sends as bare arrays are
// read with ParseWrappedArray under the record's `WrapKey`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/api_records.h"
#include "services/wire_fields.h"

namespace velmo {

// One checker step; `to` = -1 bears off.
struct MetaStep {
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t die = 0;
    VELMO_WIRE_FIELDS(from, to, die)
};

struct MetaReplayPayload {
    std::optional<PositionReply> position{};  // the position after the event
    std::optional<std::vector<std::int32_t>> dice{};
    std::int32_t player = 0;
    std::optional<std::vector<MetaStep>> steps{};
    VELMO_WIRE_FIELDS(position, dice, player, steps)
};

// One event of a replay or of the raw match event log.
struct MetaReplayEvent {
    std::int64_t sequence = 0;
    WireText kind{};  // "started", "opening_roll", "turn_started", "turn", "forced_pass", ...
    std::optional<MetaReplayPayload> payload{};
    VELMO_WIRE_FIELDS(sequence, kind, payload)
};

// GET "/matches/{id}/replay?afterSequence=n".
struct MetaReplayPage {
    std::optional<MatchReply> snapshot{};
    std::optional<std::vector<MetaReplayEvent>> events{};
    std::int64_t nextAfterSequence = 0;
    VELMO_WIRE_FIELDS(snapshot, events, nextAfterSequence)
};

// Another player's look.
struct MetaAppearance {
    WireText avatarId{};
    WireText badgeId{};
    WireText badgeEdition{};
    WireText badgeLeague{};
    std::int64_t badgeSeason = 0;
    VELMO_WIRE_FIELDS(avatarId, badgeId, badgeEdition, badgeLeague, badgeSeason)
};

struct MetaHistoryEntry {
    std::optional<MetaAppearance> opponentAppearance{};
    WireText id{};
    WireText status{};
    WireText opponentId{};
    WireText opponentName{};
    WireText reason{};
    WireText createdAt{};
    WireText finishedAt{};
    bool ranked = false;
    bool won = false;
    std::int32_t winner = 0;
    std::int64_t sequence = 0;
    VELMO_WIRE_FIELDS(opponentAppearance, id, status, opponentId, opponentName, reason, createdAt, finishedAt,
                      ranked, won, winner, sequence)
};

// GET "/matches/history[?beforeId=c]".
struct MetaHistoryPage {
    std::optional<std::vector<MetaHistoryEntry>> matches{};
    WireText nextBeforeId{};
    VELMO_WIRE_FIELDS(matches, nextBeforeId)
};

struct MetaRankingEntry {
    WireText accountId{};
    WireText displayName{};
    std::int32_t rating = 0;
    std::int32_t games = 0;
    std::int32_t place = 0;
    std::optional<MetaAppearance> appearance{};
    VELMO_WIRE_FIELDS(accountId, displayName, rating, games, place, appearance)
};

struct MetaRecentOpponentRanking {
    std::optional<MetaRankingEntry> entry{};
    bool qualified = false;  // the entry comes from the season table, else the provisional one
    VELMO_WIRE_FIELDS(entry, qualified)
};

// GET "/ranking/me".
struct MetaRanking {
    std::int64_t seasonId = 0;
    WireText startsAt{};
    WireText endsAt{};
    WireText league{};
    std::int32_t seasonGames = 0;
    std::int32_t uniqueOpponents = 0;
    std::int32_t rating = 0;
    std::int32_t ratedGames = 0;
    std::int32_t calibrationRemaining = 0;
    std::int32_t place = 0;
    std::int32_t provisionalPlace = 0;
    bool qualified = false;
    std::optional<std::vector<MetaRankingEntry>> neighbors{};
    std::optional<std::vector<MetaRankingEntry>> provisionalNeighbors{};
    std::optional<MetaRecentOpponentRanking> recentOpponent{};
    VELMO_WIRE_FIELDS(seasonId, startsAt, endsAt, league, seasonGames, uniqueOpponents, rating, ratedGames,
                      calibrationRemaining, place, provisionalPlace, qualified, neighbors,
                      provisionalNeighbors, recentOpponent)
};

// GET "/leaderboard" and "/leaderboard/provisional": bare arrays.
struct MetaRankingList {
    std::optional<std::vector<MetaRankingEntry>> items{};
    VELMO_WIRE_FIELDS(items)
    static constexpr const char* WrapKey = "items";
};

struct MetaFriend {
    WireText id{};
    WireText displayName{};
    std::optional<MetaAppearance> appearance{};
    VELMO_WIRE_FIELDS(id, displayName, appearance)
};

// GET "/friends": a bare array.
struct MetaFriends {
    std::optional<std::vector<MetaFriend>> items{};
    VELMO_WIRE_FIELDS(items)
    static constexpr const char* WrapKey = "items";
};

struct MetaFriendRequest {
    WireText id{};
    WireText senderId{};
    WireText senderName{};
    VELMO_WIRE_FIELDS(id, senderId, senderName)
};

// GET "/friends/requests": a bare array.
struct MetaFriendRequests {
    std::optional<std::vector<MetaFriendRequest>> items{};
    VELMO_WIRE_FIELDS(items)
    static constexpr const char* WrapKey = "items";
};

// Body of POST "/friends/requests/{id}".
struct MetaFriendAnswer {
    bool accept = false;
    VELMO_WIRE_FIELDS(accept)
};

// Body of POST "/friends/requests".
struct MetaFriendTarget {
    WireText accountId{};
    VELMO_WIRE_FIELDS(accountId)
};

// Body of POST "/invites".
struct MetaInviteTarget {
    WireText targetAccountId{};
    VELMO_WIRE_FIELDS(targetAccountId)
};

// Body of POST "/invites/join".
struct MetaJoinInvite {
    WireText code{};
    VELMO_WIRE_FIELDS(code)
};

// Body of PATCH "/me/profile".
struct MetaRename {
    WireText displayName{};
    VELMO_WIRE_FIELDS(displayName)
};

// Reply of POST "/invites".
struct MetaInviteReceipt {
    WireText id{};
    WireText code{};
    WireText expiresAt{};
    VELMO_WIRE_FIELDS(id, code, expiresAt)
};

// Reply of GET "/invites/{id}".
struct MetaInviteStatus {
    WireText matchId{};  // non-empty once someone joined
    WireText status{};   // "expired" and "cancelled" end the wait
    VELMO_WIRE_FIELDS(matchId, status)
};

struct MetaBlockedContact {
    WireText id{};
    WireText displayName{};
    bool unavailable = false;  // the account no longer exists
    VELMO_WIRE_FIELDS(id, displayName, unavailable)
};

// GET "/friends/blocked[?afterId=c]".
struct MetaBlockedContactsPage {
    std::optional<std::vector<MetaBlockedContact>> items{};
    WireText nextAfterId{};  // empty: last page
    VELMO_WIRE_FIELDS(items, nextAfterId)
};

// Body and reply of "/me/preferences".
struct MetaPreferences {
    WireText boardSkin{};
    WireText checkerSkin{};
    WireText diceSkin{};
    WireText avatarId{};
    WireText badgeId{};
    bool soundEnabled = false;
    bool musicEnabled = false;
    bool hapticsEnabled = false;
    bool reducedMotion = false;
    VELMO_WIRE_FIELDS(boardSkin, checkerSkin, diceSkin, avatarId, badgeId, soundEnabled, musicEnabled,
                      hapticsEnabled, reducedMotion)
};

// One in-game reaction.
struct SocialReaction {
    std::int64_t id = 0;  // increasing per match
    WireText accountId{};
    WireText reaction{};
    WireText createdAt{};
    std::int32_t nextSendAfterSeconds = 0;
    std::int32_t nextRepeatAfterSeconds = 0;
    VELMO_WIRE_FIELDS(id, accountId, reaction, createdAt, nextSendAfterSeconds, nextRepeatAfterSeconds)
};

// GET "/matches/{id}/reactions?after=c" and the payload of "reaction" stream messages.
struct SocialReactionPage {
    std::optional<std::vector<SocialReaction>> reactions{};
    std::int64_t cursor = 0;  // the highest id covered
    VELMO_WIRE_FIELDS(reactions, cursor)
};

}  // namespace velmo
