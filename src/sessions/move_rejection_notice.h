#pragma once
// The payload of MoveRejected: which move was refused and why.

#include "localisation/ui_text.h"
#include "rules/types.h"

namespace velmo {

struct MoveRejectionNotice {
    int Source = 0;
    int Destination = 0;  // -1 = bearing off
    MoveRejection Rejection{};

    UiText Text() const { return Describe(Rejection); }

    // The player-facing reason for a refusal, as a deferred catalogue text.
    static UiText Describe(const MoveRejection& rejection);
};

}  // namespace velmo
