/*
 * Turns ranking replies into the paths, counts and texts of the ladder section, and keeps the
 * provisional table that grows by pages. The RankedTables functions keep no changing state: they
 * clamp or choose from what is passed in. ProvisionalTable does: First resets it, BeginMore takes
 * the single loading slot and gives the place to continue after, and Complete frees the slot and
 * merges the page. BeginMore refuses while the slot is taken or when the last page read was short.
 */
#include "screens/ranked/ranked_tables.h"

#include <algorithm>

#include "common/iso8601.h"
#include "localisation/l.h"

namespace velmo {

namespace {

bool Blank(const WireText& text) {
    return !text || std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::string RankedTables::ProvisionalPath(std::int64_t season, std::optional<int> after) {
    std::string path = "/leaderboard/provisional?";
    if (after) path += "afterPlace=" + std::to_string(*after) + "&";
    return path + "seasonId=" + std::to_string(season);
}

const std::array<std::pair<const char*, const char*>, 6>& RankedTables::LeagueBands() {
    static const std::array<std::pair<const char*, const char*>, 6> bands = {{
        {"bronze", "< 1100"},
        {"silver", "1100\u20131299"},
        {"gold", "1300\u20131499"},
        {"platinum", "1500\u20131699"},
        {"diamond", "1700\u20131899"},
        {"master", "1900+"},
    }};
    return bands;
}

UiText RankedTables::PlayerLabel(const WireText& name) {
    if (Blank(name)) return L::T("section.player_unavailable");
    return L::Raw(*name);
}

UiText RankedTables::StatusLine(const MetaRanking& own, std::int64_t nowUnixMs) {
    const auto ends = own.endsAt ? Iso8601::TryParseUnixMs(*own.endsAt) : std::nullopt;
    // A bare date has no time of day: only a full date and time counts.
    if (!ends || own.endsAt->find('T') == std::string::npos)
        return L::T("section.season.date_unknown", own.seasonId);
    constexpr std::int64_t Day = 86400000;
    const std::int64_t left = *ends - nowUnixMs;
    // Adding a day less one millisecond before dividing rounds up: 1 ms left gives 1, exactly
    // 86400000 gives 1 and 86400001 gives 2.
    const std::int64_t days = left <= 0 ? 0 : (left + Day - 1) / Day;
    return L::T("section.season.remaining", own.seasonId, days);
}

// Dots count the games already done: 3 remaining gives 10 - 3 = 7, -5 clamps to 0 and gives 10,
// and 40 clamps to 10 and gives 0.
int RankedTables::CalibrationDots(const MetaRanking& own) {
    // The reply's count is clamped before it is subtracted: any int may come over the wire.
    return CalibrationGames - std::clamp(own.calibrationRemaining, 0, CalibrationGames);
}
int RankedTables::CalibrationShown(const MetaRanking& own) {
    return std::clamp(own.ratedGames, 0, CalibrationGames);
}
int RankedTables::SeasonGamesShown(const MetaRanking& own) {
    return std::clamp(own.seasonGames, 0, SeasonGamesRequired);
}
int RankedTables::OpponentsShown(const MetaRanking& own) {
    return std::clamp(own.uniqueOpponents, 0, SeasonOpponentsRequired);
}
UiText RankedTables::CalibrationText(const MetaRanking& own) {
    return L::T("section.season.calibration", CalibrationShown(own));
}
UiText RankedTables::SeasonGamesText(const MetaRanking& own) {
    return L::T("section.season.progress", SeasonGamesShown(own), SeasonGamesRequired);
}
UiText RankedTables::OpponentsText(const MetaRanking& own) {
    return L::T("section.season.progress", OpponentsShown(own), SeasonOpponentsRequired);
}

UiText RankedTables::OwnPlaceText(const MetaRanking& own, const WireText& displayName, bool linked) {
    // Both the flag and a positive place are needed; a qualified player with place 0 falls through
    // to the provisional texts.
    if (own.qualified && own.place > 0)
        return L::T("section.season.own_row", own.place, PlayerLabel(displayName));
    if (own.provisionalPlace < 1) {
        if (!linked) return L::T("section.season.link_required");
        if (own.seasonGames == 0) return L::T("ranking.after_first_game");
        return L::T("section.season.place_pending");
    }
    return L::T("ranking.provisional_own", own.provisionalPlace, PlayerLabel(displayName));
}

UiText RankedTables::PlayLabel(bool linked, bool unfinishedMatch) {
    if (!linked) return L::T("section.ranked_sign_in");
    return L::T(unfinishedMatch ? "ranking.resume" : "section.ranked_action");
}

bool RankedTables::ShowsNeighbours(const std::vector<MetaRankingEntry>& shown,
                                   const std::optional<std::vector<MetaRankingEntry>>& neighbours) {
    if (!neighbours) return false;
    // An empty neighbour list gives false; with no rows shown, a single neighbour is enough for
    // true.
    return std::any_of(neighbours->begin(), neighbours->end(), [&](const MetaRankingEntry& neighbour) {
        return std::none_of(shown.begin(), shown.end(), [&](const MetaRankingEntry& row) {
            return row.accountId == neighbour.accountId;
        });
    });
}

void ProvisionalTable::First(const std::optional<std::vector<MetaRankingEntry>>& items, UiText failure) {
    entries.clear();
    loading = false;
    error = std::move(failure);
    loaded = items.has_value();
    // A full page of 100 means more may follow; 99 ends the table. If the last page happens to be
    // full, one further read brings an empty page and Complete then clears the flag.
    hasMore = loaded && items->size() == RankedTables::PageSize;
    if (loaded) Merge(*items);
}

bool ProvisionalTable::BeginMore(int& after) {
    if (loading || !hasMore || !loaded) return false;
    loading = true;
    after = 0;
    for (const auto& entry : entries) after = std::max(after, entry.place);
    return true;
}

void ProvisionalTable::Complete(const std::optional<std::vector<MetaRankingEntry>>& items, UiText failure) {
    loading = false;
    error = std::move(failure);
    if (!items) return;
    // A failed page has already returned with the entries and `hasMore` untouched, so BeginMore
    // can ask again from the same place.
    error = UiText();
    hasMore = items->size() == RankedTables::PageSize;
    Merge(*items);
}

void ProvisionalTable::Merge(const std::vector<MetaRankingEntry>& items) {
    for (const auto& item : items) {
        auto held = std::find_if(entries.begin(), entries.end(), [&](const MetaRankingEntry& entry) {
            return entry.accountId == item.accountId;
        });
        if (held != entries.end())
            *held = item;
        else
            entries.push_back(item);
    }
    // A replaced row may carry a new place, so the order is restored once the whole page is in;
    // equal places keep the order they were held in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MetaRankingEntry& a, const MetaRankingEntry& b) { return a.place < b.place; });
}

}  // namespace velmo
