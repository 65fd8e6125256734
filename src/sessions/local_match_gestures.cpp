// The offline session's drafting gestures: taps, drags, die choices, route choices, cancelling and
// undoing. The draft always begins at least one legal turn: steps enter it only as whole routes taken
// from legal turns that extend it, and leave it only from the end.

#include <algorithm>

#include "localisation/l.h"
#include "rules/game_state.h"
#include "rules/rules_engine.h"
#include "sessions/local_match_controller.h"
#include "sessions/turn_draft_options.h"

namespace velmo {

// Turns the player's gestures into edits of one drafted turn. A tap, drag or die choice is checked
// against the legal turns that extend the draft; a single matching route goes straight into the
// draft, while several wait in a pending list until one is chosen by id. Within these gestures the
// draft grows only in ApplyRoute and shrinks only in UndoSteps, and both also clear the selection,
// save and publish. Gestures that match nothing legal leave the draft alone, and may raise a
// notice explaining the refusal.
std::vector<MoveChoice> LocalMatchController::RoutesFrom(int source) const {
    if (!legalTurns) return {};
    return TurnDraftOptions::Routes(*legalTurns, prefix, source, selectedDie);
}

std::vector<CheckerMove> LocalMatchController::NextSteps() const {
    if (!legalTurns) return {};
    return TurnDraftOptions::Next(*legalTurns, prefix);
}

// Gives the point a die would reach, for explaining refusals only. Progress decides when the
// checker leaves the board (-1), while the point number merely wraps: from 20 a die of 6 gives 26
// % 24 = 2, unless progress is already 18 or more.
int LocalMatchController::ExplainedDestination(int source, int die) const {
    int progress = GameState::Progress(state->ToMove(), source);
    if (progress + die >= 24) return -1;
    return (source + die) % 24;
}

// Raises a notice only if the rules find a reason, so a destination they allow passes silently.
void LocalMatchController::Reject(int source, int destination) {
    auto rejection = RulesEngine::ExplainDestination(state, dice, prefix, source, destination, selectedDie);
    if (rejection.IsAllowed()) return;
    moveRejected.Raise(MoveRejectionNotice{source, destination, rejection});
}

// Returns false without touching the current selection when no legal continuation starts at the
// source.
bool LocalMatchController::SelectSource(int source) {
    if (!MayInput() || source < 0 || source > 23) return false;
    auto next = NextSteps();
    if (std::any_of(next.begin(), next.end(),
                    [&](const CheckerMove& step) { return step.From() == source; })) {
        // A die picked earlier may not fit this checker. Dropping it keeps the checker selectable,
        // where keeping it would leave a selection with no routes.
        if (selectedDie != 0 && TurnDraftOptions::Routes(*legalTurns, prefix, source, selectedDie).empty())
            selectedDie = 0;
        pendingMoveChoices.clear();
        selectedPoint = source;
        ++userActionRevision;
        status = L::T("local.choose_destination");
        Publish();
        return true;
    }
    // With no die picked, the refusal is explained for the first remaining die.
    int die = selectedDie;
    if (die <= 0) {
        auto remaining = RemainingDice();
        die = remaining.empty() ? 0 : remaining.front();
    }
    Reject(source, ExplainedDestination(source, die));
    return false;
}

void LocalMatchController::PressPoint(int point) {
    if (!MayInput()) return;
    // With nothing selected selectedPoint is -1, so the check on point stops a press of -1 from
    // counting as a second tap.
    if (point == selectedPoint && point >= 0) {
        CancelSelection();
        return;
    }
    if (selectedPoint >= 0) {
        auto routes = RoutesFrom(selectedPoint);
        if (std::any_of(routes.begin(), routes.end(),
                        [&](const MoveChoice& route) { return route.Destination() == point; })) {
            MoveFromTo(selectedPoint, point);
            return;
        }
        // The point is not a destination. If no legal step starts there either, MoveFromTo is
        // called for its refusal notice and the selection is dropped; otherwise the press falls
        // through and switches to the other checker.
        auto next = NextSteps();
        if (std::none_of(next.begin(), next.end(),
                         [&](const CheckerMove& step) { return step.From() == point; })) {
            MoveFromTo(selectedPoint, point);
            CancelSelection();
            return;
        }
    }
    SelectSource(point);
}

// True means the move was drafted or a choice of routes was offered, so the draft may still be
// unchanged. A destination of -1 means off the board.
bool LocalMatchController::MoveFromTo(int source, int destination) {
    if (!MayInput() || source < 0 || source > 23 || destination < -1 || destination > 23) return false;
    std::vector<MoveChoice> candidates;
    for (auto& route : RoutesFrom(source))
        if (route.Destination() == destination) candidates.push_back(std::move(route));
    if (candidates.empty()) {
        Reject(source, destination);
        return false;
    }
    // ChooseMoveChoice rebuilds the routes from selectedPoint, so a drag has to set it before the
    // choice is offered.
    selectedPoint = source;
    SelectRoute(std::move(candidates));
    return true;
}

void LocalMatchController::SelectRoute(std::vector<MoveChoice> candidates) {
    if (candidates.size() == 1) {
        ApplyRoute(candidates.front());
        return;
    }
    // The offer leaves UserActionRevision alone, so a picker opened on it stays valid until the user
    // acts.
    pendingMoveChoices = std::move(candidates);
    status = L::T("move.choose_route");
    Publish();
}

void LocalMatchController::ApplyRoute(const MoveChoice& chosen) {
    const MoveChoice choice = chosen;  // the caller's may live in the list cleared below
    // Taken before Publish, so the flights start from the board as it stood before this route.
    auto before = snapshot;
    const int sign = state->ToMove() == Player::White ? 1 : -1;
    lastForcedPass.reset();
    prefix.insert(prefix.end(), choice.Steps().begin(), choice.Steps().end());
    // One entry per gesture, holding its step count, lets Undo take back a route of several steps
    // as a whole.
    gestureSizes.push_back(static_cast<int>(choice.Steps().size()));
    pendingMoveChoices.clear();
    selectedPoint = -1;
    selectedDie = 0;
    ++userActionRevision;

    std::vector<BoardMoveStep> flights;
    for (const auto& step : choice.Steps())
        flights.push_back(BoardMoveStep{sign, step.From(), step.To(), step.Die()});
    SetPresentation(BoardPresentationKind::Moves, before.get(), std::move(flights), false);
    status = L::T(CanConfirm() ? "local.turn_ready" : "local.continue_turn");
    Save();
    Publish();
    checkerMoved.Raise();
    userMoveCompleted.Raise();
}

// A die that no legal next step uses is not selected. It is explained only if a checker is
// selected and the die is still unplayed.
void LocalMatchController::SelectDie(int die) {
    if (!MayInput()) return;
    auto next = NextSteps();
    if (std::any_of(next.begin(), next.end(), [&](const CheckerMove& step) { return step.Die() == die; })) {
        pendingMoveChoices.clear();
        selectedDie = die;
        status = L::T("local.die_selected", die);
        Publish();
        return;
    }
    auto remaining = RemainingDice();
    if (selectedPoint < 0 || std::find(remaining.begin(), remaining.end(), die) == remaining.end()) return;
    int to = ExplainedDestination(selectedPoint, die);
    auto rejection = RulesEngine::ExplainDestination(state, dice, prefix, selectedPoint, to, die);
    if (!rejection.IsAllowed()) moveRejected.Raise(MoveRejectionNotice{selectedPoint, to, rejection});
}

void LocalMatchController::BearOff() {
    if (!MayInput() || selectedPoint < 0) return;
    MoveFromTo(selectedPoint, -1);
}

// The id must be in the pending offer and also among the routes computed afresh from the selected
// point, so an outdated id does nothing.
void LocalMatchController::ChooseMoveChoice(const std::string& id) {
    if (!MayInput()) return;
    if (std::none_of(pendingMoveChoices.begin(), pendingMoveChoices.end(),
                     [&](const MoveChoice& choice) { return choice.Id() == id; }))
        return;
    for (const auto& route : RoutesFrom(selectedPoint)) {
        if (route.Id() == id) {
            ApplyRoute(route);
            return;
        }
    }
}

// Withdraws only the offer; the checker stays selected so another destination can be tried.
void LocalMatchController::CancelMoveChoice() {
    if (pendingMoveChoices.empty()) return;
    pendingMoveChoices.clear();
    status = L::T("local.choose_destination");
    Publish();
}

void LocalMatchController::CancelSelection() {
    selectedDie = 0;
    selectedPoint = -1;
    pendingMoveChoices.clear();
    ++userActionRevision;
    status = L::T(CanConfirm() ? "local.turn_ready" : "local.choose_legal_checker");
    Publish();
}

void LocalMatchController::Undo() {
    // Without a recorded gesture size, a single step is taken back.
    UndoSteps(gestureSizes.empty() ? 1 : gestureSizes.back());
}

void LocalMatchController::UndoAll() {
    UndoSteps(static_cast<int>(prefix.size()));
}

// Removes up to size steps from the end of the draft; a larger size is cut to the draft's length.
void LocalMatchController::UndoSteps(int size) {
    if (size <= 0 || !CanUndo()) return;
    int n = std::min(size, static_cast<int>(prefix.size()));
    auto before = snapshot;
    const int sign = state->ToMove() == Player::White ? 1 : -1;
    std::vector<BoardMoveStep> flights;
    // Flights run from the last step to the first with their ends swapped, retracing the route
    // backwards.
    for (int i = 0; i < n; ++i) {
        const auto& step = prefix[prefix.size() - 1 - static_cast<std::size_t>(i)];
        flights.push_back(BoardMoveStep{sign, step.To(), step.From(), step.Die()});
    }
    prefix.resize(prefix.size() - static_cast<std::size_t>(n));
    int left = n;
    // Keeps the sum of gestureSizes in step with the draft. With sizes {1, 2}, undoing 3 steps
    // takes 2, then 1, and leaves the list empty.
    while (left > 0 && !gestureSizes.empty()) {
        int take = std::min(left, gestureSizes.back());
        gestureSizes.back() -= take;
        if (gestureSizes.back() <= 0) gestureSizes.pop_back();
        left -= take;
    }
    pendingMoveChoices.clear();
    selectedPoint = -1;
    selectedDie = 0;
    ++userActionRevision;
    SetPresentation(BoardPresentationKind::Moves, before.get(), std::move(flights), false);
    status = L::T("local.undone");
    Save();
    Publish();
}

}  // namespace velmo
