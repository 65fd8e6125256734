/*
 * Replays a match log event by event and records a frame for the start, for each checker step and
 * for each pass. The loop carries the current position, the dice for the next turn and the list of
 * recorded rolls. A turn is played by the rules engine from that position, and positions reported
 * by later events are compared with the result. The dice proof comes after the loop because it
 * needs the whole list of rolls, and the last comparison is with the final snapshot. A failed
 * check throws, so the caller must not take the frames as a verified replay unless Build returns.
 */
#include "screens/history/replay_builder.h"

#include <algorithm>
#include <utility>

#include "common/errors.h"
#include "localisation/l.h"
#include "rules/fair_dice.h"
#include "rules/rules_engine.h"
#include "rules/state_fingerprint.h"
#include "sessions/online_match_controller.h"

namespace velmo {

namespace {

[[noreturn]] void Fail(const char* why) {
    throw InvalidOperationError(why);
}

// Whether the reply holds exactly the fields the fingerprint covers with the state's values. Equal
// fields give equal fingerprints, so most checks of a long log skip the two hashes.
bool SameFields(const GameState& state, const PositionReply& p) {
    // This has to come first: the comparison below reads through p.points and takes as many of the
    // state's points as the reply has.
    if (!p.HasFullBoard()) return false;
    if (p.whiteOff != state.WhiteOff() || p.blackOff != state.BlackOff() ||
        p.toMove != static_cast<int>(state.ToMove()) ||
        p.firstPlayer != static_cast<int>(state.FirstPlayer()) || p.whiteTurns != state.WhiteTurns() ||
        p.blackTurns != state.BlackTurns())
        return false;
    return std::equal(p.points->begin(), p.points->end(), state.Points().begin());
}

void CheckPosition(const GameStatePtr& replayed, const std::optional<PositionReply>& reported) {
    if (reported && SameFields(*replayed, *reported)) return;
    // Reached when the fields differ or the reply is absent. An absent reply fails inside
    // CorePosition; otherwise the fingerprints decide.
    if (StateFingerprint::Compute(replayed) !=
        StateFingerprint::Compute(ReplayBuilder::CorePosition(reported)))
        Fail("A reported position differs from the re-played one.");
}

}  // namespace

GameStatePtr ReplayBuilder::CorePosition(const std::optional<PositionReply>& p) {
    if (!p) Fail("The position is missing.");
    return OnlineMatchController::Position(*p);
}

Dice ReplayBuilder::DiceValue(const std::optional<std::vector<std::int32_t>>& dice) {
    if (!dice || dice->size() != 2) Fail("A roll needs exactly two dice.");
    return Dice((*dice)[0], (*dice)[1]);
}

UiText ReplayBuilder::PlayerName(int player, int ownPlayer) {
    if (ownPlayer < 0) return L::T("section.player_unavailable");
    return L::T(player == ownPlayer ? "section.replay.you" : "section.replay.opponent");
}

void ReplayBuilder::AddReplayFrame(Frames& frames, const std::array<int, 24>& points, int white, int black,
                                   Dice dice, UiText detail, int turn, std::optional<BoardMoveStep> step) {
    // The frame is filled while it is still mutable and then stored as a pointer to const, so
    // later holders can share it without copying the board.
    auto frame = std::make_shared<MetaReplayFrame>();
    frame->snapshot.Points = points;
    frame->snapshot.WhiteOff = white;
    frame->snapshot.BlackOff = black;
    frame->snapshot.FirstDie = dice.First();
    frame->snapshot.SecondDie = dice.Second();
    frame->snapshot.InputEnabled = false;
    frame->detail = std::move(detail);
    frame->turn = turn;
    frame->step = step;
    frames.push_back(std::move(frame));
}

void ReplayBuilder::Build(Frames& frames, const std::optional<MatchReply>& final,
                          std::span<const MetaReplayEvent> events,
                          const std::optional<std::string>& accountId, const KeyLookup& keyFor) {
    // Cleared before the first check, so even a missing snapshot leaves no frames of an earlier
    // replay behind.
    frames.clear();
    if (!final) Fail("The final snapshot is missing.");

    // The seat uses the same numbers as Player cast to int, 0 for White and 1 for Black, because
    // PlayerName compares the two directly. -1 means that the viewer has no seat.
    int viewer = -1;
    if (accountId && !accountId->empty()) {
        if (final->whiteId && *final->whiteId == *accountId)
            viewer = 0;
        else if (final->blackId && *final->blackId == *accountId)
            viewer = 1;
    }

    GameStatePtr position;  // none before the start
    std::vector<std::vector<int>> rolls;
    rolls.reserve(events.size() / 2 + 4);
    Dice dice;
    bool started = false;

    // Missing dice are recorded as an empty roll instead of being skipped, so the list keeps one
    // entry per roll event, in log order, for the proof at the end.
    auto appendRoll = [&rolls](const MetaReplayPayload& payload) {
        rolls.emplace_back(payload.dice ? std::vector<int>(payload.dice->begin(), payload.dice->end())
                                        : std::vector<int>{});
    };

    for (const auto& event : events) {
        // A payload is required of every event, even of the kinds that the chain below ignores.
        if (!event.payload) Fail("An event has no payload.");
        const auto& payload = *event.payload;
        const std::string_view kind = event.kind ? std::string_view(*event.kind) : std::string_view();

        if (kind == "opening_roll") {
            appendRoll(payload);
        } else if (kind == "started") {
            auto start = CorePosition(payload.position);
            const Dice opening = DiceValue(payload.dice);
            if (rolls.empty()) Fail("The match started without an opening roll.");
            if (opening.IsDouble()) Fail("The opening roll is a double.");
            // Several opening rolls may precede the start, and the last one counts. After 3-3 and
            // then 5-2, the start must report 5 and 2 in that order, and since 5 is higher than 2
            // White moves first.
            const auto& last = rolls.back();
            if (last.size() != 2 || last[0] != opening.First() || last[1] != opening.Second())
                Fail("The start's dice are not the last opening roll.");
            // The higher opening die moves first; the first die is White's.
            const Player first = opening.First() > opening.Second() ? Player::White : Player::Black;
            if (start->FirstPlayer() != first)
                Fail("The opening roll gives the first move to the other side.");
            // The reported start is checked against a freshly created one before it becomes
            // `position`, so the later turns are never played from an unchecked board.
            if (StateFingerprint::Compute(start) !=
                StateFingerprint::Compute(GameState::CreateInitial(first)))
                Fail("The start position is not the initial position.");
            position = std::move(start);
            // These dice serve a turn that follows the start directly; a later turn_started event
            // replaces them.
            dice = opening;
            started = true;
            AddReplayFrame(
                frames, position->CopyPoints(), position->WhiteOff(), position->BlackOff(), dice,
                L::T("history.first_turn", PlayerName(static_cast<int>(position->ToMove()), viewer)), 0,
                std::nullopt);
        } else if (kind == "turn_started") {
            appendRoll(payload);
            // Before the start there is no position to compare, so the event adds its roll and
            // nothing else.
            if (position) {
                CheckPosition(position, payload.position);
                dice = DiceValue(payload.dice);
            }
        } else if (kind == "turn" || kind == "forced_pass") {
            if (!position) Fail("A turn came before the start.");
            if (payload.player != static_cast<int>(position->ToMove()))
                Fail("A turn by the side not to move.");
            std::vector<CheckerMove> steps;
            if (kind == "turn") {
                if (!payload.steps) Fail("A turn without steps.");
                steps.reserve(payload.steps->size());
                for (const auto& step : *payload.steps) steps.emplace_back(step.from, step.to, step.die);
            }
            // The whole turn is applied before any of its frames is added, so a turn the rules
            // engine rejects leaves no partial frames. `position` stays at the state before the
            // turn until the frames are done, since the turn number, the mover and the starting
            // board are read from it.
            auto next = RulesEngine::ApplyTurn(position, dice, TurnMove(std::span<const CheckerMove>(steps)));

            const int turn = position->Ply() + 1;
            const Player mover = position->ToMove();
            const int sign = GameState::Sign(mover);
            const UiText name = PlayerName(static_cast<int>(mover), viewer);
            // Working copies of the board and the borne-off counts advance step by step, because
            // the rules engine hands back just the state after the whole turn.
            auto points = position->CopyPoints();
            int off[2] = {position->WhiteOff(), position->BlackOff()};
            // A pass gets one frame with an unchanged board, so it still takes up a place in the
            // replay. A turn event with an empty step list is shown the same way.
            if (steps.empty()) {
                AddReplayFrame(frames, points, off[0], off[1], dice, L::T("history.pass", turn), turn,
                               std::nullopt);
            }
            for (const auto& step : steps) {
                // Point counts are signed by side, so subtracting the mover's sign takes one
                // checker away and adding it puts one down. With sign 1, a step from 5 to 2 lowers
                // points[5] by one and raises points[2] by one; the caption counts from 1 and
                // shows 6 and 3.
                points[static_cast<std::size_t>(step.From())] -= sign;
                UiTextArgument target = UiTextArgument(step.To() + 1);
                // A target of -1 is a checker borne off: it has no point to land on, so it raises
                // the mover's off count, and the caption names the bear-off instead of a point.
                if (step.To() == -1) {
                    ++off[static_cast<int>(mover)];
                    target = UiTextArgument(L::T("history.bear_off"));
                } else {
                    points[static_cast<std::size_t>(step.To())] += sign;
                }
                std::array<UiTextArgument, 5> arguments{UiTextArgument(turn), UiTextArgument(name),
                                                        UiTextArgument(step.From() + 1), std::move(target),
                                                        UiTextArgument(step.Die())};
                AddReplayFrame(frames, points, off[0], off[1], dice, L::TArgs("history.step", arguments),
                               turn, BoardMoveStep{sign, step.From(), step.To(), step.Die()});
            }
            position = std::move(next);
        } else if (kind == "finished" || kind == "paused" || kind == "resumed" || kind == "void") {
            // A match can end in one of these events before it started, and then there is no
            // replayed position to compare.
            if (position) CheckPosition(position, payload.position);
        }
        // Other kinds (created, ready, ...) carry nothing the replay reads.
    }

    const RandomProof proof = OnlineMatchController::Proof(*final);
    // An empty lookup function is treated like a lookup that finds no key, and both fail below.
    const auto key = keyFor ? keyFor(final->signingKeyId) : std::nullopt;
    if (!key) Fail("No dice-signing key is registered for the match.");
    if (!FairDice::VerifyCommitment(proof, *key)) Fail("The dice commitment does not verify.");
    const bool signedStart = final->startSignature && !final->startSignature->empty();
    // A match that was seen started must carry its start signature and pass the finished proof.
    if (started && !signedStart) Fail("A started match has no start signature.");
    // The signature alone calls for this check, so it also runs when the log holds no started
    // event.
    if (signedStart && !FairDice::VerifyFinished(proof, *key, rolls)) Fail("The dice proof does not verify.");
    // A match that never started returns normally here, before a final position is demanded.
    if (!started) {
        frames.clear();
        return;
    }
    if (!final->position) Fail("The final snapshot has no position.");
    // No later event vouches for the last turn, so the final snapshot does: a log cut short by a
    // turn ends on another position and fails.
    CheckPosition(position, final->position);
}

}  // namespace velmo
