#pragma once
// Re-plays a downloaded match log through the rules engine and turns it into replay frames. Every
// reported position is compared with the re-played one by state fingerprint, the opening roll must
// decide the first player, every turn must be a complete legal turn for its dice, and the dice
// commitment and (once the match started) the finished proof over every recorded roll must verify
// against the dice-signing key. Any mismatch raises InvalidOperationError; the rules core and the
// argument checks raise their own errors (ArgumentError, InvalidMoveException), which mean the same.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rules/game_state.h"
#include "rules/types.h"
#include "screens/history/meta_replay_frame.h"
#include "services/api_records.h"
#include "services/meta_records.h"

namespace velmo {

class ReplayBuilder {
public:
    // The PEM registered under a match's signing-key id, or none.
    using KeyLookup = std::function<std::optional<std::string>(const WireText& keyId)>;
    using Frames = std::vector<MetaReplayFramePtr>;

    // Empties `frames` and fills it from the log. `accountId` is the signed-in account (none when
    // signed out); a viewer who sits in neither seat gets neutral captions. Raises on any mismatch;
    // `frames` then holds what was built before the failure. A match that never started ends with
    // no frames.
    static void Build(Frames& frames, const std::optional<MatchReply>& final,
                      std::span<const MetaReplayEvent> events, const std::optional<std::string>& accountId,
                      const KeyLookup& keyFor);

    // The reply as a position; an absent reply or one without exactly 24 points raises
    // InvalidOperationError.
    static GameStatePtr CorePosition(const std::optional<PositionReply>& p);
    // Exactly two values, else InvalidOperationError; values outside 1..6 raise Dice's own error.
    static Dice DiceValue(const std::optional<std::vector<std::int32_t>>& dice);
    // "section.player_unavailable" for a viewer without a seat, else "you" or "opponent".
    static UiText PlayerName(int player, int ownPlayer);
    // Appends one frame with input disabled and every other snapshot field at its default.
    static void AddReplayFrame(Frames& frames, const std::array<int, 24>& points, int white, int black,
                               Dice dice, UiText detail, int turn, std::optional<BoardMoveStep> step);
};

}  // namespace velmo
