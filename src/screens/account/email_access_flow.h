#pragma once
// The record of one e-mail sign-in or linking flow (the e-mail access screen keeps the current one).
#include <functional>
#include <optional>
#include <string>

#include "platform/ui2d/handle.h"

namespace velmo {

namespace platform::ui2d {
class Node;
}

struct EmailAccessFlow {
    std::optional<std::string> AccountId;  // the account the flow works on; none before one exists
    std::optional<std::string> Email;      // where the last code went
    bool StartedAsGuest = false;
    bool LinkCurrent = false;  // the code links the address rather than signing in by it
    // What follows the sign-in; none: the profile opens.
    std::function<void()> SignedIn;
    // The sheet that belongs to the flow now.
    platform::ui2d::Handle<platform::ui2d::Node> Modal;
};

}  // namespace velmo
