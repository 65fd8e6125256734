// The online session's reading of the match event log: the board motion between two snapshots and
// the end-of-match dice audit.

#include "common/errors.h"
#include "localisation/l.h"
#include "rules/fair_dice.h"
#include "rules/invalid_move_exception.h"
#include "rules/state_fingerprint.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_awaited.h"
#include "sessions/online_match_controller.h"

namespace velmo {

using platform::NextFrame;
using platform::Routine;

// Compares only what the board shows: borne-off checkers and points. Side to move and dice are
// left out, so positions that differ only in those count as the same.
bool OnlineMatchController::SamePosition(const BoardSnapshot& snapshot, const GameState& state) {
    if (snapshot.WhiteOff != state.WhiteOff() || snapshot.BlackOff != state.BlackOff()) return false;
    for (int i = 0; i < GameState::PointCount; ++i)
        if (snapshot.Points[static_cast<std::size_t>(i)] != state[i]) return false;
    return true;
}

// Replays the log from the initial state, which stands at sequence after, up to through, and
// collects the flights that lead from the displayed board to the expected state. False means the
// log does not explain the change, and the outputs then stay empty.
bool OnlineMatchController::TryMotion(const std::vector<MetaReplayEvent>* events, std::int64_t after,
                                      std::int64_t through, const GameStatePtr& initial,
                                      velmo::Dice initialDice, const BoardSnapshot* displayed,
                                      const GameStatePtr& expected, velmo::Dice expectedDice,
                                      std::vector<BoardMoveStep>& steps, bool& rolled,
                                      std::vector<BoardPassNotice>& forcedPasses) {
    steps.clear();
    forcedPasses.clear();
    rolled = false;
    if (!events || !displayed || !initial || !expected) return false;
    try {
        velmo::Dice current = initialDice;
        GameStatePtr position = initial;
        std::vector<BoardMoveStep> motion;
        std::vector<BoardPassNotice> passes;
        // The board may already show the first logged turn, for instance one the player has
        // drafted. In that case the displayed position must equal the state after that turn, and
        // the turn gets no flights.
        bool aligned = SamePosition(*displayed, *initial);
        int animated = 0;
        bool sawRoll = false;
        for (const auto& event : *events) {
            if (event.sequence > through) break;
            // The log must have no gaps. With after at 7 and through at 9, events 8 and 9 are
            // needed in that order, a 10 ends the loop, and a 9 directly after 7 fails.
            if (event.sequence != after + 1 || !event.payload) return false;
            const auto& payload = *event.payload;
            const std::string kind = event.kind.value_or("");
            if (kind == "turn" || kind == "forced_pass") {
                if (payload.player != static_cast<int>(position->ToMove())) return false;
                std::vector<CheckerMove> turn;
                if (kind == "turn") {
                    if (!payload.steps) return false;
                    for (const auto& step : *payload.steps) turn.emplace_back(step.from, step.to, step.die);
                    // A double gives four steps at most.
                    if (turn.size() > 4) return false;
                }
                // A forced pass is applied as a turn without steps. Errors thrown by the rules
                // code end in the handlers below and count as an unexplained log.
                auto next = RulesEngine::ApplyTurn(position, current, TurnMove(turn));
                // Must be read before position is replaced, since the next state has the other
                // side to move.
                const int sign = position->ToMove() == Player::White ? 1 : -1;
                if (kind == "forced_pass")
                    passes.push_back(BoardPassNotice{static_cast<int>(position->ToMove()), current.First(),
                                                     current.Second(), position->Ply(), false});
                if (aligned) {
                    if (!turn.empty()) {
                        // Only one turn with steps can be animated; a second makes the replay
                        // fail. Passes move nothing and are not counted.
                        if (++animated > 1) return false;
                        for (const auto& step : turn) motion.push_back(VisualStep(step, sign));
                    }
                } else if (!SamePosition(*displayed, *next)) {
                    return false;
                }
                aligned = true;
                position = std::move(next);
            } else if (kind == "turn_started" || kind == "finished" || kind == "paused" ||
                       kind == "resumed" || kind == "void") {
                if (!payload.position) return false;
                // These events carry the server's own position, so a replay that has drifted from
                // it is caught here rather than at the end.
                if (StateFingerprint::Compute(position) !=
                    StateFingerprint::Compute(Position(*payload.position)))
                    return false;
                if (kind == "turn_started") {
                    if (!payload.dice || payload.dice->size() != 2) return false;
                    // The new dice apply to the turns that follow, which ApplyTurn checks against
                    // them.
                    current = velmo::Dice((*payload.dice)[0], (*payload.dice)[1]);
                    sawRoll = true;
                }
            } else {
                return false;
            }
            after = event.sequence;
        }
        // Fails if the log stopped short of through, or if the displayed board was never met on
        // the way.
        if (after != through || !aligned) return false;
        if (StateFingerprint::Compute(position) != StateFingerprint::Compute(expected)) return false;
        if (!(current == expectedDice)) return false;
        // Results are handed over only after the position and the dice agree with the expected
        // ones, so a failed replay leaves no half-filled lists.
        steps = std::move(motion);
        forcedPasses = std::move(passes);
        rolled = sawRoll;
        return true;
    } catch (const ArgumentError&) {
        return false;
    } catch (const InvalidOperationError&) {
        return false;
    } catch (const InvalidMoveException&) {
        return false;
    }
}

// Without a reply, out is left as it was; with one, it holds the parsed events, or nothing if the
// body was no array.
Routine OnlineMatchController::ReadMotionEvents(
    std::int64_t after, std::shared_ptr<std::optional<std::vector<MetaReplayEvent>>> out) {
    auto reply = std::make_shared<Awaited<ApiJsonReply>>();
    api->TryGetPresentationEvents(*matchId, after, [reply](std::optional<ApiJsonReply> value) {
        reply->Complete(std::move(value), {});
    });
    while (!reply->done) co_await NextFrame{};
    if (reply->value) *out = ParseMotionEvents(reply->value->json);
}

std::optional<std::vector<MetaReplayEvent>> OnlineMatchController::ParseMotionEvents(std::string_view body) {
    // The body is parsed and must be an array; it is never pasted into a larger JSON text.
    auto page = ParseWrappedArray<MotionEventPage>("events", body);
    if (!page) return std::nullopt;
    return std::move(page->events);
}

Routine OnlineMatchController::VerifyFinalRolls() {
    if (!document) co_return;
    const int owner = generation;
    const UiText previous = status;
    // Capturing previous by reference works because both live in the routine's frame, which lasts
    // across its waits. The earlier status is folded into the new message, so the result text is
    // not lost.
    auto conclude = [this, &previous](bool verified) {
        finalRandomAuditComplete = true;
        finalRandomVerified = verified;
        status = L::T(verified ? "online.rng_verified" : "online.rng_incomplete", previous);
        Publish();
    };
    if (document->startSignature.value_or("").empty()) {
        // Once the match was seen started, a final record without its start is no proof at all.
        if (seenStarted) conclude(false);
        co_return;
    }
    std::vector<std::vector<int>> rolls;
    // The highest sequence seen so far, used as the paging cursor: after a full page ending at 40,
    // the next request asks for events after 40.
    std::int64_t cursor = 0;
    bool failed = false;
    while (true) {
        auto reply = std::make_shared<Awaited<MatchEventsReply>>();
        api->Send<MatchEventsReply>(
            "GET", "/matches/" + *matchId + "/events?afterSequence=" + std::to_string(cursor), std::nullopt,
            [reply](std::optional<MatchEventsReply> value, ApiErrorText error) {
                reply->Complete(std::move(value), std::move(error));
            });
        while (!reply->done) co_await NextFrame{};
        // A changed generation ends the audit without a verdict.
        if (generation != owner) co_return;
        if (!reply->value) {
            failed = true;
            break;
        }
        const auto& page = reply->value->events;
        // A reply without an event list ends the reading like an empty page and is not a failure.
        if (!page) break;
        for (const auto& event : *page) {
            // Sequences must rise strictly. This rejects repeated or reordered events and also
            // guarantees that each further page moves the cursor forward.
            if (event.sequence <= cursor) {
                failed = true;
                break;
            }
            cursor = event.sequence;
            const std::string kind = event.kind.value_or("");
            if (kind == "opening_roll" || kind == "turn_started") {
                // A roll without its dice cannot be checked: the audit fails rather than skip it.
                if (!event.payload || !event.payload->dice) {
                    failed = true;
                    break;
                }
                // Rolls are kept in log order, because the check compares a sequence and not a
                // set.
                rolls.emplace_back(event.payload->dice->begin(), event.payload->dice->end());
            }
        }
        // The break above leaves only the inner loop, so the failure is tested again here. A page
        // below the full size is the last; one that is exactly full costs another request.
        if (failed || page->size() < MatchEventsReply::FullPage) break;
    }
    if (failed) {
        conclude(false);
        co_return;
    }
    const RandomProof proof = Proof(*document);
    const auto key = api->FairnessKeyFor(proof.SigningKeyId);
    // Without the signing key nothing can be checked, so the audit concludes as not verified.
    conclude(key && FairDice::VerifyFinished(proof, *key, rolls));
}

}  // namespace velmo
