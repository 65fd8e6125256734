// The covered height from the window's samples: the conversion to screen pixels, the older-level
// visible-frame rule, the fallback to the device's own keyboard rectangle, and the throttling of
// requests (one every 0.08 s, never two in flight).
#include "ui/keyboard_occlusion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "ui/soft_keyboard_bridge.h"
#include "ui/soft_keyboard_fakes.h"

namespace velmo {
namespace {

using testing::FakeKeyboardWindow;
using testing::ManualUiThread;

class KeyboardOcclusionTest : public ::testing::Test {
protected:
    KeyboardOcclusionTest() {
        device.Width = 1080;
        device.Height = 2400;
    }
    // One call, then the UI thread finishes the sample it asked for.
    float SampleAndRead() {
        occlusion.CoveredPixels();
        ui.RunAll();
        clock.Advance(0.1);
        return occlusion.CoveredPixels();
    }
    platform::FakeClock clock;
    platform::FakeDevice device;
    ManualUiThread ui;
    FakeKeyboardWindow window{1080, 2400};
    SoftKeyboardBridge bridge{&ui, &window, nullptr};
    KeyboardOcclusion occlusion{clock, device, bridge};
};

TEST_F(KeyboardOcclusionTest, ConvertsTheWindowsDevicePixelsToTheScreensPixels) {
    window.SetKeyboardHeight(900);  // 1500 left above it
    EXPECT_FLOAT_EQ(SampleAndRead(), 900);
    // Rendering at half the device's resolution halves the answer.
    device.Width = 540;
    device.Height = 1200;
    EXPECT_FLOAT_EQ(occlusion.CoveredPixels(), 450);
}

TEST_F(KeyboardOcclusionTest, AHiddenKeyboardAnswersZeroWithoutTheFallback) {
    device.KeyboardVisible = true;
    device.KeyboardArea = {0, 0, 1080, 700};
    window.SetKeyboardHeight(0);
    EXPECT_EQ(SampleAndRead(), 0);
}

TEST_F(KeyboardOcclusionTest, BeforeAnySampleFinishesTheDevicesRectangleAnswers) {
    device.KeyboardVisible = true;
    device.KeyboardArea = {0, 40, 1080, 700};
    window.SetKeyboardHeight(900);
    EXPECT_FLOAT_EQ(occlusion.CoveredPixels(), 740);  // requested, not yet taken
    device.KeyboardVisible = false;
    EXPECT_EQ(occlusion.CoveredPixels(), 0);
    ui.RunAll();
    EXPECT_FLOAT_EQ(occlusion.CoveredPixels(), 900);
}

struct FrameCase {
    int difference;  // root height - stable insets - visible frame height
    float expected;
};

class OlderLevelTest : public KeyboardOcclusionTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(OlderLevelTest, AVisibleFrameShorterByTwoPixelsOrMoreIsAKeyboard) {
    KeyboardWindowMetrics m;
    m.RootWidth = 1080;
    m.RootHeight = 2400;
    m.SdkLevel = 29;
    m.HasInsets = true;
    m.StableInsetTop = 80;
    m.StableInsetBottom = 120;
    m.VisibleFrameHeight = 2400 - 200 - GetParam().difference;
    m.VisibleFrameBottom = 1600;  // the keyboard's top
    window.SetMetrics(m);
    EXPECT_FLOAT_EQ(SampleAndRead(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, OlderLevelTest,
                         ::testing::Values(FrameCase{0, 0}, FrameCase{1, 0}, FrameCase{2, 800},
                                           FrameCase{900, 800}),
                         [](const auto& info) {
                             return "ShorterBy" + std::to_string(info.param.difference);
                         });

TEST_F(KeyboardOcclusionTest, EveryFrameAt60HzRequestsAboutOneSampleInFiveAndNeverTwoAtOnce) {
    window.SetKeyboardHeight(900);
    clock.SetFrameStep(1.0 / 60);
    for (int frame = 0; frame < 60; ++frame) {
        clock.BeginFrame();
        const int before = ui.posted;
        occlusion.CoveredPixels();
        EXPECT_LE(ui.queue.size(), 1u);
        // A request while one is in flight is never made.
        if (ui.posted > before) {
            EXPECT_EQ(ui.queue.size(), 1u);
        }
        if (frame % 2 == 1) ui.RunAll();  // the UI thread answers every other frame
    }
    EXPECT_GE(ui.posted, 11);
    EXPECT_LE(ui.posted, 13);
}

TEST_F(KeyboardOcclusionTest, AFailedSampleOrPostFallsBackAndTriesAgainLater) {
    window.SetKeyboardHeight(900);
    ASSERT_FLOAT_EQ(SampleAndRead(), 900);
    ui.RunAll();
    device.KeyboardVisible = true;
    device.KeyboardArea = {0, 0, 1080, 500};

    window.fail = true;
    clock.Advance(0.1);
    occlusion.CoveredPixels();
    ui.RunAll();
    EXPECT_FALSE(occlusion.SamplePending());
    EXPECT_FLOAT_EQ(occlusion.CoveredPixels(), 500);  // within 0.08 s: no new request

    window.fail = false;
    ui.failPosting = true;
    clock.Advance(0.1);
    EXPECT_FLOAT_EQ(occlusion.CoveredPixels(), 500);
    EXPECT_FALSE(occlusion.SamplePending());
    const int posted = ui.posted;
    ui.failPosting = false;
    occlusion.CoveredPixels();  // within 0.08 s of the failed request
    EXPECT_EQ(ui.posted, posted);
    clock.Advance(0.09);
    EXPECT_FLOAT_EQ(SampleAndRead(), 900);
}

TEST(KeyboardOcclusionDesktop, TheDesktopReportsNoSoftKeyboard) {
    platform::FakeClock clock;
    platform::FakeDevice device;
    KeyboardOcclusion occlusion(clock, device, SoftKeyboardBridge::Current());
    EXPECT_EQ(occlusion.CoveredPixels(), 0);
    DesktopKeyboardWindow window(device);
    SoftKeyboardBridge desktop{SoftKeyboardBridge::Current().UiThread, &window, nullptr};
    KeyboardOcclusion measured(clock, device, desktop);
    EXPECT_EQ(measured.CoveredPixels(), 0);
    EXPECT_FALSE(measured.SamplePending());
    EXPECT_EQ(KeyboardOcclusion::BottomPixels(), 0);  // none installed
    KeyboardOcclusion::Use(&measured);
    EXPECT_EQ(KeyboardOcclusion::Current(), &measured);
    KeyboardOcclusion::Use(nullptr);
}

}  // namespace
}  // namespace velmo
