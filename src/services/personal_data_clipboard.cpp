#include "services/personal_data_clipboard.h"

#include <string>

#include "platform/device/device.h"

namespace velmo {

bool PersonalDataClipboard::TryCopy(std::string_view text) {
    if (text.empty() || !device) return false;
    try {
        const std::string value(text);
        device->SetClipboardText(value);
        // The device's write answers nothing; what the clipboard holds afterwards is its answer.
        return device->ClipboardText() == value;
    } catch (...) {
        return false;
    }
}

}  // namespace velmo
