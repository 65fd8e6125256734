// Density with its fallback, and the desktop's safe area.
#include "platform/device/device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"

namespace velmo::platform {
namespace {

struct DensityCase {
    const char* name;
    std::function<float()> query;
    float dpi;
    float expected;
};

TEST(DeviceTest, DensityFallsBackOnAnyFailureOfTheQuery) {
    const DensityCase cases[] = {
        {"answer", [] { return 2.75f; }, 440, 2.75f},
        {"zero is used as it is", [] { return 0.0f; }, 440, 0.0f},
        {"throws", []() -> float { throw std::runtime_error("bridge"); }, 480, 3.0f},
        {"throws anything", []() -> float { throw 7; }, 100, 1.0f},
        {"not a number", [] { return std::nanf(""); }, 320, 2.0f},
        {"no query, no dpi", nullptr, 0, 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ResolveDensity(c.query, c.dpi), c.expected) << c.name;
}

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
