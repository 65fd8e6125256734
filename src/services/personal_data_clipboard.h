#pragma once
// PersonalDataClipboard: copies personal data (the profile export) to the device's clipboard. On
// Android the app's own plug-in marks the content as sensitive; on the desktop it is the plain
// clipboard. Nothing here throws.

#include <string_view>

namespace velmo {

namespace platform {
class IDevice;
}

class PersonalDataClipboard {
public:
    // `device` may be null: no device to copy to (the Android activity is gone).
    explicit PersonalDataClipboard(platform::IDevice* device) : device(device) {}

    // False at once for an empty text, false without a device or when the clipboard did not take
    // the text.
    bool TryCopy(std::string_view text);

private:
    platform::IDevice* device;
};

}  // namespace velmo
