/*
 * Puts the code on the device's clipboard; a missing device or an empty code throws before the
 * clipboard is touched.
 */
#include "screens/social/invitation_share.h"

#include <stdexcept>

#include "platform/device/device.h"

namespace velmo {

void InvitationShare::Share(platform::IDevice* device, const std::string& code) {
    if (!device) throw std::runtime_error("There is no device to share the invitation from.");
    if (code.empty()) throw std::runtime_error("An empty invitation code cannot be shared.");
    device->SetClipboardText(code);
}

}  // namespace velmo
