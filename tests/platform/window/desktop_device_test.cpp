// The desktop's safe area, over a window of SDL's offscreen driver.
#include "platform/window/desktop_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"

namespace velmo::platform {
namespace {

TEST(DeviceTest, TheDesktopSafeAreaIsTheWindowUnlessInsetsAreInjected) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = DesktopWindow::Create({.Width = 1000, .Height = 500, .Hidden = true}, error);
    ASSERT_NE(window, nullptr) << error;
    DesktopDevice device(*window);
    EXPECT_EQ(device.SafeArea(), (ScreenRect{0, 0, 1000, 500}));
    device.SetSafeAreaInsets(80, 0, 40, 10);
    EXPECT_EQ(device.SafeArea(), (ScreenRect{80, 0, 880, 490}));
    device.SetSafeAreaInsets(2000, 0, 0, 0);  // never wider than the window
    EXPECT_EQ(device.SafeArea().Width, 0);
    EXPECT_GE(device.Density(), 1.0f);
    EXPECT_FALSE(device.SoftKeyboardVisible());
    device.Vibrate();  // nothing to feel on the desktop, and nothing breaks
}

}  // namespace
}  // namespace velmo::platform
