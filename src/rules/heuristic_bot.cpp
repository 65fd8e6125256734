/*
 * Chooses a turn for the computer player by scoring the positions that the legal turns lead to.
 * The rules engine lists the turns; each is applied to a plain copy of the counts, packed into a
 * key so that duplicates drop out, and scored from the mover's side. At expert level the
 * best-scoring roots are kept and then searched one roll deeper under a shared node budget, with
 * the opponent's strongest reply setting the value of each root. No state survives a call, and
 * ties are settled by the order in which turns arrive, so that order is part of the result.
 */
#include "rules/heuristic_bot.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "common/errors.h"
#include "rules/cancellation.h"
#include "rules/invalid_move_exception.h"
#include "rules/rules_engine.h"
#include "rules/search_budget.h"

namespace velmo {
namespace {

using Points = std::array<std::int32_t, GameState::PointCount>;

// The counts of a position after a turn. The scores depend only on these, so the search scores
// reply positions straight from them instead of building a validated GameState for each.
struct Counts {
    Points points{};
    int whiteOff = 0;
    int blackOff = 0;

    int Off(Player player) const noexcept { return player == Player::White ? whiteOff : blackOff; }
    std::optional<Player> Winner() const noexcept {
        if (whiteOff == GameState::CheckersPerSide) return Player::White;
        if (blackOff == GameState::CheckersPerSide) return Player::Black;
        return std::nullopt;
    }
};

Counts CountsOf(const GameState& state) noexcept {
    return Counts{state.CopyPoints(), state.WhiteOff(), state.BlackOff()};
}

// The same arithmetic as applying a known legal turn, without the checks and the new object.
Counts CountsAfter(const GameState& state, const TurnMove& move) noexcept {
    // Steps are applied in order, so a checker that moves twice adds to its intermediate point and
    // then takes itself off again, leaving that point unchanged. The sign makes one formula serve
    // both sides: a Black checker leaving a point at -3 subtracts -1 and gives -2.
    Counts counts = CountsOf(state);
    const Player mover = state.ToMove();
    const int sign = Sign(mover);
    for (const CheckerMove& step : move.Steps()) {
        counts.points[static_cast<std::size_t>(step.From())] -= sign;
        if (step.IsBearOff()) {
            ++(mover == Player::White ? counts.whiteOff : counts.blackOff);
        } else {
            counts.points[static_cast<std::size_t>(step.To())] += sign;
        }
    }
    return counts;
}

// Multiplying by s makes the player's own checkers positive and the opponent's negative, so the
// same code scores either side. In the starting position each side gets -120 for the head, +3 for
// one point, +12 for checkers still behind it and -360 for pips, which is -465, so the difference
// between the sides is 0.
std::int64_t FeaturesOf(const Counts& counts, Player player) noexcept {
    const int s = Sign(player);
    const int h = HeadPoint(player);
    const int g = HeadPoint(Opponent(player));
    const Points& points = counts.points;

    // behindBefore[q]: opponent checkers on the opponent's route positions 0..q-1, the ones that
    // still have to pass the point at opponent route position q.
    std::array<int, 25> behindBefore{};
    // Builds prefix sums along the opponent's route; max drops the player's own checkers, which
    // come out negative here. The array has 25 entries because entry q + 1 is written for q up to
    // 23.
    for (int q = 0; q < 24; ++q) {
        const int c = -s * points[static_cast<std::size_t>((g + q) % 24)];
        behindBefore[static_cast<std::size_t>(q) + 1] =
            behindBefore[static_cast<std::size_t>(q)] + std::max(c, 0);
    }

    std::int64_t score = 80 * counts.Off(player) - 8 * std::max(0, s * points[static_cast<std::size_t>(h)]);
    int run = 0;
    // Walks the player's route from the head, not the array, so a Black run continues from point
    // 23 to point 0, while a run cannot join the end of the route to its start.
    for (int j = 0; j < 24; ++j) {
        const int p = (h + j) % 24;
        const int e = s * points[static_cast<std::size_t>(p)];
        if (e <= 0) {
            run = 0;
            continue;
        }
        // The same physical point measured on the opponent's route, which is what behindBefore is
        // indexed by.
        const int q = (p - g + 24) % 24;
        const int behind = behindBefore[static_cast<std::size_t>(q)];
        ++run;
        // Five checkers on one point at j = 10 cost 4; the same stack at j = 0 or from j = 18 on
        // costs nothing here.
        if (e > 3 && j >= 1 && j <= 17) score -= 2 * (e - 3);  // a tall stack outside head and home
        // Three adjacent points earn 3 + 7 + 7 = 17, while three separate ones earn 9.
        score += run < 2 ? 3 : 7;                              // first point of a run, or a joined one
        score += 2 * std::min(behind, 6);
        score -= static_cast<std::int64_t>(e) * (24 - j);  // pips still to travel
    }
    return score;
}

// Feature scores stay far below WinScore in size, so a finished game outranks every unfinished
// one. Swapping the player only flips the sign, which lets the reply search treat the minimum for
// the bot as the opponent's best.
std::int64_t EvaluateOf(const Counts& counts, Player player) noexcept {
    if (const auto winner = counts.Winner()) {
        return *winner == player ? HeuristicBot::WinScore : -HeuristicBot::WinScore;
    }
    return FeaturesOf(counts, player) - FeaturesOf(counts, Opponent(player));
}

std::int64_t BeginnerScoreOf(const Counts& counts, Player player,
                             const HeuristicBot::BoardKey& key) noexcept {
    if (const auto winner = counts.Winner()) {
        return *winner == player ? HeuristicBot::WinScore : -HeuristicBot::WinScore;
    }
    const int s = Sign(player);
    const int h = HeadPoint(player);
    std::int64_t score = 100 * counts.Off(player);
    for (int p = 0; p < 24; ++p) {
        const int own = s * counts.points[static_cast<std::size_t>(p)];
        // For Black on point 2 the distance travelled is (2 - 12 + 24) % 24 = 14, so each checker
        // there costs 10.
        if (own > 0) score -= static_cast<std::int64_t>(own) * (24 - (p - h + 24) % 24);
    }
    // The remainder 0..16 becomes -24..24 in steps of 3, enough to reorder turns whose race scores
    // are close but not to outweigh a win.
    const auto jitter = static_cast<std::int64_t>(key.Variation() % 17);
    return score + jitter * 3 - 24;
}

// An open-addressing set of board keys, cleared in constant time by a generation stamp so that the
// reply search reuses one table for every root and roll without allocating.
class KeySet {
public:
    // The size must stay a power of two, because mask = size - 1 selects the index bits; Grow
    // keeps this by doubling.
    KeySet() { Resize(64); }

    // Raising the generation makes every stored stamp stale at once. Stamp 0 marks a slot never
    // used, so the generation must not be 0.
    void Clear() noexcept {
        count = 0;
        if (++generation == 0) {  // the stamps wrapped: forget them for real
            std::fill(stamps.begin(), stamps.end(), 0u);
            generation = 1;
        }
    }

    // True when the key was not in the set (it is now).
    bool Insert(const HeuristicBot::BoardKey& key) {
        // Keeps the table at most half full: with 64 slots, the insert that finds 32 keys grows it
        // to 128. The free slots are what ends the probe loop below, and growing must come before
        // the index is computed.
        if ((count + 1) * 2 > slots.size()) Grow();
        std::size_t index = Slot(key);
        // Linear probing; a slot with an old stamp counts as empty. Keys are not removed one by
        // one, so a probe chain has no gaps.
        while (stamps[index] == generation) {
            if (slots[index] == key) return false;
            index = (index + 1) & mask;
        }
        stamps[index] = generation;
        slots[index] = key;
        ++count;
        return true;
    }

private:
    std::size_t Slot(const HeuristicBot::BoardKey& key) const noexcept {
        // Fibonacci hashing spreads the 32-bit hash over the table's index bits.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key.Hash()) * 0x9E3779B97F4A7C15ull) >>
                                        32) &
               mask;
    }

    // Discards the contents, so Grow has to copy the live keys out first.
    void Resize(std::size_t size) {
        slots.assign(size, HeuristicBot::BoardKey());
        stamps.assign(size, 0u);
        mask = size - 1;
        generation = 1;
        count = 0;
    }

    // Reinserting cannot trigger another growth, since the live keys fill at most a quarter of the
    // doubled table.
    void Grow() {
        std::vector<HeuristicBot::BoardKey> live;
        live.reserve(count);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (stamps[i] == generation) live.push_back(slots[i]);
        }
        Resize(slots.size() * 2);
        for (const auto& key : live) Insert(key);
    }

    // An entry means something only while its stamp equals the current generation.
    std::vector<HeuristicBot::BoardKey> slots;
    std::vector<std::uint32_t> stamps;
    std::size_t mask = 0;
    std::size_t count = 0;
    std::uint32_t generation = 1;
};

void ValidateDifficulty(BotDifficulty difficulty) {
    const auto value = static_cast<std::int32_t>(difficulty);
    if (value < 0 || value > 2) throw ArgumentOutOfRangeError("difficulty");
}

}  // namespace

// Adding 15 maps -15..15 to 0..30, which fits five bits; twelve points take 60 bits and leave four
// for an off count of 0..15. Nothing is checked, and a value outside these ranges would spill into
// its neighbours and break the uniqueness of keys.
HeuristicBot::BoardKey HeuristicBot::BoardKey::FromCounts(
    std::span<const std::int32_t, GameState::PointCount> points, int whiteOff, int blackOff) noexcept {
    BoardKey key;
    key.low = static_cast<std::uint64_t>(whiteOff) << 60;
    key.high = static_cast<std::uint64_t>(blackOff) << 60;
    for (int k = 0; k < 12; ++k) {
        key.low |= static_cast<std::uint64_t>(points[static_cast<std::size_t>(k)] + 15) << (5 * k);
        key.high |= static_cast<std::uint64_t>(points[static_cast<std::size_t>(12 + k)] + 15) << (5 * k);
    }
    return key;
}

HeuristicBot::BoardKey::BoardKey(const GameState& state, const TurnMove& move) noexcept {
    const Counts counts = CountsAfter(state, move);
    *this = FromCounts(counts.points, counts.whiteOff, counts.blackOff);
}

// Different positions may share a hash; KeySet compares whole keys, so a collision only costs
// extra probes.
std::uint32_t HeuristicBot::BoardKey::Hash() const noexcept {
    const std::uint64_t x = low ^ high;
    return static_cast<std::uint32_t>(x) ^ static_cast<std::uint32_t>(x >> 32);
}

// Multiplying only the high word keeps the two halves from being interchangeable. The unsigned
// products wrap modulo 2^64 by design of the type, so the value is the same on every platform.
std::uint64_t HeuristicBot::BoardKey::Variation() const noexcept {
    std::uint64_t z = (high * 0x9E3779B97F4A7C15ull) ^ low;
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    return z ^ (z >> 27);
}

const std::array<Dice, 21>& HeuristicBot::ReplyRolls() noexcept {
    // The order decides which rolls count when the budget runs out: the 15 non-doubles come first,
    // the 6 doubles last.
    static const std::array<Dice, 21> rolls = {
        Dice(1, 2), Dice(3, 4), Dice(5, 6), Dice(2, 5), Dice(1, 6), Dice(2, 3), Dice(4, 5),
        Dice(1, 3), Dice(2, 4), Dice(3, 5), Dice(4, 6), Dice(1, 4), Dice(2, 6), Dice(1, 5),
        Dice(3, 6), Dice(1, 1), Dice(6, 6), Dice(3, 3), Dice(4, 4), Dice(2, 2), Dice(5, 5),
    };
    return rolls;
}

std::int64_t HeuristicBot::Evaluate(const GameState& state, Player player) {
    GameState::Opponent(player);  // validates the player
    return EvaluateOf(CountsOf(state), player);
}

std::int64_t HeuristicBot::Features(const GameState& state, Player player) {
    // Without this check an invalid player would be given sign -1 and scored like Black.
    GameState::Opponent(player);
    return FeaturesOf(CountsOf(state), player);
}

std::int64_t HeuristicBot::BeginnerScore(const GameState& state, Player player, const BoardKey& key) {
    GameState::Opponent(player);
    return BeginnerScoreOf(CountsOf(state), player, key);
}

// With limit 3 and scores 9, 7, 7, a new 8 goes to index 1 and the last 7 is erased, while a new 7
// lands at index 3 and is dropped.
void HeuristicBot::KeepBestRoots(std::vector<Candidate>& roots, const Candidate& candidate, int limit) {
    std::size_t index = 0;
    while (index < roots.size() && roots[index].Score >= candidate.Score) ++index;
    // The negative test must come first, because the cast would turn a negative limit into a huge
    // one.
    if (limit < 0 || index >= static_cast<std::size_t>(limit)) return;
    roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(index), candidate);
    if (roots.size() > static_cast<std::size_t>(limit)) roots.erase(roots.begin() + limit);
}

TurnMove HeuristicBot::ChooseTurn(const GameStatePtr& state, Dice dice, BotDifficulty difficulty,
                                  const std::stop_token& cancellation) {
    return AnalyzeTurn(state, dice, difficulty, std::nullopt, cancellation).Move;
}

BotDecision HeuristicBot::AnalyzeTurn(const GameStatePtr& state, Dice dice, BotDifficulty difficulty,
                                      const std::optional<BotSearchOptions>& options,
                                      const std::stop_token& cancellation) {
    // 1. Arguments.
    ValidateDifficulty(difficulty);
    ThrowIfCancellationRequested(cancellation);
    const BotSearchOptions limits = options.value_or(BotSearchOptions());
    const bool expert = difficulty == BotDifficulty::Expert;

    // 2. Every legal turn, with no budget.
    TurnList legal;
    int rootNodes = 0;
    RulesEngine::TryGetLegalTurns(state, dice, nullptr, legal, rootNodes, cancellation);
    if (legal.empty()) throw InvalidMoveException(InvalidMoveException::FinishedGameBotMessage);

    BotDecision decision;
    decision.Difficulty = difficulty;
    decision.LegalTurnCount = static_cast<std::int32_t>(legal.size());
    decision.RootSearchNodes = rootNodes;

    // 3. Root pass: one score per distinct resulting position; the first turn reaching a position
    // stands for it.
    const Player mover = state->ToMove();
    KeySet seen;
    std::optional<Candidate> best;
    bool bestWon = false;
    std::vector<Candidate> roots;
    for (const TurnMove& turn : legal) {
        ThrowIfCancellationRequested(cancellation);
        const Counts next = CountsAfter(*state, turn);
        const BoardKey key = BoardKey::FromCounts(next.points, next.whiteOff, next.blackOff);
        // Different step sequences often reach the same position; skipping repeats keeps them from
        // filling several of the few root places.
        if (!seen.Insert(key)) continue;
        ++decision.DistinctPositionCount;
        ++decision.EvaluatedPositions;
        const std::int64_t score = difficulty == BotDifficulty::Beginner ? BeginnerScoreOf(next, mover, key)
                                                                         : EvaluateOf(next, mover);
        Candidate candidate{turn, nullptr, score};
        // Strictly greater, so the earliest turn wins a tie, matching the order that KeepBestRoots
        // gives to equals.
        if (!best || score > best->Score) {
            best = candidate;
            bestWon = next.Winner() == mover;
        }
        if (expert) KeepBestRoots(roots, candidate, limits.MaxRootCandidates());
    }
    assert(best.has_value());
    decision.Move = best->Move;

    // 4. Everything but a real expert decision ends here.
    if (!expert || roots.size() < 2 || bestWon) {
        decision.ConsideredRootPositions = decision.DistinctPositionCount;
        return decision;
    }

    // 5. Reply search: every roll against every root, all under one budget. A roll counts only when
    // every root finished it.
    for (Candidate& root : roots) root.State = RulesEngine::ApplyKnownLegalTurn(state, root.Move);
    SearchBudget budget(limits.MaxReplyNodes());
    std::vector<std::int64_t> totals(roots.size(), 0);
    // Holds the current roll only. Keeping it apart from totals means an abandoned roll leaves no
    // partial sums that would favour the roots searched first.
    std::vector<std::int64_t> worst(roots.size(), 0);
    TurnList replies;
    KeySet replySeen;
    for (const Dice& roll : ReplyRolls()) {
        ThrowIfCancellationRequested(cancellation);
        bool finished = true;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            ThrowIfCancellationRequested(cancellation);
            const GameState& position = *roots[i].State;
            int visited = 0;
            if (!RulesEngine::TryGetLegalTurns(roots[i].State, roll, &budget, replies, visited,
                                               cancellation)) {
                finished = false;
                break;
            }
            // Keys from an earlier roll or root would otherwise hide replies that belong in this
            // minimum.
            replySeen.Clear();
            std::int64_t minimum = std::numeric_limits<std::int64_t>::max();
            for (const TurnMove& reply : replies) {
                const Counts after = CountsAfter(position, reply);
                if (!replySeen.Insert(BoardKey::FromCounts(after.points, after.whiteOff, after.blackOff)))
                    continue;
                ++decision.EvaluatedPositions;
                // Scored for the bot although the opponent moved, so a reply that wins the game
                // for the opponent gives -1000000.
                minimum = std::min(minimum, EvaluateOf(after, mover));
            }
            // A root is never a finished game here (a won root would have ended the search in step
            // 4), so every root has at least one reply.
            assert(!replies.empty());
            worst[i] = minimum;
        }
        if (!finished) {
            decision.BudgetExhausted = true;
            break;
        }
        // A non-double can fall in two ways, so all 21 rolls weigh 15 * 2 + 6 = 36. A worst score
        // of -40 adds -80 for 1-2 but -40 for 3-3.
        const std::int64_t weight = roll.IsDouble() ? 1 : 2;
        for (std::size_t i = 0; i < roots.size(); ++i) totals[i] += worst[i] * weight;
        ++decision.CompletedRolls;
    }

    // 6. The first root with the strictly highest total; the static best when no roll completed.
    if (decision.CompletedRolls > 0) {
        // Totals need no division, since every root has been summed over the same rolls. Roots are
        // in descending static order, so a tie keeps the one with the better or earlier static
        // score.
        std::size_t chosen = 0;
        for (std::size_t i = 1; i < roots.size(); ++i) {
            if (totals[i] > totals[chosen]) chosen = i;
        }
        decision.Move = roots[chosen].Move;
    }
    // Counts the reply searches only; the nodes of the unbudgeted root listing are reported in
    // RootSearchNodes.
    decision.ReplySearchNodes = budget.Used();
    decision.ConsideredRootPositions = static_cast<std::int32_t>(roots.size());
    return decision;
}

}  // namespace velmo
