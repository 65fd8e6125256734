/*
 * Pins the text form of a game state and the fingerprint computed from a state. Literal values fix
 * the exact output, and pairs of nearly equal positions show which fields must change it.
 */
#include "rules/state_fingerprint.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "rules/rules_engine.h"
#include "rules_test_positions.h"

namespace velmo {
namespace {

TEST(StateFingerprintTest, StartingPositionTextAndDigest) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    // After the two leading tags come first player, side to move, White's and Black's turn counts,
    // White's and Black's borne-off checkers, then points 0..23 with Black negative. A bar also
    // follows the last point.
    EXPECT_EQ(StateFingerprint::Text(*start),
              "long-velmo-state-v1|1.0|0|0|0|0|0|0|15|0|0|0|0|0|0|0|0|0|0|0|-15|0|0|0|0|0|0|0|0|0|0|0|");
    // A literal digest catches a changed output that comparing two fresh results would miss.
    EXPECT_EQ(StateFingerprint::Compute(start),
              "9fe2c261748e9852b6d4e74243128f55167c595d7b895dc0f8f1d2d802f1c6f5");
    EXPECT_EQ(StateFingerprint::Compute(GameState::CreateInitial(Player::Black)),
              "08a0cbdc8251d29189a27407f17e7cbb86f10068ed83b28d8c9ca5bfcd61f47e");
}

TEST(StateFingerprintTest, FollowsTheTurnAndEveryCountedField) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    const GameStatePtr after =
        RulesEngine::ApplyTurn(start, Dice(3, 5), TurnMove{CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)});
    EXPECT_EQ(StateFingerprint::Compute(after),
              "951466eb56ba0c73ae0031cea01138c658d183c87acf2fbaaccc31ca879825a1");

    // Same checkers, different side to move or turn counts: different fingerprints.
    using testing::Position;
    const GameStatePtr base = Position({{0, 15}, {12, -15}}, 0, 0, Player::White, Player::White, 4, 4);
    // The counts follow the mover: with White first and Black to move, White has played one turn
    // more, so 5 and 4. With the first player to move they are equal.
    const GameStatePtr otherMover = Position({{0, 15}, {12, -15}}, 0, 0, Player::Black, Player::White, 5, 4);
    const GameStatePtr otherFirst = Position({{0, 15}, {12, -15}}, 0, 0, Player::Black, Player::Black, 4, 4);
    const GameStatePtr moreTurns = Position({{0, 15}, {12, -15}}, 0, 0, Player::White, Player::White, 5, 5);
    const std::string fingerprint = StateFingerprint::Compute(base);
    EXPECT_EQ(fingerprint.size(), 64u);
    EXPECT_NE(StateFingerprint::Compute(otherMover), fingerprint);
    EXPECT_NE(StateFingerprint::Compute(otherFirst), fingerprint);
    EXPECT_NE(StateFingerprint::Compute(moreTurns), fingerprint);
    // A separately built equal position must give the same value, so the result depends on content
    // and not on the object.
    EXPECT_EQ(
        StateFingerprint::Compute(Position({{0, 15}, {12, -15}}, 0, 0, Player::White, Player::White, 4, 4)),
        fingerprint);

    // Tells the two player fields apart: first player White prints 0 and Black to move prints 1.
    // White's 15 borne-off checkers follow the turn counts 30 and 29.
    const GameStatePtr finished = Position({{10, -15}}, 15, 0, Player::Black, Player::White, 30, 29);
    EXPECT_EQ(StateFingerprint::Text(*finished),
              "long-velmo-state-v1|1.0|0|1|30|29|15|0|0|0|0|0|0|0|0|0|0|0|-15|0|0|0|0|0|0|0|0|0|0|0|0|0|");
}

// A null state is reported as an argument error that carries the parameter's name.
TEST(StateFingerprintTest, MissingStateNamesTheArgument) {
    try {
        StateFingerprint::Compute(nullptr);
        FAIL() << "expected an argument-null error";
    } catch (const ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "state");
    }
}

}  // namespace
}  // namespace velmo
