#pragma once
// The record of one e-mail sign-in or linking flow (the app object keeps the current one).
#include <functional>
#include <optional>
#include <string>

#include "shell/velmo_app.h"

namespace velmo {

struct VelmoApp::EmailAccessFlow {
    std::optional<std::string> AccountId;  // the account the flow works on; none before one exists
    std::optional<std::string> Email;      // where the last code went
    bool StartedAsGuest = false;
    bool LinkCurrent = false;              // the code links the address rather than signing in by it
    Callback SignedIn;                     // none: the profile opens
    Rect Modal;                            // the sheet that belongs to the flow now
};

}  // namespace velmo
