#include "services/personal_data_clipboard.h"

#include <string>

#include "platform/device/device.h"

namespace velmo {

bool PersonalDataClipboard::TryCopy(std::string_view text) {
    if (text.empty() || !device) return false;
    try {
        device->SetClipboardText(std::string(text));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace velmo
