// The online session's input: the input gate, drafting the own turn with the same gestures as the
// offline session, and the turn and resignation commands, which are sent again with their ids
// until a snapshot shows their effect.

#include <algorithm>

#include "localisation/l.h"
#include "platform/core/guid.h"
#include "rules/game_state.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_awaited.h"
#include "sessions/online_match_controller.h"
#include "sessions/turn_draft_options.h"

namespace velmo {

using platform::NextFrame;
using platform::Routine;

bool OnlineMatchController::MayInput() const {
    return connected && !applyingSnapshot && !pendingResignation && !pending &&
           SnapshotStatus() == "active" && state && !state->IsFinished() &&
           static_cast<int>(state->ToMove()) == ownPlayer;
}

bool OnlineMatchController::Matches(std::span<const CheckerMove> a, std::span<const CheckerMove> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

BoardMoveStep OnlineMatchController::VisualStep(const CheckerMove& step, int sign) {
    return BoardMoveStep{sign, step.From(), step.To(), step.Die()};
}

bool OnlineMatchController::CanUndo() const {
    return MayInput() && !draft.empty();
}

bool OnlineMatchController::CanConfirm() const {
    if (!MayInput() || !legalTurns) return false;
    return std::any_of(legalTurns->begin(), legalTurns->end(),
                       [&](const TurnMove& turn) { return Matches(turn.Steps(), draft); });
}

std::vector<MoveChoice> OnlineMatchController::RoutesFrom(int source) const {
    if (!legalTurns) return {};
    return TurnDraftOptions::Routes(*legalTurns, draft, source, selectedDie);
}

std::vector<CheckerMove> OnlineMatchController::NextSteps() const {
    if (!legalTurns) return {};
    return TurnDraftOptions::Next(*legalTurns, draft);
}

int OnlineMatchController::ExplainedDestination(int source, int die) const {
    const int progress = GameState::Progress(state->ToMove(), source);
    if (progress + die >= 24) return -1;
    return (source + die) % 24;
}

void OnlineMatchController::Reject(int source, int destination) {
    auto rejection = RulesEngine::ExplainDestination(state, dice, draft, source, destination, selectedDie);
    if (rejection.IsAllowed()) return;
    moveRejected.Raise(MoveRejectionNotice{source, destination, rejection});
}

bool OnlineMatchController::SelectSource(int source) {
    if (!MayInput() || source < 0 || source > 23) return false;
    auto next = NextSteps();
    if (std::any_of(next.begin(), next.end(),
                    [&](const CheckerMove& step) { return step.From() == source; })) {
        if (selectedDie != 0 && RoutesFrom(source).empty()) selectedDie = 0;
        pendingMoveChoices.clear();
        selected = source;
        ++userActionRevision;
        status = L::T("online.choose_destination");
        Publish();
        return true;
    }
    int die = selectedDie;
    if (die <= 0) {
        auto remaining = RemainingDice();
        die = remaining.empty() ? 0 : remaining.front();
    }
    Reject(source, ExplainedDestination(source, die));
    return false;
}

void OnlineMatchController::PressPoint(int point) {
    if (!MayInput()) return;
    if (point == selected && point >= 0) {
        CancelSelection();
        return;
    }
    if (selected >= 0) {
        auto routes = RoutesFrom(selected);
        if (std::any_of(routes.begin(), routes.end(),
                        [&](const MoveChoice& route) { return route.Destination() == point; })) {
            MoveFromTo(selected, point);
            return;
        }
        auto next = NextSteps();
        if (std::none_of(next.begin(), next.end(),
                         [&](const CheckerMove& step) { return step.From() == point; })) {
            MoveFromTo(selected, point);
            CancelSelection();
            return;
        }
    }
    SelectSource(point);
}

bool OnlineMatchController::MoveFromTo(int source, int destination) {
    if (!MayInput() || source < 0 || source > 23 || destination < -1 || destination > 23) return false;
    std::vector<MoveChoice> candidates;
    for (auto& route : RoutesFrom(source))
        if (route.Destination() == destination) candidates.push_back(std::move(route));
    if (candidates.empty()) {
        Reject(source, destination);
        return false;
    }
    selected = source;
    Choose(std::move(candidates));
    return true;
}

void OnlineMatchController::Choose(std::vector<MoveChoice> routes) {
    if (routes.size() == 1) {
        ApplyChoice(routes.front());
        return;
    }
    pendingMoveChoices = std::move(routes);
    status = L::T("move.choose_route");
    Publish();
}

void OnlineMatchController::ApplyChoice(const MoveChoice& chosen) {
    const MoveChoice choice = chosen;  // the caller's may live in the list cleared below
    auto before = snapshot;
    const int sign = state->ToMove() == Player::White ? 1 : -1;
    lastForcedPass.reset();
    draft.insert(draft.end(), choice.Steps().begin(), choice.Steps().end());
    gestureSizes.push_back(static_cast<int>(choice.Steps().size()));
    pendingMoveChoices.clear();
    selected = -1;
    selectedDie = 0;
    ++userActionRevision;
    std::vector<BoardMoveStep> flights;
    for (const auto& step : choice.Steps()) flights.push_back(VisualStep(step, sign));
    presentation = NewPresentation(BoardPresentationKind::Moves, before.get(), std::move(flights), false);
    status = L::T(CanConfirm() ? "online.confirm_turn" : "online.continue_turn");
    Publish();
    userMoveCompleted.Raise();
}

void OnlineMatchController::SelectDie(int die) {
    if (!MayInput()) return;
    auto next = NextSteps();
    if (std::any_of(next.begin(), next.end(), [&](const CheckerMove& step) { return step.Die() == die; })) {
        pendingMoveChoices.clear();
        selectedDie = die;
        status = L::T("online.die_destination", die);
        Publish();
        return;
    }
    auto remaining = RemainingDice();
    if (selected < 0 || std::find(remaining.begin(), remaining.end(), die) == remaining.end()) return;
    const int to = ExplainedDestination(selected, die);
    auto rejection = RulesEngine::ExplainDestination(state, dice, draft, selected, to, die);
    if (!rejection.IsAllowed()) moveRejected.Raise(MoveRejectionNotice{selected, to, rejection});
}

void OnlineMatchController::BearOff() {
    if (!MayInput() || selected < 0) return;
    MoveFromTo(selected, -1);
}

void OnlineMatchController::ChooseMoveChoice(const std::string& id) {
    if (!MayInput()) return;
    if (std::none_of(pendingMoveChoices.begin(), pendingMoveChoices.end(),
                     [&](const MoveChoice& choice) { return choice.Id() == id; }))
        return;
    for (const auto& route : RoutesFrom(selected)) {
        if (route.Id() == id) {
            ApplyChoice(route);
            return;
        }
    }
}

void OnlineMatchController::CancelMoveChoice() {
    if (pendingMoveChoices.empty()) return;
    pendingMoveChoices.clear();
    status = L::T("online.choose_destination");
    Publish();
}

void OnlineMatchController::CancelSelection() {
    if (!matchId) return;  // a cleared session has nothing to cancel
    selectedDie = 0;
    selected = -1;
    pendingMoveChoices.clear();
    ++userActionRevision;
    status = L::T(CanConfirm() ? "online.confirm_turn" : "online.choose_checker");
    Publish();
}

void OnlineMatchController::Undo() {
    UndoSteps(gestureSizes.empty() ? 1 : gestureSizes.back());
}

void OnlineMatchController::UndoAll() {
    UndoSteps(static_cast<int>(draft.size()));
}

void OnlineMatchController::UndoSteps(int size) {
    if (size <= 0 || !CanUndo()) return;
    const int n = std::min(size, static_cast<int>(draft.size()));
    auto before = snapshot;
    const int sign = state->ToMove() == Player::White ? 1 : -1;
    std::vector<BoardMoveStep> flights;
    for (int i = 0; i < n; ++i) {
        const auto& step = draft[draft.size() - 1 - static_cast<std::size_t>(i)];
        flights.push_back(BoardMoveStep{sign, step.To(), step.From(), step.Die()});
    }
    draft.resize(draft.size() - static_cast<std::size_t>(n));
    int left = n;
    while (left > 0 && !gestureSizes.empty()) {
        const int take = std::min(left, gestureSizes.back());
        gestureSizes.back() -= take;
        if (gestureSizes.back() <= 0) gestureSizes.pop_back();
        left -= take;
    }
    pendingMoveChoices.clear();
    selected = -1;
    selectedDie = 0;
    ++userActionRevision;
    presentation = NewPresentation(BoardPresentationKind::Moves, before.get(), std::move(flights), false);
    status = L::T("online.move_undone");
    Publish();
}

void OnlineMatchController::Confirm() {
    if (!CanConfirm()) return;
    TurnRequest request;
    request.commandId = platform::Guid::NewV4().ToString();
    request.expectedSequence = document->sequence;
    std::vector<StepRequest> steps;
    for (const auto& step : draft) steps.push_back(StepRequest{step.From(), step.To(), step.Die()});
    request.steps = std::move(steps);
    pending = std::move(request);
    pendingRefusal.reset();
    status = L::T("online.sending_turn");
    Publish();
    if (Host()) StartRoutine(SubmitPending());
}

Routine OnlineMatchController::SubmitPending() {
    if (!pending || inFlight) co_return;
    inFlight = true;
    const int owner = generation;
    auto reply = std::make_shared<Awaited<EmptyReply>>();
    api->Send<EmptyReply>("POST", "/matches/" + *matchId + "/turns", ToJson(*pending),
                          [reply](std::optional<EmptyReply> value, ApiErrorText error) {
                              reply->Complete(std::move(value), std::move(error));
                          });
    while (!reply->done) co_await NextFrame{};
    if (generation != owner) co_return;
    if (HasApiError(reply->error)) {
        connected = false;
        status = L::T("online.checking_accepted");
        if (IsRefusal(reply->error)) pendingRefusal = reply->error;
    }
    inFlight = false;
    co_await Fetch();
}

void OnlineMatchController::Resign() {
    if (!document || SnapshotStatus() != "active" || IsFinished() || resigning || halted || suspended) return;
    if (pending || inFlight) {
        status = L::T("online.wait_confirmation");
        Publish();
        return;
    }
    if (!pendingResignation) {
        ResignRequest request;
        request.commandId = platform::Guid::NewV4().ToString();
        request.expectedSequence = document->sequence;
        pendingResignation = request;
    }
    status = L::T("online.finishing");
    Publish();
    if (Host()) StartRoutine(SubmitResignation());
}

Routine OnlineMatchController::SubmitResignation() {
    if (!pendingResignation || resigning || SnapshotStatus() != "active") co_return;
    if (pendingResignation->expectedSequence != document->sequence) {
        ResignRequest renewed;
        renewed.commandId = platform::Guid::NewV4().ToString();
        renewed.expectedSequence = document->sequence;
        pendingResignation = renewed;
    }
    resigning = true;
    const int owner = generation;
    auto reply = std::make_shared<Awaited<EmptyReply>>();
    api->Send<EmptyReply>("POST", "/matches/" + *matchId + "/resign", ToJson(*pendingResignation),
                          [reply](std::optional<EmptyReply> value, ApiErrorText error) {
                              reply->Complete(std::move(value), std::move(error));
                          });
    while (!reply->done) co_await NextFrame{};
    if (generation != owner) co_return;
    if (HasApiError(reply->error)) {
        connected = false;
        status = L::T("online.checking_finish");
        Publish();
    }
    co_await Fetch();
    if (generation != owner) co_return;
    if (IsFinished()) pendingResignation.reset();
    resigning = false;
}

}  // namespace velmo
