#pragma once
// SocialPreferences: the stored switch for in-match reactions ("social.reactions-enabled", 1 = on,
// on when absent), kept in the interface's preference store (GamePreferences::Store). Changed is
// raised only by a real change; the HUD and the reactions service follow it. Main thread only.

#include <string_view>

#include "common/event.h"

namespace velmo {

class SocialPreferences {
public:
    static constexpr std::string_view ReactionsEnabledKey = "social.reactions-enabled";

    SocialPreferences() = delete;

    // True exactly when the stored value is 1 (or nothing is stored).
    static bool ReactionsEnabled();
    // Stores 1 or 0, saves and raises Changed, unless it already reads as value.
    static void SetReactionsEnabled(bool value);
    static Event<>& Changed();
};

}  // namespace velmo
