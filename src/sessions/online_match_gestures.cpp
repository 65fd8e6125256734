// The online session's input: the input gate, what a drafted route or an undo shows, and the turn
// and resignation commands, which are sent again with their ids until a snapshot shows their effect.

#include <algorithm>

#include "localisation/l.h"
#include "platform/core/guid.h"
#include "rules/game_state.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_awaited.h"
#include "sessions/online_match_controller.h"

namespace velmo {

using platform::NextFrame;
using platform::Routine;

// A turn or resignation that is still held closes the board, so nothing new can be drafted while
// the server may yet act on the earlier command. A snapshot being applied closes it too, because
// the state a draft rests on is about to change.
bool OnlineMatchController::MayInput() const {
    return connected && fetchPhase != FetchPhase::Applying && !pendingResignation && !pending &&
           CurrentStatus() == MatchStatus::Active && state && !state->IsFinished() &&
           state->ToMove() == ownPlayer;
}

BoardMoveStep OnlineMatchController::VisualStep(const CheckerMove& step, int sign) {
    return BoardMoveStep{sign, step.From(), step.To(), step.Die()};
}

bool OnlineMatchController::CanUndo() const {
    return MayInput() && !turnDraft.Steps().empty();
}

bool OnlineMatchController::CanConfirm() const {
    return MayInput() && turnDraft.IsLegalTurn();
}

// A new move clears the forced-pass notice and tells listeners that the user moved. An undo does
// neither and only publishes the flights that take the checkers back.
void OnlineMatchController::DraftMoved(const BoardSnapshot* before, std::vector<BoardMoveStep> flights,
                                       bool undone) {
    if (!undone) lastForcedPass.reset();
    presentation = NewPresentation(BoardPresentationKind::Moves, before, std::move(flights), false);
    Publish();
    if (!undone) userMoveCompleted.Raise();
}

// The reply is owned jointly by the returned pointer and the callback, so a late answer still has
// somewhere to land after the waiting routine has ended. Callers poll its done flag once a frame.
std::shared_ptr<Awaited<EmptyReply>> OnlineMatchController::PostCommand(const std::string& action,
                                                                        std::string json) {
    auto reply = std::make_shared<Awaited<EmptyReply>>();
    api->Send<EmptyReply>("POST", "/matches/" + *matchId + "/" + action, std::move(json),
                          [reply](std::optional<EmptyReply> value, ApiErrorText error) {
                              reply->Complete(std::move(value), std::move(error));
                          });
    return reply;
}

void OnlineMatchController::Confirm() {
    if (!CanConfirm()) return;
    TurnRequest request;
    // The id is made once per confirmed turn and stored with the request. SubmitPending sends the
    // stored request, so a repeat carries the same id.
    request.commandId = platform::Guid::NewV4().ToString();
    request.expectedSequence = document->sequence;
    std::vector<StepRequest> steps;
    for (const auto& step : turnDraft.Steps())
        steps.push_back(StepRequest{step.From(), step.To(), step.Die()});
    request.steps = std::move(steps);
    pending = std::move(request);
    // A refusal kept from an earlier command must not be read as the answer to this one.
    pendingRefusal.reset();
    status = L::T("online.sending_turn");
    Publish();
    if (Host()) StartRoutine(SubmitPending());
}

Routine OnlineMatchController::SubmitPending() {
    if (!pending || inFlight) co_return;
    inFlight = true;
    // If the generation moves on during the wait, the routine leaves without touching any member.
    const int owner = generation;
    auto reply = PostCommand("turns", ToJson(*pending));
    while (!reply->done) co_await NextFrame{};
    if (generation != owner) co_return;
    // An error does not prove that the turn was lost, so pending is kept and the fetch below has
    // to show what the server holds.
    if (HasApiError(reply->error)) {
        connected = false;
        status = L::T("online.checking_accepted");
        if (IsRefusal(reply->error)) pendingRefusal = reply->error;
    }
    // Lowered before the fetch, so a submit started while it runs is not turned away by the guard
    // at the top.
    inFlight = false;
    co_await Fetch();
}

void OnlineMatchController::Resign() {
    // The player resigning is there, whatever pause the app last heard of: the binding wakes up,
    // so the resignation goes out and the result (or the clock's verdict) comes back.
    if (binding == Binding::Suspended && matchId) {
        // This must come before the check below, which lets only a live binding resign.
        binding = Binding::Live;
        ResumeConnection();
    }
    if (!document || CurrentStatus() != MatchStatus::Active || IsFinished() || resigning ||
        binding != Binding::Live)
        return;
    if (pending || inFlight) {
        status = L::T("online.wait_confirmation");
        Publish();
        return;
    }
    // Resigning again reuses the held request and its id.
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
    if (!pendingResignation || resigning || CurrentStatus() != MatchStatus::Active) co_return;
    // A request made on sequence 12 while the document now stands at 14 is replaced by one with a
    // new id and sequence 14. If the sequence has not moved, the same request goes out again.
    if (pendingResignation->expectedSequence != document->sequence) {
        ResignRequest renewed;
        renewed.commandId = platform::Guid::NewV4().ToString();
        renewed.expectedSequence = document->sequence;
        pendingResignation = renewed;
    }
    resigning = true;
    const int owner = generation;
    auto reply = PostCommand("resign", ToJson(*pendingResignation));
    while (!reply->done) co_await NextFrame{};
    if (generation != owner) co_return;
    if (HasApiError(reply->error)) {
        connected = false;
        status = L::T("online.checking_finish");
        Publish();
    }
    co_await Fetch();
    if (generation != owner) co_return;
    // Until a snapshot shows the end, the request stays held and keeps MayInput false.
    if (IsFinished()) pendingResignation.reset();
    resigning = false;
}

}  // namespace velmo
