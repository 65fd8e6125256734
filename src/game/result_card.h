#pragma once
// The match result card's decisions that need no screen: its heading, the statistics' formats, the
// loser's pip count, the dice-audit line and the rating line.
#include <cstdint>
#include <optional>
#include <string>

#include "localisation/ui_text.h"
#include "rules/game_state.h"
#include "services/wire_fields.h"

namespace velmo {

// The reply of GET /matches/{id}/result.
struct MatchResultView {
    bool ratingAvailable = false;
    int ratingAfter = 0;
    int ratingDelta = 0;
    std::int64_t seasonId = 0;
    VELMO_WIRE_FIELDS(ratingAvailable, ratingAfter, ratingDelta, seasonId)
};

// Reads a reply body; none when it is not a JSON object with fields of the right types.
std::optional<MatchResultView> ReadMatchResultView(const std::string& body);

namespace ResultCard {

// The card's title, subtitle and title size.
struct Heading {
    UiText Title;
    UiText Subtitle;
    float TitleSize = 26;
};

// What decides the heading.
struct HeadingCase {
    bool Decided = false;  // the outcome is known
    bool Won = false;      // for the device's player (in a hot-seat game: unused)
    bool Mars = false;
    bool Hotseat = false;
    bool Online = false;
    bool BlackWon = false;       // hot-seat only
    std::string OnlineSummary;   // the online session's summary, shown as it is
};
Heading HeadingFor(const HeadingCase& c);

// The eyebrow above the title.
UiText Eyebrow(bool mars);

// Whole elapsed seconds as minutes:seconds, minutes unpadded (7:05, 62:05); never negative.
std::string Duration(double seconds);

// The pips the loser still had to travel when `winner` (0 White, 1 Black) bore off the last checker.
int LoserPips(const GameState& state, int winner);

// The turns of the winner, or the larger count when nobody won (winner < 0).
int Turns(const GameState& state, int winner);

// The dice-audit line: the state code and the text it shows.
//   "checking"      the final audit is not done yet;
//   "verified"      every roll checked out;
//   "failed"        the audit is done and a roll did not check out;
//   "not_complete"  the match ended without a position, so there is nothing to audit.
std::string AuditCode(bool auditComplete, bool verified, bool hasPosition, bool finished);
UiText AuditText(const std::string& code);
int AuditWeight(const std::string& code);
float AuditOpacity(const std::string& code);

// The rating line once the reply is in; none = the request failed.
UiText RatingLine(const std::optional<MatchResultView>& reply);

}  // namespace ResultCard
}  // namespace velmo
