/*
 * Checks that copying personal data reports whether the device clipboard really took the text:
 * false is expected for empty text, a null device, or a clipboard that still holds something else
 * afterwards. One test reads the fake device's Clipboard field directly; the other uses a device
 * whose writes do nothing.
 */
#include "services/personal_data_clipboard.h"

#include <gtest/gtest.h>

#include "platform/device/device.h"

namespace velmo {
namespace {

TEST(PersonalDataClipboard, CopiesNonEmptyTextToTheDevice) {
    platform::FakeDevice device;
    device.Clipboard = "before";
    PersonalDataClipboard clipboard(&device);
    EXPECT_FALSE(clipboard.TryCopy(""));
    EXPECT_EQ(device.Clipboard, "before");  // refused without touching the clipboard
    EXPECT_TRUE(clipboard.TryCopy(R"({"account":"x"})"));
    EXPECT_EQ(device.Clipboard, R"({"account":"x"})");
    // A null device is a refusal, not a precondition of the constructor.
    EXPECT_FALSE(PersonalDataClipboard(nullptr).TryCopy("text"));
}

// A device whose clipboard refuses every write (no display, another app holding it).
class RefusingClipboardDevice final : public platform::IDevice {
public:
    int ScreenWidth() const override { return 1920; }
    int ScreenHeight() const override { return 1080; }
    float Dpi() const override { return 0; }
    float Density() const override { return 1; }
    platform::ScreenRect SafeArea() const override { return {0, 0, 1920, 1080}; }
    void SetSleepPolicy(platform::SleepPolicy) override {}
    // SetClipboardText returns nothing, so a refused write shows only in what is read back: this
    // text differs from the copied one, and the copy has to report false.
    std::string ClipboardText() const override { return "held by another app"; }
    void SetClipboardText(const std::string&) override {}
    bool OpenUrl(const std::string&) override { return false; }
    platform::NetworkReachability Reachability() const override {
        return platform::NetworkReachability::NotReachable;
    }
    bool SoftKeyboardVisible() const override { return false; }
    platform::ScreenRect SoftKeyboardArea() const override { return {}; }
};

TEST(PersonalDataClipboard, ACopyTheClipboardDidNotTakeReportsFalse) {
    RefusingClipboardDevice device;
    EXPECT_FALSE(PersonalDataClipboard(&device).TryCopy(R"({"account":"x"})"));
}

}  // namespace
}  // namespace velmo
