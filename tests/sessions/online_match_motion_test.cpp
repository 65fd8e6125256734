// The replay of board motion between two snapshots from the match's event log: what it animates,
// and every way a log that does not lead to the new snapshot gives the animation up.

#include <gtest/gtest.h>

#include <functional>

#include "backend/match_store.h"
#include "rules/rules_engine.h"
#include "services/wire_json.h"
#include "sessions/online_match_controller.h"

namespace velmo {
namespace {

// Plays a short real game through the rules engine, records it as turn and turn_started events,
// and feeds slices of that log to TryMotion together with the position on the board and the
// position expected at the end. Events are numbered on from sequence 10, so the first one is 11.
// Accepted logs must yield flights, a roll flag or pass notices, while the parameterised suite
// changes one thing in a good log and expects nothing back. The last tests cover the parser that
// produces such event lists and the comparison of a shown board with a game state.
BoardSnapshot Shown(const GameState& state) {
    BoardSnapshot snapshot;
    for (int i = 0; i < GameState::PointCount; ++i) snapshot.Points[static_cast<std::size_t>(i)] = state[i];
    snapshot.WhiteOff = state.WhiteOff();
    snapshot.BlackOff = state.BlackOff();
    return snapshot;
}

// The seat is read from state.ToMove(), so state must be the position before the turn is played;
// the position after it would name the other player.
MetaReplayEvent Turn(std::int64_t sequence, const GameState& state, const TurnMove& turn) {
    MetaReplayEvent event;
    event.sequence = sequence;
    event.kind = std::string("turn");
    MetaReplayPayload payload;
    payload.player = static_cast<int>(state.ToMove());
    std::vector<MetaStep> steps;
    for (const auto& step : turn.Steps()) steps.push_back(MetaStep{step.From(), step.To(), step.Die()});
    payload.steps = steps;
    event.payload = payload;
    return event;
}

// Here state is the position that the previous turn led to, with the dice of the player now to
// move. The position goes through the store's own conversion, so it has the form the backend
// reports.
MetaReplayEvent Started(std::int64_t sequence, const GameState& state, Dice dice) {
    MetaReplayEvent event;
    event.sequence = sequence;
    event.kind = std::string("turn_started");
    MetaReplayPayload payload;
    payload.position = backend::MatchStore::ToPositionReply(state);
    payload.dice = std::vector<std::int32_t>{dice.First(), dice.Second()};
    event.payload = payload;
    return event;
}

// White's opening turn, Black's reply roll and turn, White's next roll: the positions and the log
// after sequence 10.
struct Game {
    // Each member's initialiser reads the ones declared above it, so the declaration order is also
    // the order of play and must not be changed.
    GameStatePtr s0 = GameState::CreateInitial(Player::White);
    Dice d0{5, 3};
    TurnMove t0 = (*RulesEngine::GetLegalTurns(s0, d0))[0];
    GameStatePtr s1 = RulesEngine::ApplyTurn(s0, d0, t0);
    Dice d1{2, 6};
    TurnMove t1 = (*RulesEngine::GetLegalTurns(s1, d1))[0];
    GameStatePtr s2 = RulesEngine::ApplyTurn(s1, d1, t1);
    Dice d2{4, 4};
    // Turns are logged from the position before them and rolls from the position they start in, so
    // s1 serves both event 12 and event 13.
    std::vector<MetaReplayEvent> log{Turn(11, *s0, t0), Started(12, *s1, d1), Turn(13, *s1, t1),
                                     Started(14, *s2, d2)};
};

// The defaults double as the expected outcome of a refused log: no steps and no roll.
struct Replay {
    bool ok = false;
    std::vector<BoardMoveStep> steps;
    bool rolled = false;
    std::vector<BoardPassNotice> passes;
};

// The sequence already held is fixed at 10. The displayed board is separate from the initial state
// because it may already show a turn that the log has yet to confirm.
Replay Replayed(const std::vector<MetaReplayEvent>& events, std::int64_t through, const GameStatePtr& initial,
                Dice initialDice, const BoardSnapshot& displayed, const GameStatePtr& expected,
                Dice expectedDice) {
    Replay out;
    out.ok = OnlineMatchController::TryMotion(&events, 10, through, initial, initialDice, &displayed,
                                              expected, expectedDice, out.steps, out.rolled, out.passes);
    return out;
}

// The sign tells whose checker flies: 1 for White's t0 and -1 for Black's t1.
std::vector<BoardMoveStep> Flights(const TurnMove& turn, int sign) {
    std::vector<BoardMoveStep> out;
    for (const auto& step : turn.Steps())
        out.push_back(BoardMoveStep{sign, step.From(), step.To(), step.Die()});
    return out;
}

TEST(OnlineMotion, AnOpponentTurnAndTheNextRollAreAnimatedFromTheShownPosition) {
    Game g;
    std::vector<MetaReplayEvent> events(g.log.begin(), g.log.begin() + 2);
    auto replay = Replayed(events, 12, g.s0, g.d0, Shown(*g.s0), g.s1, g.d1);
    ASSERT_TRUE(replay.ok);
    EXPECT_EQ(replay.steps, Flights(g.t0, 1));
    EXPECT_TRUE(replay.rolled);
    EXPECT_TRUE(replay.passes.empty());
}

TEST(OnlineMotion, TheOwnConfirmedTurnIsNotFlownAgainButTheReplyIs) {
    Game g;
    auto replay =
        Replayed(g.log, 14, g.s0, g.d0, Shown(*g.s1), g.s2, g.d2);  // the draft of t0 is on the board
    ASSERT_TRUE(replay.ok);
    EXPECT_EQ(replay.steps, Flights(g.t1, -1));
}

TEST(OnlineMotion, TwoTurnsWithStepsAfterTheBoardMatchedAreNotAnimated) {
    Game g;
    // With s0 still on the board both t0 and t1 would have to fly, and a replay animates no more
    // than one turn with steps.
    EXPECT_FALSE(Replayed(g.log, 14, g.s0, g.d0, Shown(*g.s0), g.s2, g.d2).ok);
}

TEST(OnlineMotion, AForcedPassIsAnnouncedWithTheDiceInForce) {
    // White's head faces Black's checkers on the next six points: a roll of 1-2 cannot be played.
    std::vector<std::int32_t> points(24, 0);
    // Both sides have fifteen checkers: White's all stand on point 0, Black's are split into six
    // singles on points 1 to 6 and nine on point 12. Dice 1 and 2 lead from point 0 to points 1
    // and 2, both held by Black.
    points[0] = 15;
    for (int i = 1; i <= 6; ++i) points[static_cast<std::size_t>(i)] = -1;
    points[12] = -9;
    auto blocked = GameState::CreatePosition(std::span<const std::int32_t>(points), 0, 0, Player::White,
                                             Player::White, 3, 3);
    const Dice roll{1, 2};
    // Confirms the set-up first: if the roll could be played, a pass in the log would be illegal
    // and the test would say nothing about notices.
    ASSERT_TRUE((*RulesEngine::GetLegalTurns(blocked, roll))[0].IsPass());
    auto after = RulesEngine::ApplyTurn(blocked, roll, TurnMove::Pass());
    MetaReplayEvent pass;
    pass.sequence = 11;
    pass.kind = std::string("forced_pass");
    pass.payload = MetaReplayPayload{};
    // The event names the seat but no dice, so the 1 and 2 in the notice can come only from the
    // initial roll.
    pass.payload->player = 0;
    const Dice next{3, 4};
    auto replay =
        Replayed({pass, Started(12, *after, next)}, 12, blocked, roll, Shown(*blocked), after, next);
    ASSERT_TRUE(replay.ok);
    EXPECT_TRUE(replay.steps.empty());
    EXPECT_TRUE(replay.rolled);
    ASSERT_EQ(replay.passes.size(), 1u);
    // The notice carries the ply of the position in which the pass was forced, not that of the
    // position after it.
    EXPECT_EQ(replay.passes[0], (BoardPassNotice{0, 1, 2, blocked->Ply(), false}));
}

// breakIt may alter the events, the target sequence or the expected dice in place. The name
// becomes part of the test's name, where GoogleTest accepts only letters, digits and underscores.
struct BrokenLog {
    const char* name;
    std::function<void(Game&, std::vector<MetaReplayEvent>&, std::int64_t& through, Dice& expectedDice)>
        breakIt;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BrokenLog& value, std::ostream* out) {
    *out << value.name;
}

class BrokenLogs : public ::testing::TestWithParam<BrokenLog> {};

TEST_P(BrokenLogs, GiveUpTheAnimation) {
    Game g;
    // These inputs are the ones the first test sees accepted, so a refusal must come from the
    // single change made by breakIt.
    std::vector<MetaReplayEvent> events(g.log.begin(), g.log.begin() + 2);
    std::int64_t through = 12;
    Dice expectedDice = g.d1;
    GetParam().breakIt(g, events, through, expectedDice);
    Replay replay = Replayed(events, through, g.s0, g.d0, Shown(*g.s0), g.s1, expectedDice);
    EXPECT_FALSE(replay.ok);
    // Faults in the second event come after a good first turn, so this also checks that the
    // flights of t0 are not left behind in the output.
    EXPECT_TRUE(replay.steps.empty());
    EXPECT_FALSE(replay.rolled);
}

INSTANTIATE_TEST_SUITE_P(
    Motion, BrokenLogs,
    ::testing::Values(
        BrokenLog{"StartsAfterAGap",
                  [](Game&, auto& e, auto&, auto&) {
                      // The events become 12 and 13 while the session holds 10, so 11 is missing.
                      for (auto& x : e) x.sequence += 1;
                  }},
        BrokenLog{"RepeatsASequence", [](Game&, auto& e, auto&, auto&) { e[1].sequence = 11; }},
        BrokenLog{"EndsBeforeTheSnapshot", [](Game&, auto&, auto& through, auto&) { through = 13; }},
        BrokenLog{"HoldsAnOpeningRoll",
                  [](Game&, auto& e, auto&, auto&) { e[1].kind = std::string("opening_roll"); }},
        BrokenLog{"HoldsAnUnknownKind",
                  [](Game&, auto& e, auto&, auto&) { e[1].kind = std::string("chat"); }},
        BrokenLog{"ReportsAnotherPosition",
                  [](Game& g, auto& e, auto&, auto&) {
                      // The event claims s0, but playing t0 gives s1.
                      e[1].payload->position = backend::MatchStore::ToPositionReply(*g.s0);
                  }},
        BrokenLog{"RollsOtherDiceThanTheSnapshot", [](Game&, auto&, auto&, Dice& d) { d = Dice(1, 1); }},
        BrokenLog{"RollsADieOutOfRange",
                  [](Game&, auto& e, auto&, auto&) {
                      // 0 and 7 are the values just outside a die's range of 1 to 6.
                      e[1].payload->dice = std::vector<std::int32_t>{0, 7};
                  }},
        BrokenLog{"IsPlayedByTheWrongSeat", [](Game&, auto& e, auto&, auto&) { e[0].payload->player = 1; }},
        BrokenLog{"HoldsAnIllegalTurn",
                  [](Game&, auto& e, auto&, auto&) { (*e[0].payload->steps)[0] = MetaStep{5, 8, 3}; }},
        BrokenLog{"HasATurnWithoutSteps", [](Game&, auto& e, auto&, auto&) { e[0].payload->steps.reset(); }},
        BrokenLog{"HasAnEventWithoutPayload", [](Game&, auto& e, auto&, auto&) { e[1].payload.reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnlineMotion, TheEventsReplyIsParsedAsAnArrayAndNeverPastedIntoJson) {
    Game g;
    std::vector<MetaReplayEvent> events(g.log.begin(), g.log.begin() + 2);
    std::string body = "[";
    // The body already holds the opening bracket, so a size above 1 means that an event came
    // before and a comma is due.
    for (const auto& event : events) body += (body.size() > 1 ? "," : "") + ToJson(event);
    body += "]";
    auto parsed = OnlineMatchController::ParseMotionEvents(body);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    auto replay = Replayed(*parsed, 12, g.s0, g.d0, Shown(*g.s0), g.s1, g.d1);
    EXPECT_TRUE(replay.ok);
    // A blank reply counts as an empty list, not as a parse failure.
    EXPECT_EQ(OnlineMatchController::ParseMotionEvents(" ")->size(), 0u);

    // Some of these would pass if the reply were pasted behind an "events" key: the first would
    // give {"events":[],"x":1}, which is valid JSON. Parsed alone, none is an array of event
    // objects.
    for (const std::string& bad : {std::string(R"([],"x":1)"), body + R"(,"events":[])", std::string("{}"),
                                   std::string(R"({"events":[]})"), std::string("[1]"), std::string("[")})
        EXPECT_FALSE(OnlineMatchController::ParseMotionEvents(bad)) << bad;
}

TEST(OnlineMotion, SamePositionComparesOffCountsAndEveryPoint) {
    Game g;
    auto shown = Shown(*g.s1);
    EXPECT_TRUE(OnlineMatchController::SamePosition(shown, *g.s1));
    EXPECT_FALSE(OnlineMatchController::SamePosition(shown, *g.s0));
    // The points still agree with s1, so only the count of checkers borne off can make this
    // comparison fail.
    shown.WhiteOff = 1;
    EXPECT_FALSE(OnlineMatchController::SamePosition(shown, *g.s1));
}

}  // namespace
}  // namespace velmo
