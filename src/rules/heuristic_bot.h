#pragma once
// The computer opponent of offline games. Given a position, a roll and a level it returns one of the
// legal turns the rules engine lists; it never builds a turn itself and has no random source, so the
// same inputs always give the same turn.
//
// - Beginner: a race count (pips still to travel, checkers off) plus a jitter of -24..+24 that
//   depends only on the resulting position.
// - Intermediate: the turn whose resulting position scores best by the positional evaluation.
// - Expert: the best few of those positions, each examined against all 21 reply rolls, assuming the
//   opponent answers every roll with the reply that is worst for the bot; rolls are weighted by their
//   probability (a non-double counts twice). All reply searches draw on one node budget; when it runs
//   out, the rolls completed so far decide, and with none completed the intermediate choice stands.
//
// Stateless and safe to call from any thread. Cancellation (the stop token, from any thread) is
// noticed at the start, for every root turn, for every reply roll, for every root within a roll and
// at every node of every legal-turn search, and raises OperationCanceledError.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "rules/bot_decision.h"
#include "rules/bot_difficulty.h"
#include "rules/bot_search_options.h"
#include "rules/game_state.h"
#include "rules/types.h"

namespace velmo {

class HeuristicBot {
public:
    HeuristicBot() = delete;

    // A position packed into two 64-bit words: the counts and off counts only (not the side to move
    // or the turn counts). Low word: White's off count in bits 60..63 and (count + 15) of points
    // 0..11 in five bits each; high word: the same for Black's off count and points 12..23.
    class BoardKey {
    public:
        constexpr BoardKey() noexcept = default;
        // The key of the position that `move` leads to from `state` (no legality checks).
        BoardKey(const GameState& state, const TurnMove& move) noexcept;
        static BoardKey FromCounts(std::span<const std::int32_t, GameState::PointCount> points, int whiteOff,
                                   int blackOff) noexcept;

        constexpr std::uint64_t Low() const noexcept { return low; }
        constexpr std::uint64_t High() const noexcept { return high; }
        // Low 32 bits of (low xor high) xor its high 32 bits.
        std::uint32_t Hash() const noexcept;
        // A well-mixed 64-bit value of the position (the beginner's jitter).
        std::uint64_t Variation() const noexcept;

        friend constexpr bool operator==(const BoardKey&, const BoardKey&) = default;

    private:
        std::uint64_t low = 0;
        std::uint64_t high = 0;
    };

    // One root turn with the position it leads to (State may be unset until the reply search needs
    // it) and its static score.
    struct Candidate {
        TurnMove Move;
        GameStatePtr State;
        std::int64_t Score = 0;
    };

    // AnalyzeTurn with the default options, returning only the turn.
    static TurnMove ChooseTurn(const GameStatePtr& state, Dice dice, BotDifficulty difficulty,
                               const std::stop_token& cancellation = {});

    // The full analysis. Raises ArgumentOutOfRangeError naming "difficulty" for a level outside 0..2,
    // InvalidMoveException "A finished game has no bot turn." for a finished game, the rules engine's
    // argument and opening-double errors, and OperationCanceledError.
    static BotDecision AnalyzeTurn(const GameStatePtr& state, Dice dice, BotDifficulty difficulty,
                                   const std::optional<BotSearchOptions>& options,
                                   const std::stop_token& cancellation = {});

    // +1000000 / -1000000 for a won / lost game; otherwise Features(player) - Features(opponent).
    static std::int64_t Evaluate(const GameState& state, Player player);

    // Positional score of one side: checkers off, the head stack, tall stacks outside head and home,
    // runs of adjacent points, points that opponent checkers still have to pass, and the pips left.
    static std::int64_t Features(const GameState& state, Player player);

    // The beginner's score: +/-1000000 for a finished game, else 100 per checker off minus the pips
    // left, plus the position's jitter (key.Variation() mod 17) * 3 - 24.
    static std::int64_t BeginnerScore(const GameState& state, Player player, const BoardKey& key);

    // Inserts `candidate` before the first root with a strictly lower score, keeping at most `limit`
    // roots in descending score order (earlier arrivals first among equals); a candidate that would
    // land at or beyond `limit` is dropped.
    static void KeepBestRoots(std::vector<Candidate>& roots, const Candidate& candidate, int limit);

    // The 21 distinct rolls in the fixed order of the reply search.
    static const std::array<Dice, 21>& ReplyRolls() noexcept;

    static constexpr std::int64_t WinScore = 1000000;
};

}  // namespace velmo
