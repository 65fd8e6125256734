/*
 * Chooses the catalogue text that explains a refused move, from the reason and, for some reasons,
 * the head limit or required die.
 */
#include "sessions/move_rejection_notice.h"

#include "localisation/l.h"

namespace velmo {

UiText MoveRejectionNotice::Describe(const MoveRejection& rejection) {
    switch (rejection.Reason()) {
        case MoveRejectionReason::NoOwnChecker:
            return L::T("play.reject_own");
        case MoveRejectionReason::NoDiceRemaining:
            return L::T("play.reject_complete");
        case MoveRejectionReason::DieUnavailable:
            return L::T("play.reject_used");
        case MoveRejectionReason::HeadQuota:
            // Only a limit of exactly 2 picks the two-checker text; any other value reads as one.
            return L::T(rejection.HeadLimit() == 2 ? "play.reject_head_two" : "play.reject_head_one");
        case MoveRejectionReason::OpponentPoint:
            return L::T("play.reject_opponent");
        case MoveRejectionReason::SixPrime:
            return L::T("play.reject_six");
        case MoveRejectionReason::BearingNotAllHome:
            return L::T("play.reject_home");
        case MoveRejectionReason::BearingOvershoot:
            return L::T("play.reject_overshoot");
        case MoveRejectionReason::HigherDieRequired:
            return L::T("play.reject_higher", rejection.RequiredDie());
        case MoveRejectionReason::DieOrderRequired:
            // A die can be named only when one is known, so 0 or less falls back to the wording
            // without a number.
            if (rejection.RequiredDie() > 0) return L::T("play.reject_order", rejection.RequiredDie());
            return L::T("play.reject_order_generic");
        case MoveRejectionReason::MaximumDiceRequired:
            return L::T("play.reject_maximum");
        // Reasons without a case of their own get the general text about the destination, so a
        // newly added reason still yields a message.
        default:
            return L::T("play.reject_destination");
    }
}

}  // namespace velmo
