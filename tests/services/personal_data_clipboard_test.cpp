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
    EXPECT_FALSE(PersonalDataClipboard(nullptr).TryCopy("text"));
}

}  // namespace
}  // namespace velmo
