/*
 * Drives a canvas by hand for the controls' tests, with no real time, device or stored
 * preferences. Setting up points the global preference, device and theme state at objects owned by
 * the fixture, and tearing down takes them away again. Tests then alternate between sending
 * touches and stepping frames, and nothing timed moves on until a frame is stepped. Derived
 * fixtures must call this SetUp before their own work.
 */
#pragma once
// A canvas on a stepped clock for the controls' tests, with taps in canvas units.

#include <gtest/gtest.h>

#include "support/interface_fonts.h"
#include "common/preference_store.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/ui2d_test_support.h"
#include "ui/game_preferences.h"
#include "ui/touch_surface.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo::testing {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GamePreferences::UseStore(&store);
        device.DensityQuery = [] { return 1.0f; };
        UiFactory::UseDevice(&device);
        TouchSurface::ForgetDensity();
        canvas.SetClock(&clock);
        canvas.SetScreenSize(960, 540);  // one canvas unit is one pixel
        UiTheme::Set(BoardSkin::Solstice);
    }
    // The store and device die with the fixture, so the global pointers to them must be cleared
    // first.
    void TearDown() override {
        GamePreferences::UseStore(nullptr);
        UiFactory::UseDevice(nullptr);
        UiTheme::Set(BoardSkin::Solstice);
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The clock steps first, so the canvas receives the length of this frame.
            clock.BeginFrame();
            canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        }
    }
    // Seconds of frames.
    void Run(double seconds) { Frame(static_cast<int>(seconds / clock.FrameStep() + 0.5)); }
    // A node placed by its centre from the canvas's bottom-left corner.
    platform::ui2d::Node& Place(platform::ui2d::Node& node, float x, float y, float w, float h) {
        // With both anchors on one corner, the size delta is the node's actual size and not a
        // difference from its parent's.
        node.SetAnchors({0, 0}, {0, 0});
        node.SetAnchoredPosition({x, y});
        node.SetSizeDelta({w, h});
        return node;
    }
    void Down(float x, float y) {
        canvas.HandleInput(platform::ui2d::testing::Finger(platform::InputKind::FingerDown, x, y));
    }
    void Move(float x, float y) {
        canvas.HandleInput(platform::ui2d::testing::Finger(platform::InputKind::FingerMove, x, y));
    }
    void Up(float x, float y) {
        canvas.HandleInput(platform::ui2d::testing::Finger(platform::InputKind::FingerUp, x, y));
    }
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }

    MemoryPreferenceStore store;
    platform::FakeDevice device;
    // A step of 0.01 s makes Run(0.5) exactly 50 frames. The canvas is declared after the clock it
    // points to, so it is destroyed before it.
    platform::FakeClock clock{0.01};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
};

}  // namespace velmo::testing
