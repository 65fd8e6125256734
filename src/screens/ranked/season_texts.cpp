/*
 * Chooses the paths, texts and row actions for the season screens from the replies passed in,
 * keeping no state. Award rows combine AwardStateLine, which wraps AwardStatus, with AwardActions;
 * the art preview relies on ShowsLeagues and EditionText agreeing on when an edition is known.
 */
#include "screens/ranked/season_texts.h"

#include "localisation/l.h"
#include "screens/ranked/ranked_tables.h"

namespace velmo {

std::string SeasonTexts::ResultsPath(std::int64_t season) {
    return "/seasons/" + std::to_string(season) + "/results";
}

// An absent or unknown status ends as unavailable, and a missing date is passed on as empty text.
UiText SeasonTexts::AwardStatus(const SeasonAwardReply& award) {
    if (award.status == "granted") return L::T("season.granted", L::Date(award.grantedAt.value_or("")));
    if (award.status == "pending") return L::T("season.pending", L::Date(award.awardDueAt.value_or("")));
    if (award.status == "excluded") return L::T("season.excluded");
    return L::T("season.unavailable");
}

UiText SeasonTexts::AwardStateLine(const SeasonAwardReply& award) {
    if (award.place > 0) return L::T("season.placed_state", award.place, award.rating, AwardStatus(award));
    return AwardStatus(award);
}

std::vector<SeasonTexts::AwardAction> SeasonTexts::AwardActions(const SeasonAwardReply& award) {
    std::vector<AwardAction> actions;
    const UiText results = L::T("season.results_title", award.seasonId);
    // The text's key names the row rather than its translation, so the name does not change with
    // the language.
    actions.push_back({AwardActionKind::Results, results, std::string(results.Key())});
    if (CanWear(award))
        actions.push_back({AwardActionKind::Wear, L::T("cosmetics.apply"),
                           "Equip award " + award.cosmeticId.value_or("")});
    if (CanAppeal(award)) actions.push_back({AwardActionKind::Appeal, L::T("season.appeal"), "season.appeal"});
    return actions;
}

UiText SeasonTexts::EditionText(const SeasonArtReply& art) {
    // This test also guards the dereference of `artEdition` below.
    if (!ShowsLeagues(art)) return L::T("cosmetics.art_pending");
    // The edition names its own key ("cosmetics.solar", "cosmetics.nocturne", ...).
    const std::string key = std::string("cosmetics.") + *art.artEdition;
    return L::T(key);
}

std::optional<UiText> SeasonTexts::OwnPlace(const ClosedSeasonReply& results) {
    // An entry without an account id counts as no place, even if the entry itself is present.
    if (!results.ownEntry || !results.ownEntry->accountId || results.ownEntry->accountId->empty())
        return std::nullopt;
    return L::T("season.own_place", results.ownEntry->place);
}

UiText SeasonTexts::ResultsState(const ClosedSeasonReply& results) {
    if (results.status == "awarded") return L::T("season.awarded");
    return L::T("season.review_due", L::Date(results.awardDueAt.value_or("")));
}

UiText SeasonTexts::ResultRow(const ClosedSeasonEntryReply& entry,
                              const std::optional<std::string>& accountId) {
    // Without a signed-in account no row is the viewer's; the empty check keeps a blank id from
    // matching a blank entry.
    const bool own = accountId && !accountId->empty() && entry.accountId == *accountId;
    return L::T("ranking.player_row", entry.place, RankedTables::PlayerLabel(entry.displayName),
                own ? L::T("meta.you_suffix") : L::Raw(""));
}

UiText SeasonTexts::ResultRating(const ClosedSeasonEntryReply& entry) {
    return L::T("section.season.elo", entry.rating);
}

}  // namespace velmo
