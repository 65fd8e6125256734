/*
 * Turns the facts of a finished match into the texts and numbers on its card. The functions keep
 * no state between calls and can be used in any order. The audit line is the one chain: AuditCode
 * picks a code, and AuditText, AuditWeight and AuditOpacity each look that code up.
 */
#include "game/result_card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "localisation/l.h"
#include "services/wire_json.h"

namespace velmo {

std::optional<MatchResultView> ReadMatchResultView(const std::string& body) {
    return ParseRecord<MatchResultView>(body);
}

namespace ResultCard {

// The order of the tests matters: an undecided match gets the neutral heading even in hot-seat
// play, and Won is read only once hot-seat play is ruled out. Only the victory and defeat titles
// are enlarged.
Heading HeadingFor(const HeadingCase& c) {
    Heading heading;
    if (!c.Decided) {
        // A void or cancelled online match: no winner to name.
        heading.Title = L::T("result.match_ended");
        heading.Subtitle = L::Raw(c.OnlineSummary);
        return heading;
    }
    if (c.Hotseat) {
        heading.Title = L::T(c.BlackWon ? "play.dark_wins" : "play.light_wins");
        heading.Subtitle = L::T(c.Mars ? "result.mars_detail" : "result.win_detail");
        return heading;
    }
    heading.TitleSize = 38;
    heading.Title = L::T(c.Won ? "result.victory" : "result.defeat");
    if (c.Online)
        heading.Subtitle = L::Raw(c.OnlineSummary);
    else if (c.Mars)
        heading.Subtitle = L::T(c.Won ? "result.opponent_none_off" : "result.you_none_off");
    else
        heading.Subtitle = L::T(c.Won ? "result.you_bore_off" : "result.opponent_bore_off");
    return heading;
}

UiText Eyebrow(bool mars) { return L::T(mars ? "result.mars" : "result.match_result"); }

std::string Duration(double seconds) {
    // NaN and negative times count as nothing; the fraction is dropped.
    const double whole = std::isfinite(seconds) ? std::floor(std::max(0.0, seconds)) : 0.0;
    // The cap keeps a huge finite value inside the range of long long, where the cast would
    // otherwise be undefined. For example, 425.9 becomes 425 and prints as 7:05.
    const long long total = static_cast<long long>(std::min(whole, 9.0e15));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

int LoserPips(const GameState& state, int winner) {
    // White's checkers are positive, Black's negative; the loser is the other side.
    const bool loserIsBlack = winner == 0;
    int pips = 0;
    for (int point = 0; point < GameState::PointCount; ++point) {
        const int count = state[point];
        const int checkers = loserIsBlack ? -count : count;
        if (checkers <= 0) continue;
        // The distance runs from 24 down to 1 along the loser's path. When Black won, White's path
        // starts at point 0: two checkers there add 48. When White won, the shift by 12 starts
        // Black's path at point 12, passes from 23 to 0 and ends at 11, so three checkers on point
        // 11 add 3.
        pips += checkers * (24 - ((winner * 12 + point + 12) % 24));
    }
    return pips;
}

int Turns(const GameState& state, int winner) {
    if (winner == 0) return state.WhiteTurns();
    if (winner == 1) return state.BlackTurns();
    return std::max(state.WhiteTurns(), state.BlackTurns());
}

// A finished audit outranks the other flags. A match that has ended but still has a position stays
// at "checking" until its audit is done.
std::string AuditCode(bool auditComplete, bool verified, bool hasPosition, bool finished) {
    if (auditComplete) return verified ? "verified" : "failed";
    if (!hasPosition && finished) return "not_complete";
    return "checking";
}

UiText AuditText(const std::string& code) {
    if (code == "verified") return L::T("play.audit_verified");
    if (code == "failed") return L::T("play.audit_failed");
    if (code == "not_complete") return L::T("play.audit_incomplete");
    return L::T("play.audit_checking");
}

int AuditWeight(const std::string& code) { return code == "not_complete" || code == "failed" ? 600 : 400; }

float AuditOpacity(const std::string& code) { return code == "verified" ? 0.72f : 1.0f; }

UiText RatingLine(const std::optional<MatchResultView>& reply) {
    if (!reply) return L::T("result.rating_unavailable");
    UiText text = reply->ratingAvailable ? L::T("result.rating_change", reply->ratingAfter, reply->ratingDelta)
                                         : L::T("result.rating_unchanged");
    // The rating text becomes the first argument of the combined one, so both of its forms can
    // carry a season. An id of 0 or less adds none.
    if (reply->seasonId > 0) text = L::T("result.rating_and_season", text, reply->seasonId);
    return text;
}

}  // namespace ResultCard
}  // namespace velmo
