/*
 * Plays whole matches on the test backend and feeds their snapshot and event log to the replay
 * builder. An untouched log must give frames that agree with the log step by step and end in the
 * backend's final position; a log or snapshot altered in one place must make Build throw. The
 * match helper owns both inputs as plain mutable data, so a test edits them in place and then
 * builds. Captions, a match that stopped before its start, and the strict reading of positions and
 * dice are covered separately.
 */
#include "screens/history/replay_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "common/errors.h"
#include "rules/invalid_move_exception.h"
#include "rules/rules_engine.h"
#include "rules/state_fingerprint.h"
#include "screens/history/played_match.h"

namespace velmo {
namespace {

using testing::PlayedMatch;

// The three error kinds that mean "does not verify".
bool BuildRefused(PlayedMatch& match, const std::optional<std::string>& account = std::nullopt) {
    // The frames are thrown away, since the answer is just whether Build throws. An exception of
    // another type escapes and fails the test, so an accidental error is not counted as a refusal.
    ReplayBuilder::Frames frames;
    try {
        ReplayBuilder::Build(frames, match.final, match.events, account, match.Keys());
    } catch (const InvalidOperationError&) {
        return true;
    } catch (const ArgumentError&) {
        return true;
    } catch (const InvalidMoveException&) {
        return true;
    }
    return false;
}

// Expects a nested text at that index; std::get throws if the argument holds another type, which
// fails the test.
std::string_view ArgumentKey(const UiText& text, std::size_t index) {
    const auto& value = text.Arguments()[index].Get();
    return std::get<UiText>(value).Key();
}

TEST(ReplayBuilder, ARealMatchVerifiesAndEveryFrameFollowsTheLog) {
    PlayedMatch match;
    // The checks below need a finished match: they read its final position and expect at least one
    // checker borne off.
    ASSERT_EQ(match.final->status, "finished");
    ReplayBuilder::Frames frames;
    ReplayBuilder::Build(frames, match.final, match.events, match.white, match.Keys());

    // One start frame, one a step, one a pass.
    std::size_t expected = 1;
    bool boreOff = false;
    // A turn adds a frame for each step, and one if it has none. Turns of 2 and 4 steps with a
    // pass between them give 1 + 2 + 1 + 4 = 8 frames.
    for (const auto& event : match.events) {
        if (event.kind == "forced_pass") ++expected;
        if (event.kind == "turn") expected += std::max<std::size_t>(1, event.payload->steps->size());
    }
    ASSERT_EQ(frames.size(), expected);
    EXPECT_EQ(frames.front()->turn, 0);
    EXPECT_FALSE(frames.front()->step);
    EXPECT_EQ(frames.front()->detail.Key(), "history.first_turn");
    EXPECT_EQ(frames.front()->snapshot.Points, BoardSnapshot::Initial().Points);

    // Steps of one turn share its number, so from frame to frame the number stays or rises by one;
    // a skipped or repeated turn would break this.
    int lastTurn = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto& frame = *frames[i];
        EXPECT_FALSE(frame.snapshot.InputEnabled);
        EXPECT_GE(frame.turn, lastTurn);
        EXPECT_LE(frame.turn, lastTurn + 1);
        lastTurn = frame.turn;
        // Positive counts are white checkers and negative ones black. Adding those on the points
        // to those already off must give 15 a side in every frame, so no step may lose or create a
        // checker.
        int white = frame.snapshot.WhiteOff;
        int black = frame.snapshot.BlackOff;
        for (int count : frame.snapshot.Points) (count > 0 ? white : black) += std::abs(count);
        EXPECT_EQ(white, 15) << i;
        EXPECT_EQ(black, 15) << i;
        // A target of -1 means the checker left the board. The mover's off count must then be one
        // higher than in the previous frame, which exists because the loop starts at 1.
        if (frame.step && frame.step->To == -1) {
            boreOff = true;
            EXPECT_EQ(frame.detail.Key(), "history.step");
            EXPECT_EQ(ArgumentKey(frame.detail, 3), "history.bear_off");
            const auto& before = frames[i - 1]->snapshot;
            EXPECT_EQ(frame.step->Sign > 0 ? frame.snapshot.WhiteOff - before.WhiteOff
                                           : frame.snapshot.BlackOff - before.BlackOff,
                      1);
        }
    }
    // Without this, a match with no bearing off would pass while the branch above went untested.
    EXPECT_TRUE(boreOff);
    // The last frame is the backend's final position.
    const auto& last = frames.back()->snapshot;
    const auto& position = *match.final->position;
    EXPECT_TRUE(std::equal(last.Points.begin(), last.Points.end(), position.points->begin()));
    EXPECT_EQ(last.WhiteOff, position.whiteOff);
    EXPECT_EQ(last.BlackOff, position.blackOff);
}

TEST(ReplayBuilder, CaptionsNameTheViewerOnlyWhenTheViewerSatInTheMatch) {
    PlayedMatch match;
    struct Case {
        std::optional<std::string> account;
        int seat;
    };
    // Seat 0 is white and 1 is black; -1 stands for a viewer who sat in neither, whether a foreign
    // account or none at all.
    for (const Case& c : {Case{match.white, 0}, Case{match.black, 1}, Case{std::string("stranger"), -1},
                          Case{std::nullopt, -1}}) {
        ReplayBuilder::Frames frames;
        ReplayBuilder::Build(frames, match.final, match.events, c.account, match.Keys());
        for (const auto& frame : frames) {
            if (frame->detail.Key() == "history.pass") continue;
            // The player's name is argument 0 in the first-turn caption and argument 1 in a step's
            // caption.
            const auto name = ArgumentKey(frame->detail, frame->detail.Key() == "history.first_turn" ? 0 : 1);
            // The start frame has no step, so its mover comes from the position's first player;
            // later the step's sign tells. With black as the account, a step of sign -1 gives
            // mover 1, which equals the seat, so the caption says "you".
            const int mover = frame->turn == 0 ? static_cast<int>(match.final->position->firstPlayer)
                                               : (frame->step->Sign > 0 ? 0 : 1);
            if (c.seat < 0)
                EXPECT_EQ(name, "section.player_unavailable");
            else
                EXPECT_EQ(name, mover == c.seat ? "section.replay.you" : "section.replay.opponent");
        }
    }
}

// Every way of breaking a real log ends in a refusal, never in frames.
TEST(ReplayBuilder, EveryTamperedLogIsRefused) {
    using Change = std::function<void(PlayedMatch&)>;
    // Returns a reference into the match's own log, so that a change made through it is what Build
    // later reads.
    auto payloadOf = [](PlayedMatch& m, std::string_view kind, int nth = 0) -> MetaReplayPayload& {
        const int index = m.Find(kind, nth);
        EXPECT_GE(index, 0) << kind;
        return *m.events[static_cast<std::size_t>(index)].payload;
    };
    // The first turn of `m` with more than one step.
    auto multiStepTurn = [](PlayedMatch& m) -> MetaReplayPayload& {
        // The kind is tested first because events of other kinds may carry no steps to
        // dereference.
        for (auto& event : m.events)
            if (event.kind == "turn" && event.payload->steps->size() > 1) return *event.payload;
        throw std::runtime_error("no turn with two steps");
    };
    const std::vector<std::pair<const char*, Change>> cases = {
        {"no final snapshot", [](PlayedMatch& m) { m.final.reset(); }},
        {"an event without payload", [&](PlayedMatch& m) { m.events[m.Find("turn")].payload.reset(); }},
        {"a double at the start",
         [&](PlayedMatch& m) {
             auto& dice = *payloadOf(m, "started").dice;
             dice[1] = dice[0];
         }},
        {"start dice other than the last opening roll",
         [&](PlayedMatch& m) {
             auto& dice = *payloadOf(m, "started").dice;
             std::swap(dice[0], dice[1]);
         }},
        {"the lower die moves first",
         [&](PlayedMatch& m) {
             // Both the roll and the start agree, but the position's first player does not follow them.
             auto& started = payloadOf(m, "started");
             std::swap((*started.dice)[0], (*started.dice)[1]);
             // The opening roll that decided the start is the event directly before "started". It
             // is swapped along with the start dice so that the two still agree and the first
             // player is what contradicts them.
             auto& roll = *m.events[m.Find("started") - 1].payload->dice;
             std::swap(roll[0], roll[1]);
         }},
        {"a start without its position", [&](PlayedMatch& m) { payloadOf(m, "started").position.reset(); }},
        {"a start that is not the initial position",
         [&](PlayedMatch& m) {
             // One unit moves from the first point to the second, leaving the sum over the board
             // as it was.
             auto& points = *payloadOf(m, "started").position->points;
             points[0] -= 1;
             points[1] += 1;
         }},
        {"a start without an opening roll",
         [&](PlayedMatch& m) {
             // Renaming the events instead of erasing them keeps the sequence numbers unbroken, so
             // the missing roll is the sole difference.
             for (auto& event : m.events)
                 if (event.kind == "opening_roll") event.kind = "noted";
         }},
        {"a turn before the start", [&](PlayedMatch& m) { m.events[m.Find("started")].kind = "noted"; }},
        {"a turn by the side not to move",
         [&](PlayedMatch& m) {
             auto& turn = payloadOf(m, "turn", 2);
             turn.player = 1 - turn.player;
         }},
        {"a turn that is not complete", [&](PlayedMatch& m) { multiStepTurn(m).steps->pop_back(); }},
        {"a turn with a wrong die",
         [&](PlayedMatch& m) {
             // The altered die stays within 1 to 6: a 6 becomes 5, a 3 becomes 4. The refusal
             // therefore comes from the play and not from an impossible die.
             auto& step = multiStepTurn(m).steps->front();
             step.die = step.die == 6 ? 5 : step.die + 1;
         }},
        {"a turn without steps", [&](PlayedMatch& m) { payloadOf(m, "turn", 1).steps.reset(); }},
        {"a forced pass when a move was possible",
         [&](PlayedMatch& m) { m.events[m.Find("turn", 3)].kind = "forced_pass"; }},
        {"a reported point differs",
         [&](PlayedMatch& m) {
             // Moves one white checker from the first point holding at least two to the first
             // empty point. The source keeps at least one, so the second loop cannot pick it, and
             // white's total is unchanged.
             auto& points = *payloadOf(m, "turn_started", 4).position->points;
             for (auto& count : points)
                 if (count > 1) {
                     --count;
                     break;
                 }
             for (auto& count : points)
                 if (count == 0) {
                     ++count;
                     break;
                 }
         }},
        {"a reported side to move differs",
         [&](PlayedMatch& m) {
             auto& position = *payloadOf(m, "turn_started", 4).position;
             position.toMove = 1 - position.toMove;
         }},
        {"a reported first player differs",
         [&](PlayedMatch& m) {
             auto& position = *payloadOf(m, "turn_started", 4).position;
             position.firstPlayer = 1 - position.firstPlayer;
         }},
        {"a reported turn count differs",
         [&](PlayedMatch& m) { payloadOf(m, "turn_started", 6).position->whiteTurns += 1; }},
        {"a reported off count differs",
         [&](PlayedMatch& m) {
             // The off count and the board change together to keep the side at 15 checkers. White
             // is used unless it has all 15 off and so none on the board; then black's off count
             // goes from, say, 9 to 10 while a point of -6 becomes -5.
             auto& position = *payloadOf(m, "finished").position;
             if (position.whiteOff == 15) {
                 position.blackOff += 1;
                 for (auto& count : *position.points)
                     if (count < 0) {
                         ++count;
                         break;
                     }
             } else {
                 position.whiteOff += 1;
                 for (auto& count : *position.points)
                     if (count > 0) {
                         --count;
                         break;
                     }
             }
         }},
        {"a recorded roll was changed",
         [&](PlayedMatch& m) {
             // Each turn's dice still fit the turn, but the seed does not give them.
             auto& dice = *payloadOf(m, "turn_started", m.Find("turn_started", 10) < 0 ? 0 : 10).dice;
             std::swap(dice[0], dice[1]);
             // Swapping changes a roll such as 3-5 but leaves a double as it was, so a double also
             // gets a new first die: 4-4 becomes 5-4, and 6-6 becomes 5-6.
             if (dice[0] == dice[1]) dice[0] = dice[0] == 6 ? 5 : dice[0] + 1;
         }},
        {"the start signature was dropped", [](PlayedMatch& m) { m.final->startSignature = std::string(); }},
        {"the commitment signature was changed",
         [](PlayedMatch& m) { m.final->commitmentSignature = m.final->finalSignature; }},
        {"the seed was changed",
         [](PlayedMatch& m) {
             auto& seed = *m.final->revealedSeed;
             // The new character differs from the old one whatever it was: '0' turns into '1',
             // anything else into '0'.
             seed[0] = seed[0] == '0' ? '1' : '0';
         }},
        {"an unknown signing key", [](PlayedMatch& m) { m.final->signingKeyId = "0123456789abcdef"; }},
        {"the final snapshot has no position", [](PlayedMatch& m) { m.final->position.reset(); }},
        {"the final position differs",
         [](PlayedMatch& m) { m.final->position->toMove = 1 - m.final->position->toMove; }},
        {"the last turn is missing",
         [&](PlayedMatch& m) {
             // The event just before "finished" must be a turn. A failed ASSERT leaves this lambda
             // alone, not the test; the log then stays whole and the refusal check reports it as
             // well.
             const int last = m.Find("finished") - 1;
             ASSERT_EQ(m.events[last].kind, "turn");
             m.events.erase(m.events.begin() + last);
         }},
    };
    for (const auto& [name, change] : cases) {
        // A new match for each case, because the change damages it for good. It must verify before
        // the change, or the refusal afterwards would prove nothing about that change.
        PlayedMatch match;
        ASSERT_FALSE(BuildRefused(match)) << name;
        change(match);
        EXPECT_TRUE(BuildRefused(match)) << name;
    }
}

TEST(ReplayBuilder, AMatchThatNeverStartedVerifiesWithNoFrames) {
    PlayedMatch played;
    // A second match whose black seat never readies: it stays preparing with a signed commitment.
    const auto guest = *played.server.Auth().CreateGuest().account->id;
    const auto id = played.store.Create(played.white, guest);
    auto final = played.store.Snapshot(id);
    ASSERT_EQ(final->status, "preparing");
    auto events = played.store.EventsAfter(id, 0);
    // A tied opening roll, 3-3, decides no first player, so the log may properly end here without
    // a "started" event. Its sequence number continues the log's.
    MetaReplayEvent roll;
    roll.sequence = static_cast<std::int64_t>(events.size()) + 1;
    roll.kind = "opening_roll";
    roll.payload = MetaReplayPayload{.dice = std::vector<std::int32_t>{3, 3}};
    events.push_back(roll);

    // The list starts with a leftover frame, so the empty result shows that Build clears what it
    // was given.
    ReplayBuilder::Frames frames = {std::make_shared<MetaReplayFrame>()};
    auto keys = [pem = played.server.SigningKeyPem()](const WireText&) -> std::optional<std::string> {
        return pem;
    };
    ReplayBuilder::Build(frames, final, events, guest, keys);
    EXPECT_TRUE(frames.empty());

    // Its commitment is still checked.
    final->commitment = std::string(64, 'a');
    EXPECT_THROW(ReplayBuilder::Build(frames, final, events, guest, keys), InvalidOperationError);
}

TEST(ReplayBuilder, PositionsAndDiceAreReadStrictly) {
    EXPECT_THROW(ReplayBuilder::CorePosition(std::nullopt), InvalidOperationError);
    EXPECT_THROW(ReplayBuilder::CorePosition(PositionReply{}), InvalidOperationError);
    // 23 points are one short of the board's 24.
    EXPECT_THROW(ReplayBuilder::CorePosition(PositionReply{.points = std::vector<std::int32_t>(23)}),
                 InvalidOperationError);
    // A missing roll or a wrong number of dice is an invalid operation, while a die outside 1 to 6
    // is an argument error. That is why BuildRefused has to catch both kinds.
    EXPECT_THROW(ReplayBuilder::DiceValue(std::nullopt), InvalidOperationError);
    EXPECT_THROW(ReplayBuilder::DiceValue(std::vector<std::int32_t>{1, 2, 3}), InvalidOperationError);
    EXPECT_THROW(ReplayBuilder::DiceValue(std::vector<std::int32_t>{0, 2}), ArgumentError);
    EXPECT_EQ(ReplayBuilder::DiceValue(std::vector<std::int32_t>{6, 2}), Dice(6, 2));
    // The first argument is the player and the second the viewer's seat; a seat of -1 gives the
    // neutral name whichever player is asked for.
    EXPECT_EQ(ReplayBuilder::PlayerName(0, -1).Key(), "section.player_unavailable");
    EXPECT_EQ(ReplayBuilder::PlayerName(1, 1).Key(), "section.replay.you");
    EXPECT_EQ(ReplayBuilder::PlayerName(0, 1).Key(), "section.replay.opponent");
}

}  // namespace
}  // namespace velmo
