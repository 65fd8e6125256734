#pragma once
// The season replies: a player's awards, the reward art of current and coming seasons, and a closed
// season's final table. Field names are the JSON keys; the lists arrive as bare arrays.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/wire_fields.h"

namespace velmo {

struct SeasonAwardReply {
    std::int64_t seasonId = 0;
    WireText cosmeticId{};
    WireText league{};
    WireText status{};  // "granted", "pending", "excluded"
    WireText awardDueAt{};
    WireText grantedAt{};
    WireText artEdition{};
    std::int32_t rating = 0;
    std::int32_t place = 0;  // 0 or less: not placed
    VELMO_WIRE_FIELDS(seasonId, cosmeticId, league, status, awardDueAt, grantedAt, artEdition, rating, place)
};

// GET "/me/season-awards".
struct SeasonAwardList {
    std::optional<std::vector<SeasonAwardReply>> items{};
    VELMO_WIRE_FIELDS(items)
    static constexpr const char* WrapKey = "items";
};

struct SeasonArtReply {
    std::int64_t seasonId = 0;
    WireText startsAt{};
    WireText endsAt{};
    WireText artEdition{};  // empty while the design is not announced
    std::optional<std::vector<std::string>> leagues{};
    VELMO_WIRE_FIELDS(seasonId, startsAt, endsAt, artEdition, leagues)
};

// GET "/seasons/art".
struct SeasonArtList {
    std::optional<std::vector<SeasonArtReply>> items{};
    VELMO_WIRE_FIELDS(items)
    static constexpr const char* WrapKey = "items";
};

struct ClosedSeasonEntryReply {
    WireText accountId{};
    WireText displayName{};
    std::int32_t rating = 0;
    std::int32_t place = 0;
    VELMO_WIRE_FIELDS(accountId, displayName, rating, place)
};

// GET "/seasons/{id}/results".
struct ClosedSeasonReply {
    WireText status{};  // "awarded" once the awards are given
    WireText awardDueAt{};
    std::optional<std::vector<ClosedSeasonEntryReply>> leaders{};
    std::optional<ClosedSeasonEntryReply> ownEntry{};
    VELMO_WIRE_FIELDS(status, awardDueAt, leaders, ownEntry)
};

}  // namespace velmo
