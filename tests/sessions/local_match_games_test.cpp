// Complete seeded games played headless through the session contract: the computer at each level
// against a scripted player, and two players on one device. Every published snapshot is checked
// against the rules and against a fresh session resumed from the save file.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "rules/heuristic_bot.h"
#include "sessions/match_view_data.h"
#include "sessions/session_harness.h"
#include "sessions/turn_draft_options.h"

namespace velmo {
namespace {

using testing::SessionHarness;

// Checks run on every Changed.
class SnapshotAuditor {
public:
    // The callback captures this auditor's address and uses both references, so the auditor has to
    // stay in place while subscribed, and the harness and session have to outlive it.
    SnapshotAuditor(SessionHarness& harness, LocalMatchController& session)
        : harness(harness), session(session) {
        subscription = ScopedSubscription<>(session.Changed(), [this] { Audit(); });
    }
    // Compared with the number of turns at the end of a game, so that a subscription that never
    // fires cannot pass unnoticed.
    int audits = 0;
    bool checkResume = true;

private:
    // Works from the published snapshot outwards: replay the presentation, check its numbering,
    // count the checkers, compare with the rules, then compare with the save file. It returns
    // nothing because the ASSERT macros need a void function; a failed one leaves this audit but
    // not the game loop.
    void Audit() {
        ++audits;
        auto snapshot = session.Snapshot();
        ASSERT_NE(snapshot, nullptr);
        ASSERT_NE(snapshot->Presentation, nullptr);
        const auto& presentation = *snapshot->Presentation;

        // The presentation leads exactly into the snapshot.
        auto points = presentation.BeforePoints;
        int off[2] = {presentation.BeforeWhiteOff, presentation.BeforeBlackOff};
        // Replays the steps on the earlier board. Counts are signed, so subtracting the sign takes
        // a checker away for either side: Black's -3 becomes -2. A from of -1 brings a checker
        // back from those borne off, as undo does, and a to of -1 bears one off.
        for (const auto& step : presentation.Steps) {
            ASSERT_NE(step.From, step.To);
            const int side = step.Sign > 0 ? 0 : 1;
            if (step.From >= 0)
                points[static_cast<std::size_t>(step.From)] -= step.Sign;
            else
                --off[side];
            if (step.To >= 0)
                points[static_cast<std::size_t>(step.To)] += step.Sign;
            else
                ++off[side];
        }
        EXPECT_EQ(points, snapshot->Points);
        EXPECT_EQ(off[0], snapshot->WhiteOff);
        EXPECT_EQ(off[1], snapshot->BlackOff);
        // Dice are checked where they are rolled or open a game; other presentations are not held
        // to a range.
        if (presentation.RollDice || presentation.Kind == BoardPresentationKind::Opening) {
            EXPECT_TRUE(presentation.FirstDie >= 1 && presentation.FirstDie <= 6);
            EXPECT_TRUE(presentation.SecondDie >= 1 && presentation.SecondDie <= 6);
        }

        // Revisions only grow within a presentation session.
        if (presentation.SessionId == sessionId) {
            // Equal revisions are accepted, because a change such as a new selection may be
            // published with the same presentation.
            EXPECT_GE(presentation.Revision, revision);
        } else {
            EXPECT_EQ(presentation.Revision, 1);
            sessionId = presentation.SessionId;
        }
        revision = presentation.Revision;

        // Fifteen checkers a side.
        int white = snapshot->WhiteOff;
        int black = snapshot->BlackOff;
        // The conditional picks which counter receives the addition. An empty point adds zero to
        // Black's, which changes nothing.
        for (int count : snapshot->Points) (count > 0 ? white : black) += std::abs(count);
        EXPECT_EQ(white, 15);
        EXPECT_EQ(black, 15);

        // Confirmation is offered only for a whole legal turn.
        const auto state = session.State();
        EXPECT_EQ(snapshot->CanConfirm, session.CanConfirm());
        if (snapshot->CanConfirm) {
            auto turns = RulesEngine::GetLegalTurns(state, session.Dice());
            auto draft = session.Draft();
            // The draft must equal a legal turn from first to last step. Being the beginning of
            // one is not enough to confirm.
            EXPECT_TRUE(std::any_of(turns->begin(), turns->end(), [&](const TurnMove& turn) {
                return std::equal(turn.Steps().begin(), turn.Steps().end(), draft.begin(), draft.end());
            }));
            // The state stays at the start of the turn while steps are drafted, so applying the
            // whole draft to it must give the board already on show.
            auto drafted = RulesEngine::ApplyTurn(state, session.Dice(), TurnMove(draft));
            for (int p = 0; p < 24; ++p)
                EXPECT_EQ((*drafted)[p], snapshot->Points[static_cast<std::size_t>(p)]);
        }

        // A fresh session resumed from the file holds the same game.
        if (checkResume && !session.IsLesson()) {
            // The latest changes may not have reached the file yet, so they are written out before
            // a second session reads it.
            session.FlushSave();
            auto copy = harness.Make();
            ASSERT_TRUE(copy->TryResume());
            EXPECT_EQ(copy->State()->CopyPoints(), state->CopyPoints());
            EXPECT_EQ(copy->State()->ToMove(), state->ToMove());
            EXPECT_EQ(copy->State()->WhiteOff(), state->WhiteOff());
            EXPECT_EQ(copy->State()->BlackOff(), state->BlackOff());
            EXPECT_EQ(copy->State()->Ply(), state->Ply());
            EXPECT_EQ(copy->Dice(), session.Dice());
            EXPECT_EQ(copy->Draft(), session.Draft());
            EXPECT_EQ(copy->GestureSizes(), session.GestureSizes());
            EXPECT_EQ(copy->Hotseat(), session.Hotseat());
            EXPECT_EQ(copy->Difficulty(), session.Difficulty());
            // The copy's state lacks the draft, so comparing the published points as well proves
            // that the drafted steps were laid on the board again.
            EXPECT_EQ(copy->Snapshot()->Points, snapshot->Points);
        }
    }

    SessionHarness& harness;
    LocalMatchController& session;
    ScopedSubscription<> subscription;
    std::string sessionId;
    // The last revision seen, kept between audits together with the session id it belongs to.
    std::int64_t revision = 0;
};

// Plays the device user's turns with a mix of gestures, chosen by a seeded generator.
class ScriptedPlayer {
public:
    // Gestures come from a generator of the player's own, so a seed repeats the same choices.
    // Refusals are counted through the event, since the gesture calls return just a bool.
    ScriptedPlayer(LocalMatchController& session, unsigned seed) : session(session), random(seed) {
        rejected = ScopedSubscription<const MoveRejectionNotice&>(
            session.MoveRejected(), [this](const MoveRejectionNotice&) { ++rejections; });
    }

    void PlayTurn() {
        // One gesture is made per round until the draft is a whole turn. Undo can lengthen this,
        // so the guard stops a turn that never completes, and the assertion after the loop then
        // reports it.
        for (int guard = 0; guard < 64 && !session.CanConfirm(); ++guard) {
            auto snapshot = session.Snapshot();
            ASSERT_TRUE(snapshot->InputEnabled);
            auto draft = session.Draft();
            ASSERT_FALSE(snapshot->Sources.empty()) << "no movable checker yet the turn is not complete";
            if (!draft.empty() && Chance(8)) {
                session.Undo();
                ASSERT_LT(session.Draft().size(), draft.size());
                // The snapshot read above is out of date after an undo, so the round starts afresh
                // instead of picking from its sources.
                continue;
            }
            // A refused gesture publishes nothing, so the snapshot remains valid for the real
            // gesture that follows.
            if (Chance(10)) TryRefused(*snapshot);
            const int source = Pick(snapshot->Sources);
            switch (random() % 3) {
                case 0: {  // tap the checker, then a highlighted point
                    session.PressPoint(source);
                    auto selected = session.Snapshot();
                    ASSERT_EQ(selected->SelectedPoint, source);
                    ASSERT_FALSE(selected->MoveTargets.empty());
                    // Targets include bearing off, marked by a negative point. No point can be
                    // tapped for that, so BearOff acts on the selected checker instead.
                    auto target = selected->MoveTargets[random() % selected->MoveTargets.size()];
                    if (target.Point < 0)
                        session.BearOff();
                    else
                        session.PressPoint(target.Point);
                    break;
                }
                case 1: {  // choose a die first
                    auto dice = snapshot->AvailableDice;
                    session.SelectDie(Pick(dice));
                    session.PressPoint(source);
                    auto selected = session.Snapshot();
                    if (selected->SelectedPoint != source)
                        break;  // refused: this checker cannot use that die
                    ASSERT_FALSE(selected->MoveTargets.empty());
                    auto target = selected->MoveTargets.front();
                    ASSERT_TRUE(session.MoveFromTo(source, target.Point));
                    break;
                }
                default: {  // drag to one of the checker's destinations
                    // Routes are worked out directly from the rules, independently of the
                    // highlights in the snapshot, so the drag also checks that the session accepts
                    // what the rules allow.
                    auto routes = TurnDraftOptions::Routes(
                        *RulesEngine::GetLegalTurns(session.State(), session.Dice()), draft, source, 0);
                    ASSERT_FALSE(routes.empty());
                    ASSERT_TRUE(session.MoveFromTo(source, routes[random() % routes.size()].Destination()));
                    break;
                }
            }
            // Any of the three gestures may lead to one point by several routes. The session then
            // waits with at least two choices, and nothing is drafted until one is taken by its
            // id.
            if (!session.PendingMoveChoices().empty()) {
                auto choices = session.PendingMoveChoices();
                ASSERT_GE(choices.size(), 2u);
                session.ChooseMoveChoice(choices[random() % choices.size()].Id());
                ASSERT_TRUE(session.PendingMoveChoices().empty());
            }
            // The draft always begins a legal turn.
            auto turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
            // Unlike the auditor's test for confirming, a matching beginning is enough here,
            // because the turn may still be incomplete.
            ASSERT_TRUE(std::any_of(turns->begin(), turns->end(), [&](const TurnMove& turn) {
                return TurnDraftOptions::StartsWith(turn.Steps(), session.Draft());
            }));
        }
        ASSERT_TRUE(session.CanConfirm());
        const auto before = session.State();
        session.Confirm();
        // Confirming has to replace the state object, so the pointer taken before must differ even
        // though the next side may not have moved yet.
        ASSERT_NE(session.State(), before);
        // This is the member counter; the local of the same name inside the loop is out of scope
        // by now.
        ++turns;
    }

    int turns = 0;
    int rejections = 0;

private:
    bool Chance(int oneIn) { return random() % static_cast<unsigned>(oneIn) == 0; }
    // The list must not be empty, as the remainder would then divide by zero. Callers take care of
    // that by checking the sources first.
    int Pick(const std::vector<int>& values) { return values[random() % values.size()]; }

    // A refused gesture leaves the draft and the published snapshot as they were.
    void TryRefused(const BoardSnapshot& snapshot) {
        // Uses the first point without a checker of the side to move. Fifteen checkers cover at
        // most 15 of the 24 points, so there is one to find.
        for (int point = 0; point < 24; ++point) {
            // In a two-player game the script also plays Black, whose checkers are negative, so
            // ownership depends on who is to move.
            const bool own = session.State()->ToMove() == Player::White
                                 ? snapshot.Points[static_cast<std::size_t>(point)] > 0
                                 : snapshot.Points[static_cast<std::size_t>(point)] < 0;
            if (own) continue;
            auto draft = session.Draft();
            auto published = session.Snapshot();
            int before = rejections;
            EXPECT_FALSE(session.SelectSource(point));
            // Exactly one notice must come from the refused gesture; a second would show the
            // player the same explanation twice.
            EXPECT_EQ(rejections, before + 1);
            EXPECT_EQ(session.Draft(), draft);
            EXPECT_EQ(session.Snapshot(), published);
            return;
        }
    }

    LocalMatchController& session;
    std::mt19937 random;
    ScopedSubscription<const MoveRejectionNotice&> rejected;
};

void PlayToTheEnd(SessionHarness& harness, LocalMatchController& session, ScriptedPlayer& player) {
    for (int guard = 0; guard < 2000 && !session.IsFinished(); ++guard) {
        // Lets the computer's turn and pending passes finish first. The game may end during that,
        // so the result is checked again before the player acts.
        harness.RunUntilIdle(session);
        if (session.IsFinished()) break;
        if (session.Snapshot()->InputEnabled) {
            player.PlayTurn();
            // A failed ASSERT in PlayTurn returns from that function alone. Without this check the
            // loop would go on playing a broken game.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    ASSERT_TRUE(session.IsFinished());
    ASSERT_TRUE(session.State()->Result());
}

// The heuristic bot at a small reply budget, so a whole game stays quick.
TurnMove SmallBudgetBot(const GameStatePtr& state, Dice dice, BotDifficulty level, std::stop_token token) {
    // The stop token is passed on so that a cancelled search can end early.
    return HeuristicBot::AnalyzeTurn(state, dice, level, BotSearchOptions(3000, 4), token).Move;
}

// The computer at its three levels.
struct Level {
    BotDifficulty difficulty;
    unsigned seed;
};

class ComputerGames : public ::testing::TestWithParam<Level> {};

TEST_P(ComputerGames, ASeededGameRunsToAResult) {
    SessionHarness harness;
    harness.bytes = std::make_shared<testing::ScriptedBytes>(GetParam().seed);
    // The bytes and the bot are replaced before Make, because the session is built from what the
    // harness holds at that point.
    harness.bot = SmallBudgetBot;
    auto session = harness.Make();
    // Auditor and player subscribe before StartNew, so the opening snapshot is audited as well.
    SnapshotAuditor auditor(harness, *session);
    // Gestures get a seed of their own, 11 * 7 + 1 = 78 for the first level, separate from the one
    // behind the dice.
    ScriptedPlayer player(*session, GetParam().seed * 7 + 1);
    session->Configure(GetParam().difficulty, false);
    session->StartNew();
    PlayToTheEnd(harness, *session, player);
    if (HasFatalFailure()) return;
    EXPECT_GT(player.turns, 10);
    EXPECT_GT(auditor.audits, player.turns);
    const auto& result = *session->State()->Result();
    // The device user plays White against the computer, so a win for White reads as "You won".
    EXPECT_EQ(session->Status(),
              std::string(result.Winner() == Player::White ? "You won" : "Your opponent won") +
                  (result.Kind() == GameResultKind::Mars ? " · mars" : ""));
    EXPECT_TRUE(session->HasCompletedSave());
    EXPECT_TRUE(session->HasRecordedStatistics());
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerGames,
                         ::testing::Values(Level{BotDifficulty::Beginner, 11},
                                           Level{BotDifficulty::Intermediate, 12},
                                           Level{BotDifficulty::Expert, 13}));

TEST(TwoPlayerGames, BothSidesAreDraftedOnTheDevice) {
    SessionHarness harness;
    harness.bytes = std::make_shared<testing::ScriptedBytes>(21);
    auto session = harness.Make();
    SnapshotAuditor auditor(harness, *session);
    ScriptedPlayer player(*session, 5);
    int blackTurns = 0;
    ScopedSubscription<> counting(session->Changed(), [&] {
        // Counts notifications rather than turns, so one Black turn may add several. Above zero is
        // enough to show that Black was given input on this device.
        if (session->CurrentPlayerIndex() == 1 && session->Snapshot()->InputEnabled) ++blackTurns;
    });
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    PlayToTheEnd(harness, *session, player);
    if (HasFatalFailure()) return;
    EXPECT_GT(blackTurns, 0);
    const auto& result = *session->State()->Result();
    // With two players on one device there is no "you", so the result names the winning colour.
    EXPECT_EQ(session->Status(), std::string(result.Winner() == Player::White ? "Light wins" : "Dark wins") +
                                     (result.Kind() == GameResultKind::Mars ? " · mars" : ""));
}

}  // namespace
}  // namespace velmo
