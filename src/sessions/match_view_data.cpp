/*
 * Turns a position, the steps drafted so far and the legal turns into the flat snapshot a board
 * can draw. Compose drives the rest: it lays the draft over a copy of the points, asks
 * TurnDraftOptions for next steps and routes only while input is open, and derives targets,
 * destinations and die states from the answers. Nothing is kept between calls, so a result depends
 * on the arguments alone. The draft should be the beginning of a legal turn; when no turn passes
 * the StartsWith check, the unused dice all come out Blocked.
 */
#include "sessions/match_view_data.h"

#include <algorithm>
#include <cstdlib>

#include "common/errors.h"
#include "sessions/turn_draft_options.h"

namespace velmo {
namespace {

template <typename T>
void PushDistinct(std::vector<T>& values, const T& value) {
    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

}  // namespace

std::vector<BoardMoveTarget> MatchViewData::Targets(std::span<const MoveChoice> routes) {
    // order and best run in parallel: best[i] is the route kept for destination order[i]. Targets
    // therefore come out in the order their destinations were first seen.
    std::vector<int> order;
    std::vector<const MoveChoice*> best;
    for (const auto& route : routes) {
        auto it = std::find(order.begin(), order.end(), route.Destination());
        if (it == order.end()) {
            order.push_back(route.Destination());
            best.push_back(&route);
            continue;
        }
        auto& kept = best[static_cast<std::size_t>(it - order.begin())];
        // Ids compare as text, so of two equally long routes to 8, "0,3,3;3,8,5" beats
        // "0,5,5;5,8,3". The route kept does not depend on the order of the input.
        if (route.Steps().size() < kept->Steps().size() ||
            (route.Steps().size() == kept->Steps().size() && route.Id() < kept->Id()))
            kept = &route;
    }
    std::vector<BoardMoveTarget> targets;
    targets.reserve(best.size());
    for (const auto* route : best) {
        BoardMoveTarget target;
        target.Point = route->Destination();
        for (const auto& step : route->Steps()) target.Dice.push_back(step.Die());
        targets.push_back(std::move(target));
    }
    return targets;
}

std::vector<BoardDieState> MatchViewData::DiceStates(const Dice& dice, std::span<const CheckerMove> prefix,
                                                     std::span<const TurnMove> turns) {
    if (dice.First() < 1 || dice.Second() < 1) return {};
    std::vector<int> slots;
    if (dice.First() == dice.Second())
        slots.assign(4, dice.First());
    else
        slots = {dice.First(), dice.Second()};

    std::vector<int> used;
    for (const auto& step : prefix) used.push_back(step.Die());
    // Indexed by die value, so a roll may hold values up to 6; the check at the top of the
    // function rules out values below 1.
    std::array<int, 7> counters{};
    std::vector<BoardDieState> states;
    states.reserve(slots.size());
    for (int value : slots) {
        auto it = std::find(used.begin(), used.end(), value);
        if (it != used.end()) {
            // Removing one entry per match lets a drafted step use up a single slot: after one
            // step of a double, one of the four slots is Used, not all of them.
            used.erase(it);
            states.push_back(BoardDieState::Used);
            continue;
        }
        // k numbers the unused slots of this value from 0. A slot is Fresh when some legal turn
        // that continues the draft plays more than k further dice of the value. With 4-4, one step
        // drafted and at most two more playable, the slots read Used, Fresh, Fresh, Blocked.
        int k = counters[static_cast<std::size_t>(value)]++;
        int most = 0;
        for (const auto& turn : turns) {
            auto steps = turn.Steps();
            if (!TurnDraftOptions::StartsWith(steps, prefix)) continue;
            int count = 0;
            for (std::size_t i = prefix.size(); i < steps.size(); ++i)
                if (steps[i].Die() == value) ++count;
            most = std::max(most, count);
        }
        states.push_back(k < most ? BoardDieState::Fresh : BoardDieState::Blocked);
    }
    return states;
}

int MatchViewData::PipCount(const BoardSnapshot* snapshot, int player) {
    if (snapshot == nullptr) return 0;
    const bool white = player == 0;
    const Player side = white ? Player::White : Player::Black;
    int pips = 0;
    for (int point = 0; point < 24; ++point) {
        int count = snapshot->Points[static_cast<std::size_t>(point)];
        // Positive counts are White's and negative ones Black's. Two checkers whose progress is 20
        // add 2 * (24 - 20) = 8 pips; checkers borne off stand on no point and add nothing.
        if (white ? count > 0 : count < 0) pips += std::abs(count) * (24 - GameState::Progress(side, point));
    }
    return pips;
}

void MatchViewData::ApplyDraft(const GameState& state, std::span<const CheckerMove> draft,
                               std::array<int, 24>& points, int& whiteOff, int& blackOff) {
    for (std::size_t i = 0; i < 24; ++i) points[i] = state.Points()[i];
    whiteOff = state.WhiteOff();
    blackOff = state.BlackOff();
    const bool white = state.ToMove() == Player::White;
    const int sign = white ? 1 : -1;
    for (const auto& step : draft) {
        // Adding the sign keeps one formula for both sides: a Black step from 5 to 2 takes
        // points[5] from -3 to -2 and points[2] from 0 to -1. Steps apply in order, since a later
        // one may start where an earlier one ended.
        points[static_cast<std::size_t>(step.From())] -= sign;
        if (step.To() >= 0)
            points[static_cast<std::size_t>(step.To())] += sign;
        else
            ++(white ? whiteOff : blackOff);
    }
}

BoardSnapshotPtr MatchViewData::Compose(const SnapshotInputs& in) {
    if (in.State == nullptr) throw ArgumentNullError("inputs.State");
    auto snapshot = std::make_shared<BoardSnapshot>();
    ApplyDraft(*in.State, in.Draft, snapshot->Points, snapshot->WhiteOff, snapshot->BlackOff);

    std::vector<CheckerMove> next;
    std::vector<MoveChoice> routes;
    // With the gate closed both lists stay empty, so sources, targets, destinations and CanBearOff
    // come out empty too, while the points and dice are still filled in.
    if (in.InputGate) {
        next = TurnDraftOptions::Next(in.LegalTurns, in.Draft);
        if (in.SelectedPoint >= 0)
            routes = TurnDraftOptions::Routes(in.LegalTurns, in.Draft, in.SelectedPoint, in.SelectedDie);
    }

    snapshot->FirstDie = in.CurrentDice.First();
    snapshot->SecondDie = in.CurrentDice.Second();
    snapshot->SelectedPoint = in.SelectedPoint;
    for (const auto& step : next) {
        PushDistinct(snapshot->Sources, step.From());
        PushDistinct(snapshot->AvailableDice, step.Die());
    }
    snapshot->RemainingDice = in.RemainingDice;
    snapshot->CurrentPlayerIndex = in.CurrentPlayerIndex;
    snapshot->MoveTargets = Targets(routes);
    if (!in.Finished) snapshot->DieStates = DiceStates(in.CurrentDice, in.Draft, in.LegalTurns);
    snapshot->CanConfirm = in.CanConfirm;
    // Without a selection the destinations repeat the movable sources. With one they are the ends
    // of its routes, and a route ending at -1 shows up in CanBearOff because it has no point to
    // list.
    if (in.SelectedPoint < 0) {
        snapshot->Destinations = snapshot->Sources;
    } else {
        for (const auto& route : routes)
            if (route.Destination() != -1) PushDistinct(snapshot->Destinations, route.Destination());
    }
    snapshot->CanBearOff =
        std::any_of(routes.begin(), routes.end(), [](const MoveChoice& r) { return r.Destination() == -1; });
    snapshot->InputEnabled = in.InputGate;
    snapshot->Status = in.Status;
    snapshot->Presentation = in.Presentation;
    return snapshot;
}

}  // namespace velmo
