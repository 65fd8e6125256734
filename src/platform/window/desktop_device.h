#pragma once
// The desktop stand-in for the phone: the SDL window is the screen.

#include <string>

#include "platform/device/device.h"

namespace velmo::platform {

class DesktopWindow;

// The desktop: the window is the screen and its safe area (unless one is injected); the soft
// keyboard is SDL's screen keyboard, which a desktop does not have; vibration does nothing; the network counts as reachable by local network.
class DesktopDevice final : public IDevice {
public:
    explicit DesktopDevice(DesktopWindow& window) : window(&window) {}

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    float Dpi() const override;
    float Density() const override;
    ScreenRect SafeArea() const override;
    void SetSleepPolicy(SleepPolicy policy) override;
    std::string ClipboardText() const override;
    void SetClipboardText(const std::string& text) override;
    bool OpenUrl(const std::string& url) override;
    NetworkReachability Reachability() const override {
        return NetworkReachability::ReachableViaLocalNetwork;
    }
    // SDL's screen keyboard: none on a desktop, shown on a system that has one.
    bool SoftKeyboardVisible() const override;
    ScreenRect SoftKeyboardArea() const override { return {}; }

    // Replaces the safe area by a fixed inset of the window (left, bottom, right, top), to try
    // layouts for notched phones on the desktop; all zero restores the whole window.
    void SetSafeAreaInsets(float left, float bottom, float right, float top);

private:
    DesktopWindow* window;
    float insetLeft = 0, insetBottom = 0, insetRight = 0, insetTop = 0;
};

}  // namespace velmo::platform
