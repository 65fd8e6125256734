#pragma once
// What the season screens show of the season replies: award states and their actions, the art
// preview's edition text, and a closed season's own place, award state and table rows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "services/season_records.h"

namespace velmo {

class SeasonTexts {
public:
    static constexpr const char* AwardsPath = "/me/season-awards";
    static constexpr const char* ArtPath = "/seasons/art";
    // "/seasons/{season}/results".
    static std::string ResultsPath(std::int64_t season);

    // The award's state: granted on a date, pending until a date, excluded, or unavailable.
    static UiText AwardStatus(const SeasonAwardReply& award);
    // Place, rating and state for a placed award; the state alone otherwise.
    static UiText AwardStateLine(const SeasonAwardReply& award);
    // What an award's row offers besides its text, in row order: the season's results always, wearing
    // a granted badge, appealing an exclusion.
    enum class AwardActionKind { Results, Wear, Appeal };
    struct AwardAction {
        AwardActionKind Kind;
        UiText Title;
        std::string Name;  // the row's object name
    };
    static std::vector<AwardAction> AwardActions(const SeasonAwardReply& award);
    // A granted badge may be worn; an exclusion may be appealed.
    static bool CanWear(const SeasonAwardReply& award) { return award.status == "granted"; }
    static bool CanAppeal(const SeasonAwardReply& award) { return award.status == "excluded"; }
    // The edition's name ("cosmetics." + edition), or "cosmetics.art_pending" before it is announced.
    static UiText EditionText(const SeasonArtReply& art);
    // Whether the preview lists the season's leagues (only once its edition is announced).
    static bool ShowsLeagues(const SeasonArtReply& art) { return art.artEdition && !art.artEdition->empty(); }
    // "season.own_place" for a placed player, else none (the screen shows "season.no_place").
    static std::optional<UiText> OwnPlace(const ClosedSeasonReply& results);
    // "season.awarded" or "season.review_due" with the due date.
    static UiText ResultsState(const ClosedSeasonReply& results);
    // One row of the final table; the viewer's own row carries "meta.you_suffix".
    static UiText ResultRow(const ClosedSeasonEntryReply& entry, const std::optional<std::string>& accountId);
    static UiText ResultRating(const ClosedSeasonEntryReply& entry);
};

}  // namespace velmo
