/*
 * Holds the bot's scoring, position keys, candidate list and turn choice to hand-worked numbers
 * and to a slow model of the expert. The scoring tests fix exact integers, which matters since the
 * model calls the same Evaluate and could not expose an error in it. The expert tests compare
 * AnalyzeTurn with Reference, which replays the search on whole positions and records the choice
 * and node count after each roll. Those records supply the budgets that stop the real search at a
 * chosen roll. One self-play corpus is built for the expert fixture, and its tests only read it.
 */
#include "rules/heuristic_bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

#include "bot_test_games.h"
#include "common/errors.h"
#include "rules/cancellation.h"
#include "rules/invalid_move_exception.h"
#include "rules/rules_engine.h"
#include "rules_test_positions.h"

namespace velmo {
namespace {

using testing::Position;

constexpr BotDifficulty kLevels[] = {BotDifficulty::Beginner, BotDifficulty::Intermediate,
                                     BotDifficulty::Expert};

const TurnMove kOpening35{CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)};

TEST(HeuristicBotScoreTest, WorkedNumbersOfTheOpening) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    // Fifteen checkers on the head cost 8 * 15 = 120, and the head point gives 3 + 12 - 15 * 24 =
    // -345, together -465. Both sides start alike, so the evaluation is 0.
    EXPECT_EQ(HeuristicBot::Features(*start, Player::White), -465);
    EXPECT_EQ(HeuristicBot::Features(*start, Player::Black), -465);
    EXPECT_EQ(HeuristicBot::Evaluate(*start, Player::White), 0);

    const GameStatePtr after = RulesEngine::ApplyTurn(start, Dice(3, 5), kOpening35);
    // Fourteen stay on the head: -112 for the head, 3 + 12 - 14 * 24 = -321 for its point, and 3 +
    // 12 - 16 = -1 for the checker on 8, in all -434. Black is unchanged, so the gain is -434 +
    // 465 = 31.
    EXPECT_EQ(HeuristicBot::Features(*after, Player::White), -434);
    EXPECT_EQ(HeuristicBot::Features(*after, Player::Black), -465);
    EXPECT_EQ(HeuristicBot::Evaluate(*after, Player::White), 31);
    EXPECT_EQ(HeuristicBot::Evaluate(*after, Player::Black), -31);

    const HeuristicBot::BoardKey key(*start, kOpening35);
    EXPECT_EQ(key.Variation() % 17, 14u);
    EXPECT_EQ(HeuristicBot::BeginnerScore(*after, Player::White, key), -334);
}

TEST(HeuristicBotScoreTest, FeatureTermsOnAHandBuiltPosition) {
    // White: 3 on the head, a run of 5, 6, 7 (4 on 6 is a tall stack), 4 on home point 20 (not tall
    // there), 2 off. Black: 13 on its head 12, 2 on point 3.
    const GameStatePtr state = Position({{0, 3}, {5, 1}, {6, 4}, {7, 1}, {20, 4}, {12, -13}, {3, -2}}, 2, 0);
    // White; "behind" counts Black checkers that still have to pass the point (at least 13 for each).
    //  80*2 - 8*3                         = 136
    //  point 0  (j 0):   3 + 12 - 3*24    = -57
    //  point 5  (j 5):   3 + 12 - 1*19    = -4
    //  point 6  (j 6):  -2 + 7 + 12 - 4*18 = -55   (tall stack, second point of the run)
    //  point 7  (j 7):   7 + 12 - 1*17    = 2
    //  point 20 (j 20):  3 + 12 - 4*4     = -1    (home: no tall-stack term)
    EXPECT_EQ(HeuristicBot::Features(*state, Player::White), 21);
    // Black: head 12 holds 13 (-104), with 9 White checkers still to pass it; point 3 (route
    // position 15) has the 3 White checkers on the head still to pass it.
    //  point 12 (j 0):   3 + 12 - 13*24   = -297
    //  point 3  (j 15):  3 + 6 - 2*9      = -9
    EXPECT_EQ(HeuristicBot::Features(*state, Player::Black), -104 - 297 - 9);
    EXPECT_EQ(HeuristicBot::Evaluate(*state, Player::White), 21 + 410);
}

TEST(HeuristicBotScoreTest, FinishedPositionsScoreAsWinOrLoss) {
    // White has all 15 off, so a fixed win value replaces the usual sum in both scorers, with the
    // sign set by the side asked about.
    const GameStatePtr won = Position({{10, -15}}, 15, 0, Player::Black, Player::White, 30, 29);
    EXPECT_EQ(HeuristicBot::Evaluate(*won, Player::White), 1000000);
    EXPECT_EQ(HeuristicBot::Evaluate(*won, Player::Black), -1000000);
    const HeuristicBot::BoardKey key(*won, TurnMove::Pass());
    EXPECT_EQ(HeuristicBot::BeginnerScore(*won, Player::White, key), 1000000);
    EXPECT_EQ(HeuristicBot::BeginnerScore(*won, Player::Black, key), -1000000);
}

TEST(HeuristicBotKeyTest, PacksCountsAndOffCountsOnly) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    const HeuristicBot::BoardKey key(*start, kOpening35);
    // The literal words pin the exact bit layout and hash. The equality checks further down would
    // still pass if the layout changed consistently.
    EXPECT_EQ(key.Low(), 0x07bdf07bdef7bdfdull);
    EXPECT_EQ(key.High(), 0x07bdef7bdef7bde0ull);
    EXPECT_EQ(key.Hash(), 0x1f1du);

    // The key of a position equals the key of any route to it, whoever is to move.
    const GameStatePtr after = RulesEngine::ApplyKnownLegalTurn(start, kOpening35);
    EXPECT_EQ(HeuristicBot::BoardKey(*after, TurnMove::Pass()), key);
    EXPECT_EQ(HeuristicBot::BoardKey(*start, TurnMove{CheckerMove(0, 5, 5), CheckerMove(5, 8, 3)}), key);
    EXPECT_NE(HeuristicBot::BoardKey(*start, TurnMove{CheckerMove(0, 3, 3), CheckerMove(0, 5, 5)}), key);

    // Off counts sit in the top bits of each word.
    const GameStatePtr off = Position({{23, 1}, {12, -14}}, 14, 1);
    const HeuristicBot::BoardKey offKey(*off, TurnMove::Pass());
    // A shift by 60 leaves four bits, enough for 0 to 15 off. White's count is in the low word and
    // Black's in the high one.
    EXPECT_EQ(offKey.Low() >> 60, 14u);
    EXPECT_EQ(offKey.High() >> 60, 1u);
}

TEST(HeuristicBotKeyTest, KeepBestRootsKeepsOrderAndLimit) {
    // The id is stored as the source point so that it can be read back from the kept list. The
    // state is null because ranking goes by the score.
    auto make = [](int score, int id) {
        return HeuristicBot::Candidate{TurnMove{CheckerMove(id, id + 1, 1)}, nullptr, score};
    };
    std::vector<HeuristicBot::Candidate> roots;
    // With limit 4 the list reaches 9, 7, 5, 5 and refuses the 1. The second 7 goes behind the
    // first and pushes out the later 5, then the 6 pushes out the remaining one.
    const std::pair<int, int> arrivals[] = {{5, 0}, {7, 1}, {5, 2}, {9, 3}, {1, 4}, {7, 5}, {6, 6}};
    for (const auto& [score, id] : arrivals) HeuristicBot::KeepBestRoots(roots, make(score, id), 4);
    std::vector<int> ids;
    for (const auto& root : roots) ids.push_back(root.Move[0].From());
    // 9, the two 7s in arrival order, then 6; the 5s and the 1 fell beyond the limit.
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 5, 6}));

    std::vector<HeuristicBot::Candidate> one;
    HeuristicBot::KeepBestRoots(one, make(3, 0), 1);
    HeuristicBot::KeepBestRoots(one, make(3, 1), 1);  // equal: dropped
    HeuristicBot::KeepBestRoots(one, make(4, 2), 1);  // better: replaces
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Move[0].From(), 2);
}

TEST(HeuristicBotKeyTest, ReplyRollsCoverEveryRollOnce) {
    std::set<std::pair<int, int>> seen;
    int weight = 0;
    for (const Dice& roll : HeuristicBot::ReplyRolls()) {
        seen.insert({std::min(roll.First(), roll.Second()), std::max(roll.First(), roll.Second())});
        weight += roll.IsDouble() ? 1 : 2;
    }
    EXPECT_EQ(seen.size(), 21u);
    // 15 mixed rolls at weight 2 and 6 doubles at weight 1 make 36. A repeated roll would leave
    // the set at 21 but raise this sum.
    EXPECT_EQ(weight, 36);
    // The order of the list matters as well as its content, because a search cut short by its
    // budget is judged on a prefix of it.
    EXPECT_EQ(HeuristicBot::ReplyRolls().front(), Dice(1, 2));
    EXPECT_EQ(HeuristicBot::ReplyRolls().back(), Dice(5, 5));
}

TEST(HeuristicBotTest, EveryLevelTakesTheWinningTurn) {
    // White bears off from 22 and 23 with 2-1, or only one checker via 22/23 23/off.
    const GameStatePtr state = Position({{22, 1}, {23, 1}, {12, -15}}, 13, 0);
    for (BotDifficulty level : kLevels) {
        const BotDecision decision = HeuristicBot::AnalyzeTurn(state, Dice(2, 1), level, std::nullopt);
        const GameStatePtr next = RulesEngine::ApplyTurn(state, Dice(2, 1), decision.Move);
        ASSERT_TRUE(next->IsFinished()) << static_cast<int>(level);
        EXPECT_EQ(next->Result()->Winner(), Player::White);
        // A winning root ends the decision before any reply is searched, so the node and roll
        // counts stay at zero even for the expert, and the roots are not trimmed.
        EXPECT_EQ(decision.ReplySearchNodes, 0);
        EXPECT_EQ(decision.CompletedRolls, 0);
        EXPECT_FALSE(decision.BudgetExhausted);
        EXPECT_EQ(decision.ConsideredRootPositions, decision.DistinctPositionCount);
        EXPECT_GE(decision.DistinctPositionCount, 2);
    }
}

TEST(HeuristicBotTest, ForcedPassIsReturnedByEveryLevel) {
    // Steps of 1 and 2 from the head land on points held by Black, and so does the sum's first
    // step, so nothing can move. The pass is still listed as the one legal turn and is still
    // scored, hence counts of 1 rather than 0.
    const GameStatePtr state = Position({{0, 15}, {1, -7}, {2, -8}});
    for (BotDifficulty level : kLevels) {
        const BotDecision decision = HeuristicBot::AnalyzeTurn(state, Dice(1, 2), level, std::nullopt);
        EXPECT_TRUE(decision.Move.IsPass());
        EXPECT_EQ(decision.LegalTurnCount, 1);
        EXPECT_EQ(decision.DistinctPositionCount, 1);
        EXPECT_EQ(decision.ConsideredRootPositions, 1);
        EXPECT_EQ(decision.CompletedRolls, 0);
        EXPECT_EQ(decision.EvaluatedPositions, 1);
        EXPECT_EQ(decision.Difficulty, level);
    }
}

TEST(HeuristicBotTest, TurnsToTheSamePositionCountOnceAndTheFirstStands) {
    // Opening 3-5: 0/3 3/8 and 0/5 5/8 reach the same position.
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    for (BotDifficulty level : kLevels) {
        const BotDecision decision = HeuristicBot::AnalyzeTurn(start, Dice(3, 5), level, std::nullopt);
        // Playing 0/3 0/5 with two checkers would add a third turn and a second position; the
        // counts show it is not legal from the opening.
        EXPECT_EQ(decision.LegalTurnCount, 2);
        EXPECT_EQ(decision.DistinctPositionCount, 1);
        EXPECT_EQ(decision.EvaluatedPositions, 1);
        EXPECT_EQ(decision.Move, kOpening35);
        EXPECT_GT(decision.RootSearchNodes, 0);
    }
}

TEST(HeuristicBotTest, ArgumentErrors) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    for (int bad : {-1, 3}) {
        try {
            HeuristicBot::AnalyzeTurn(start, Dice(3, 5), static_cast<BotDifficulty>(bad), std::nullopt);
            FAIL() << bad;
        } catch (const ArgumentOutOfRangeError& error) {
            EXPECT_EQ(error.ParamName(), "difficulty");
        }
    }
    try {
        HeuristicBot::ChooseTurn(nullptr, Dice(3, 5), BotDifficulty::Expert);
        FAIL();
    } catch (const ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "state");
    }
    // A default roll is 0-0 and fails as an argument. 4-4 is a well-formed roll but is refused in
    // the opening position, with the move error instead.
    EXPECT_THROW(HeuristicBot::ChooseTurn(start, Dice(), BotDifficulty::Expert), ArgumentError);
    EXPECT_THROW(HeuristicBot::ChooseTurn(start, Dice(4, 4), BotDifficulty::Expert), InvalidMoveException);

    const GameStatePtr finished = Position({{10, -15}}, 15, 0, Player::Black, Player::White, 30, 29);
    try {
        HeuristicBot::ChooseTurn(finished, Dice(3, 5), BotDifficulty::Beginner);
        FAIL();
    } catch (const InvalidMoveException& error) {
        EXPECT_STREQ(error.what(), "A finished game has no bot turn.");
    }

    std::stop_source stop;
    // The stop is requested before the call, and this roll leads to just one distinct position, so
    // the token has to be noticed without relying on the reply search.
    stop.request_stop();
    for (BotDifficulty level : kLevels) {
        EXPECT_THROW(HeuristicBot::ChooseTurn(start, Dice(3, 5), level, stop.get_token()),
                     OperationCanceledError);
    }
}

TEST(BotSearchOptionsTest, Limits) {
    EXPECT_EQ(BotSearchOptions().MaxReplyNodes(), 24000);
    EXPECT_EQ(BotSearchOptions().MaxRootCandidates(), 8);
    // Both ends are inclusive: 0 to 500000 nodes and 1 to 16 roots. The last refused row breaks
    // both limits and must name the node count.
    EXPECT_NO_THROW(BotSearchOptions(500000, 16));
    EXPECT_NO_THROW(BotSearchOptions(0, 1));
    const std::tuple<int, int, const char*> refused[] = {
        {500001, 8, "maxReplyNodes"},   {-1, 8, "maxReplyNodes"},     {100, 0, "maxRootCandidates"},
        {100, 17, "maxRootCandidates"}, {500001, 0, "maxReplyNodes"},
    };
    for (const auto& [nodes, roots, name] : refused) {
        try {
            BotSearchOptions options(nodes, roots);
            FAIL() << nodes << " " << roots;
        } catch (const ArgumentOutOfRangeError& error) {
            EXPECT_EQ(error.ParamName(), name) << nodes << " " << roots;
        }
    }
}

// A plain reading of the expert: no de-duplication of replies (it cannot change a minimum), real
// positions for every reply, and the nodes of every reply search counted without a budget.
struct ReferenceExpert {
    TurnMove Move;                        // the choice after all rolls asked for
    std::vector<TurnMove> MoveAfterRoll;  // the choice had the search stopped after each roll
    std::vector<int> NodesAfterRoll;      // budget units used after each complete roll
    int EvaluatedPositions = 0;
    // Stays false when there is one distinct root or the best root ends the game. The per-roll
    // vectors are then empty, and back() on them would be undefined.
    bool Searched = false;
};

using CountsKey = std::tuple<std::array<std::int32_t, 24>, int, int>;
// The side to move is left out, which is enough here because the positions compared in one set
// come from the same parent.
CountsKey KeyOf(const GameState& s) {
    return {s.CopyPoints(), s.WhiteOff(), s.BlackOff()};
}

ReferenceExpert Reference(const GameStatePtr& state, Dice dice, int maxRoots, int rollsToUse) {
    ReferenceExpert out;
    const Player mover = state->ToMove();
    const TurnListPtr legal = RulesEngine::GetLegalTurns(state, dice);
    std::set<CountsKey> seen;
    std::vector<HeuristicBot::Candidate> distinct;
    for (const TurnMove& turn : *legal) {
        GameStatePtr next = RulesEngine::ApplyKnownLegalTurn(state, turn);
        // The first turn to reach a position represents it, as in the bot.
        if (!seen.insert(KeyOf(*next)).second) continue;
        distinct.push_back({turn, next, HeuristicBot::Evaluate(*next, mover)});
    }
    out.EvaluatedPositions = static_cast<int>(distinct.size());
    // Stable, so equal scores keep the order of the legal-turn list. That order decides ties here
    // and again in the final choice.
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const auto& a, const auto& b) { return a.Score > b.Score; });
    out.Move = distinct.front().Move;
    if (distinct.size() < 2 || distinct.front().State->IsFinished()) return out;
    if (distinct.size() > static_cast<std::size_t>(maxRoots))
        distinct.resize(static_cast<std::size_t>(maxRoots));
    out.Searched = true;
    std::vector<std::int64_t> totals(distinct.size(), 0);
    int nodes = 0;
    for (int r = 0; r < rollsToUse; ++r) {
        const Dice roll = HeuristicBot::ReplyRolls()[static_cast<std::size_t>(r)];
        // The roll is the outer loop, so after each pass every root has been scored over the same
        // rolls. That makes MoveAfterRoll a fair answer for a search stopped there.
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            TurnListPtr replies;
            int visited = 0;
            RulesEngine::TryGetLegalTurns(distinct[i].State, roll, nullptr, replies, visited);
            nodes += visited;
            std::int64_t worst = std::numeric_limits<std::int64_t>::max();
            std::set<CountsKey> replySeen;
            for (const TurnMove& reply : *replies) {
                const GameStatePtr after = RulesEngine::ApplyKnownLegalTurn(distinct[i].State, reply);
                if (replySeen.insert(KeyOf(*after)).second) ++out.EvaluatedPositions;
                // The opponent is taken to pick the reply worst for the mover. The list must hold
                // at least one turn, a pass when blocked, or the int64 maximum would remain and
                // overflow when doubled.
                worst = std::min(worst, HeuristicBot::Evaluate(*after, mover));
            }
            // A mixed roll comes up in two ways out of 36 and a double in one. The totals are not
            // divided by 36, since that would not change their ranking.
            totals[i] += worst * (roll.IsDouble() ? 1 : 2);
        }
        out.NodesAfterRoll.push_back(nodes);
        const auto best = std::max_element(totals.begin(), totals.end());  // the first of the highest
        out.MoveAfterRoll.push_back(distinct[static_cast<std::size_t>(best - totals.begin())].Move);
    }
    if (rollsToUse > 0) out.Move = out.MoveAfterRoll.back();
    return out;
}

class ExpertCorpusTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share the corpus and must leave it unchanged.
    static void SetUpTestSuite() { corpus = testing::SelfPlayPositions(2, 8, 13); }
    static inline std::vector<testing::BotPosition> corpus;
};

TEST_F(ExpertCorpusTest, MatchesThePlainReadingWithAnAmpleBudget) {
    ASSERT_GE(corpus.size(), 8u);
    int searched = 0;
    for (const auto& [state, roll] : corpus) {
        const ReferenceExpert expected = Reference(state, roll, 5, 21);
        // 500000 is the largest budget the options accept. The root limit of 5 must match the one
        // given to Reference.
        const BotDecision decision =
            HeuristicBot::AnalyzeTurn(state, roll, BotDifficulty::Expert, BotSearchOptions(500000, 5));
        EXPECT_EQ(decision.Move, expected.Move) << decision.Move.ToString();
        EXPECT_EQ(decision.EvaluatedPositions, expected.EvaluatedPositions);
        if (!expected.Searched) continue;
        ++searched;
        EXPECT_EQ(decision.CompletedRolls, 21);
        EXPECT_FALSE(decision.BudgetExhausted);
        EXPECT_EQ(decision.ReplySearchNodes, expected.NodesAfterRoll.back());
        EXPECT_LE(decision.ConsideredRootPositions, 5);
    }
    EXPECT_GE(searched, 4);
}

TEST_F(ExpertCorpusTest, BudgetCountsEveryNodeAndDropsThePartialRoll) {
    int checked = 0;
    for (const auto& [state, roll] : corpus) {
        const ReferenceExpert full = Reference(state, roll, 4, 21);
        if (!full.Searched) continue;
        ++checked;
        const BotDecision intermediate =
            HeuristicBot::AnalyzeTurn(state, roll, BotDifficulty::Intermediate, std::nullopt);
        // No budget at all: the static best, the whole (empty) budget marked as spent.
        const BotDecision none =
            HeuristicBot::AnalyzeTurn(state, roll, BotDifficulty::Expert, BotSearchOptions(0, 4));
        EXPECT_EQ(none.Move, intermediate.Move);
        EXPECT_EQ(none.CompletedRolls, 0);
        EXPECT_TRUE(none.BudgetExhausted);
        EXPECT_EQ(none.ReplySearchNodes, 0);
        EXPECT_GE(none.ConsideredRootPositions, 2);

        for (int rolls : {1, 7, 15, 20, 21}) {
            const int exact = full.NodesAfterRoll[static_cast<std::size_t>(rolls - 1)];
            const TurnMove& expected = full.MoveAfterRoll[static_cast<std::size_t>(rolls - 1)];
            // Exactly enough for `rolls` rolls, and one unit more (a roll begun but not finished).
            for (int budget : {exact, exact + 1}) {
                // Suppose 7 rolls need 900 units. With 900 nothing is left for roll 8; with 901
                // one unit is spent there and the partial roll is discarded. Both complete 7
                // rolls, report the whole budget as used and are marked exhausted. After roll 21
                // nothing remains to search, so a spare unit stays unspent and the flag stays
                // false.
                const BotDecision decision = HeuristicBot::AnalyzeTurn(state, roll, BotDifficulty::Expert,
                                                                       BotSearchOptions(budget, 4));
                const bool all = rolls == 21;
                EXPECT_EQ(decision.CompletedRolls, rolls) << budget;
                EXPECT_EQ(decision.BudgetExhausted, !all) << budget;
                EXPECT_EQ(decision.ReplySearchNodes, all ? exact : budget) << budget;
                EXPECT_EQ(decision.Move, expected) << rolls << " rolls, budget " << budget;
            }
        }
        // One unit short of the whole search: the last roll is dropped.
        const int total = full.NodesAfterRoll.back();
        const BotDecision shortOne =
            HeuristicBot::AnalyzeTurn(state, roll, BotDifficulty::Expert, BotSearchOptions(total - 1, 4));
        // The last roll lacks one unit, so 20 rolls count, yet the units spent on the dropped roll
        // are still reported.
        EXPECT_EQ(shortOne.CompletedRolls, 20);
        EXPECT_TRUE(shortOne.BudgetExhausted);
        EXPECT_EQ(shortOne.ReplySearchNodes, total - 1);
        if (checked == 3) break;
    }
    EXPECT_GE(checked, 3);
}

TEST_F(ExpertCorpusTest, SameInputsGiveTheSameDecision) {
    for (const auto& [state, roll] : corpus) {
        for (BotDifficulty level : kLevels) {
            const BotDecision a = HeuristicBot::AnalyzeTurn(state, roll, level, std::nullopt);
            const BotDecision b = HeuristicBot::AnalyzeTurn(state, roll, level, std::nullopt);
            EXPECT_EQ(a.Move, b.Move);
            EXPECT_EQ(a.EvaluatedPositions, b.EvaluatedPositions);
            EXPECT_EQ(a.ReplySearchNodes, b.ReplySearchNodes);
            EXPECT_EQ(a.CompletedRolls, b.CompletedRolls);
            // The choice is always one of the legal turns.
            const TurnListPtr legal = RulesEngine::GetLegalTurns(state, roll);
            EXPECT_NE(std::find(legal->begin(), legal->end(), a.Move), legal->end());
        }
    }
}

TEST_F(ExpertCorpusTest, BeginnerPlaysTheBestRaceScore) {
    for (const auto& [state, roll] : corpus) {
        const Player mover = state->ToMove();
        const TurnListPtr legal = RulesEngine::GetLegalTurns(state, roll);
        TurnMove best;
        std::int64_t bestScore = std::numeric_limits<std::int64_t>::min();
        for (const TurnMove& turn : *legal) {
            const GameStatePtr next = RulesEngine::ApplyKnownLegalTurn(state, turn);
            const std::int64_t score =
                HeuristicBot::BeginnerScore(*next, mover, HeuristicBot::BoardKey(*state, turn));
            // Strictly greater keeps the first of equal turns. No de-duplication is needed,
            // because a later turn to the same position has the same score and can't replace it.
            if (score > bestScore) {
                bestScore = score;
                best = turn;
            }
        }
        EXPECT_EQ(HeuristicBot::ChooseTurn(state, roll, BotDifficulty::Beginner), best);
    }
}

}  // namespace
}  // namespace velmo
