/*
 * Turns input into changes of the drafted turn by looking moves up in the host's legal turns
 * instead of working out the rules here. PressPoint and BearOff lead to MoveFromTo, which collects
 * the matching routes; a single one is applied at once, several are offered until ChooseMoveChoice
 * picks one. ApplyRoute appends steps and UndoSteps takes them off the end, both keeping
 * gestureSizes in step. Input that matches no route may go to Reject, which asks the rules engine
 * for the reason. Fields are changed before the host is told, because the host then composes a
 * snapshot from them.
 */
#include "sessions/turn_draft.h"

#include <algorithm>

#include "localisation/l.h"
#include "rules/game_state.h"
#include "sessions/match_view_data.h"
#include "sessions/turn_draft_options.h"

namespace velmo {

void TurnDraft::Clear() {
    steps.clear();
    gestureSizes.clear();
    selectedPoint = -1;
    selectedDie = 0;
}

// Both lists are taken as given, so the caller must pass steps that begin a legal turn. Selection,
// offers and revision stay as they were, and nothing is published.
void TurnDraft::Restore(std::vector<CheckerMove> savedSteps, std::vector<int> savedGestureSizes) {
    steps = std::move(savedSteps);
    gestureSizes = std::move(savedGestureSizes);
}

BoardSnapshotPtr TurnDraft::Compose(BoardPresentationPtr presentation) const {
    // This local keeps the state alive while inputs holds only a raw pointer to it.
    const auto state = session.State();
    SnapshotInputs inputs;
    inputs.State = state.get();
    inputs.CurrentDice = session.Dice();
    inputs.Draft = steps;
    inputs.SelectedPoint = selectedPoint;
    inputs.SelectedDie = selectedDie;
    if (const auto& turns = host.LegalTurns()) inputs.LegalTurns = *turns;
    inputs.InputGate = host.MayInput();
    inputs.Finished = session.IsFinished();
    inputs.CurrentPlayerIndex = session.CurrentPlayerIndex();
    inputs.RemainingDice = session.RemainingDice();
    inputs.CanConfirm = session.CanConfirm();
    inputs.Status = session.Status();
    inputs.Presentation = std::move(presentation);
    return MatchViewData::Compose(inputs);
}

// The four-iterator comparison also requires equal lengths, so a draft that merely begins a legal
// turn does not count. Step order matters as well.
bool TurnDraft::IsLegalTurn() const {
    const auto& turns = host.LegalTurns();
    if (!turns) return false;
    return std::any_of(turns->begin(), turns->end(), [&](const TurnMove& turn) {
        auto turnSteps = turn.Steps();
        return std::equal(turnSteps.begin(), turnSteps.end(), steps.begin(), steps.end());
    });
}

std::vector<MoveChoice> TurnDraft::RoutesFrom(int source) const {
    const auto& turns = host.LegalTurns();
    if (!turns) return {};
    return TurnDraftOptions::Routes(*turns, steps, source, selectedDie);
}

std::vector<CheckerMove> TurnDraft::NextSteps() const {
    const auto& turns = host.LegalTurns();
    if (!turns) return {};
    return TurnDraftOptions::Next(*turns, steps);
}

// Names the point a die would lead to, for explaining a refusal. At progress 22 a 3 gives 25, past
// the last point, so the answer is -1, a bear-off. At progress 10 on point 22 the same die wraps
// round the board: (22 + 3) % 24 = 1.
int TurnDraft::ExplainedDestination(int source, int die) const {
    const int progress = GameState::Progress(session.State()->ToMove(), source);
    if (progress + die >= 24) return -1;
    return (source + die) % 24;
}

// The engine has the last word: if it finds the move allowed, no notice is raised.
void TurnDraft::Reject(int source, int destination, int die) {
    auto rejection =
        RulesEngine::ExplainDestination(session.State(), session.Dice(), steps, source, destination, die);
    if (rejection.IsAllowed()) return;
    rejected.Raise(MoveRejectionNotice{source, destination, rejection});
}

bool TurnDraft::SelectSource(int source) {
    if (!host.MayInput() || source < 0 || source > 23) return false;
    auto next = NextSteps();
    if (std::any_of(next.begin(), next.end(),
                    [&](const CheckerMove& step) { return step.From() == source; })) {
        // NextSteps ignores the selected die, so the checker may be movable only with another one.
        // With die 5 selected and a checker that can play only a 3, the die is dropped; otherwise
        // the selection would have no routes.
        if (selectedDie != 0 && RoutesFrom(source).empty()) selectedDie = 0;
        pendingChoices.clear();
        selectedPoint = source;
        ++revision;
        host.ShowStatus(L::T(texts.ChooseDestination));
        host.Publish();
        return true;
    }
    // With no die selected, the first remaining one serves to name a destination. Reject still
    // receives selectedDie itself, which may be 0.
    int die = selectedDie;
    if (die <= 0) {
        auto remaining = session.RemainingDice();
        die = remaining.empty() ? 0 : remaining.front();
    }
    Reject(source, ExplainedDestination(source, die), selectedDie);
    return false;
}

// The order of the tests decides what a tap means. A reachable destination wins over selecting the
// checker standing there: with point 3 selected and a 4 to play, tapping 7 moves even if 7 holds a
// movable checker.
void TurnDraft::PressPoint(int point) {
    if (!host.MayInput()) return;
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
        auto next = NextSteps();
        if (std::none_of(next.begin(), next.end(),
                         [&](const CheckerMove& step) { return step.From() == point; })) {
            // No route ends at this point, so the call only explains the refusal before the
            // selection is dropped.
            MoveFromTo(selectedPoint, point);
            CancelSelection();
            return;
        }
    }
    SelectSource(point);
}

// Destination -1 means bearing off. True means that a route was applied or that several were
// offered, so the draft may not have changed yet.
bool TurnDraft::MoveFromTo(int source, int destination) {
    if (!host.MayInput() || source < 0 || source > 23 || destination < -1 || destination > 23) return false;
    std::vector<MoveChoice> candidates;
    for (auto& route : RoutesFrom(source))
        if (route.Destination() == destination) candidates.push_back(std::move(route));
    if (candidates.empty()) {
        Reject(source, destination, selectedDie);
        return false;
    }
    // ChooseMoveChoice looks the routes up again from selectedPoint, so it must be set even when
    // the move did not begin with a selection.
    selectedPoint = source;
    SelectRoute(std::move(candidates));
    return true;
}

void TurnDraft::SelectRoute(std::vector<MoveChoice> candidates) {
    if (candidates.size() == 1) {
        ApplyRoute(candidates.front());
        return;
    }
    // The offer leaves the revision alone, so a picker opened on it stays valid until the user acts.
    pendingChoices = std::move(candidates);
    host.ShowStatus(L::T("move.choose_route"));
    host.Publish();
}

void TurnDraft::ApplyRoute(const MoveChoice& chosen) {
    const MoveChoice choice = chosen;  // the caller's may live in the list cleared below
    // Taken before the steps change, since the flights start from the board as it was shown.
    auto before = session.Snapshot();
    const int sign = session.State()->ToMove() == Player::White ? 1 : -1;
    steps.insert(steps.end(), choice.Steps().begin(), choice.Steps().end());
    // A route of two steps is recorded as one gesture of 2, so a single Undo takes both back.
    gestureSizes.push_back(static_cast<int>(choice.Steps().size()));
    pendingChoices.clear();
    selectedPoint = -1;
    selectedDie = 0;
    ++revision;

    std::vector<BoardMoveStep> flights;
    for (const auto& step : choice.Steps())
        flights.push_back(BoardMoveStep{sign, step.From(), step.To(), step.Die()});
    host.ShowStatus(L::T(session.CanConfirm() ? texts.TurnReady : texts.ContinueTurn));
    host.DraftMoved(before.get(), std::move(flights), false);
}

// A die is accepted when some checker can play it next, not necessarily the selected one.
// Otherwise a refusal is explained only if a checker is selected and the die is still unused; any
// other press is ignored.
void TurnDraft::SelectDie(int die) {
    if (!host.MayInput()) return;
    auto next = NextSteps();
    if (std::any_of(next.begin(), next.end(), [&](const CheckerMove& step) { return step.Die() == die; })) {
        pendingChoices.clear();
        selectedDie = die;
        host.ShowStatus(L::T(texts.DieSelected, die));
        host.Publish();
        return;
    }
    auto remaining = session.RemainingDice();
    if (selectedPoint < 0 || std::find(remaining.begin(), remaining.end(), die) == remaining.end()) return;
    Reject(selectedPoint, ExplainedDestination(selectedPoint, die), die);
}

void TurnDraft::BearOff() {
    if (!host.MayInput() || selectedPoint < 0) return;
    MoveFromTo(selectedPoint, -1);
}

void TurnDraft::ChooseMoveChoice(const std::string& id) {
    if (!host.MayInput()) return;
    if (std::none_of(pendingChoices.begin(), pendingChoices.end(),
                     [&](const MoveChoice& choice) { return choice.Id() == id; }))
        return;
    // The offered id is matched against freshly computed routes, so a choice that no longer fits
    // the draft does nothing.
    for (const auto& route : RoutesFrom(selectedPoint)) {
        if (route.Id() == id) {
            ApplyRoute(route);
            return;
        }
    }
}

void TurnDraft::CancelMoveChoice() {
    if (pendingChoices.empty()) return;
    pendingChoices.clear();
    host.ShowStatus(L::T(texts.ChooseDestination));
    host.Publish();
}

void TurnDraft::CancelSelection() {
    if (!host.MayCancelSelection()) return;
    selectedDie = 0;
    selectedPoint = -1;
    pendingChoices.clear();
    ++revision;
    host.ShowStatus(L::T(session.CanConfirm() ? texts.TurnReady : texts.ChooseChecker));
    host.Publish();
}

void TurnDraft::Undo() {
    // Without recorded gesture sizes, one step is taken back at a time.
    UndoSteps(gestureSizes.empty() ? 1 : gestureSizes.back());
}

void TurnDraft::UndoAll() {
    UndoSteps(static_cast<int>(steps.size()));
}

void TurnDraft::UndoSteps(int size) {
    if (size <= 0 || !session.CanUndo()) return;
    const int n = std::min(size, static_cast<int>(steps.size()));
    auto before = session.Snapshot();
    const int sign = session.State()->ToMove() == Player::White ? 1 : -1;
    std::vector<BoardMoveStep> flights;
    // Flights run backwards from the last step with the ends swapped: steps 0 to 3 and 3 to 5 are
    // undone as 5 to 3, then 3 to 0.
    for (int i = 0; i < n; ++i) {
        const auto& step = steps[steps.size() - 1 - static_cast<std::size_t>(i)];
        flights.push_back(BoardMoveStep{sign, step.To(), step.From(), step.Die()});
    }
    steps.resize(steps.size() - static_cast<std::size_t>(n));
    int left = n;
    // Takes n off the gesture sizes from the end, shrinking an entry that is only partly undone.
    // With sizes 1, 2 and n = 3, the 2 goes first, then the 1.
    while (left > 0 && !gestureSizes.empty()) {
        const int take = std::min(left, gestureSizes.back());
        gestureSizes.back() -= take;
        if (gestureSizes.back() <= 0) gestureSizes.pop_back();
        left -= take;
    }
    pendingChoices.clear();
    selectedPoint = -1;
    selectedDie = 0;
    ++revision;
    host.ShowStatus(L::T(texts.Undone));
    host.DraftMoved(before.get(), std::move(flights), true);
}

}  // namespace velmo
