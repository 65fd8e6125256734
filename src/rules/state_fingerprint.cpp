/*
 * Turns a position into one delimited string and hashes it. Text fixes the field order and Compute
 * hashes exactly that string, so a changed order, separator or number format would no longer match
 * the backend's fingerprints.
 */
#include "rules/state_fingerprint.h"

#include "common/errors.h"
#include "platform/crypto/hashing.h"
#include "rules/fair_dice.h"

namespace velmo {
namespace {

void AppendField(std::string& text, int value) {
    text += std::to_string(value);  // plain decimal digits with a leading '-', whatever the locale
    // The closing bar keeps neighbouring numbers apart: 1 then 12 gives "1|12|", while 11 then 2
    // gives "11|2|".
    text += '|';
}

}  // namespace

std::string StateFingerprint::Text(const GameState& state) {
    std::string text = "long-velmo-state-v1|";
    text += GameState::RulesetVersion;
    text += '|';
    AppendField(text, static_cast<int>(state.FirstPlayer()));
    AppendField(text, static_cast<int>(state.ToMove()));
    AppendField(text, state.WhiteTurns());
    AppendField(text, state.BlackTurns());
    AppendField(text, state.WhiteOff());
    AppendField(text, state.BlackOff());
    for (std::int32_t count : state.Points()) AppendField(text, count);
    return text;
}

std::string StateFingerprint::Compute(const GameStatePtr& state) {
    if (!state) throw ArgumentNullError("state");
    return FairDice::Hex(platform::crypto::Sha256(Text(*state)));
}

}  // namespace velmo
