#pragma once
// Plays an online turn the way a player's fingers would: the first legal turn, one drag a step,
// choosing the matching route when a drag is ambiguous.
#include "rules/rules_engine.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {

// Drafts the first legal turn when the session takes input; true when it can be confirmed.
inline bool DraftFirstLegalTurn(OnlineMatchController& session) {
    auto snapshot = session.Snapshot();
    if (!session.HasMatch() || !snapshot || !snapshot->InputEnabled || !session.State()) return false;
    auto turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
    if (turns->empty() || (*turns)[0].IsPass()) return false;
    for (const auto& step : (*turns)[0].Steps()) {
        if (!session.MoveFromTo(step.From(), step.To())) return false;
        for (const auto& choice : session.PendingMoveChoices())
            if (choice.Steps().size() == 1 && choice.Steps()[0] == step) {
                const std::string id = choice.Id();
                session.ChooseMoveChoice(id);
                break;
            }
    }
    return session.CanConfirm();
}

// Plays the device's turn to its confirmation when it may move.
inline void PlayIfOwnTurn(OnlineMatchController& session) {
    if (DraftFirstLegalTurn(session)) session.Confirm();
}

}  // namespace velmo::testing
