#pragma once
// InvitationShare: hands an invitation code to the system so the player can send it to a friend.
// On Android the app's own class shows the system's share sheet; on the desktop the code goes to
// the clipboard. A failure is thrown to the caller, which decides what the player sees.

#include <string>

namespace velmo {

namespace platform {
class IDevice;
}

class InvitationShare {
public:
    // Throws std::runtime_error without a device (no activity to share from) or when the system
    // did not take the code.
    static void Share(platform::IDevice* device, const std::string& code);
};

}  // namespace velmo
