#pragma once
// What the game asks of the device: the screen, its density and safe area, orientation and sleep
// policy, the clipboard, the browser, network reachability, the soft keyboard and vibration.
// DesktopDevice (platform/window) stands in for the phone on the desktop; FakeDevice is set by hand
// in tests. Nothing here links SDL.

#include <functional>
#include <memory>
#include <string>

#include "platform/device/network_reachability.h"

namespace velmo::platform {

namespace ui2d {
class ISoftKeyboard;
enum class ContentType;
}  // namespace ui2d

// A rectangle of screen pixels from the bottom-left corner.
struct ScreenRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const ScreenRect&) const = default;
};

enum class SleepPolicy { SystemSetting, NeverSleep };

class IDevice {
public:
    virtual ~IDevice() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Dots per inch, 0 when unknown.
    virtual float Dpi() const = 0;
    // Pixels per density-independent pixel. Never fails: see ResolveDensity.
    virtual float Density() const = 0;
    virtual ScreenRect SafeArea() const = 0;
    // Allows only the two landscape orientations (the desktop window is landscape by itself).
    virtual void AllowLandscapeOnly() {}
    virtual void SetSleepPolicy(SleepPolicy policy) = 0;
    virtual std::string ClipboardText() const = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // Opens an address in the system browser; false when nothing could open it.
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual NetworkReachability Reachability() const = 0;
    virtual bool SoftKeyboardVisible() const = 0;
    // The soft keyboard's area on screen, empty when hidden.
    virtual ScreenRect SoftKeyboardArea() const = 0;
    // The soft keyboard a field edits through, chosen for what the field holds; null where typing
    // needs none (a desktop keyboard), and the field then takes keys as they come.
    virtual std::shared_ptr<ui2d::ISoftKeyboard> SoftKeyboardFor(ui2d::ContentType) { return nullptr; }
    // A short vibration; nothing where the device has none.
    virtual void Vibrate() {}
};

// The density from the platform's own query; on any failure of the query, max(1, dpi / 160).
float ResolveDensity(const std::function<float()>& query, float dpi);

// Every answer is a field that a test sets.
class FakeDevice final : public IDevice {
public:
    int Width = 1920, Height = 1080;
    float DotsPerInch = 0;
    std::function<float()> DensityQuery;  // empty: the query fails
    ScreenRect Safe{0, 0, 1920, 1080};
    SleepPolicy Sleep = SleepPolicy::SystemSetting;
    std::string Clipboard;
    std::string LastUrl;
    NetworkReachability Network = NetworkReachability::ReachableViaLocalNetwork;
    bool KeyboardVisible = false;
    ScreenRect KeyboardArea;
    int Vibrations = 0;

    int ScreenWidth() const override { return Width; }
    int ScreenHeight() const override { return Height; }
    float Dpi() const override { return DotsPerInch; }
    float Density() const override { return ResolveDensity(DensityQuery, DotsPerInch); }
    ScreenRect SafeArea() const override { return Safe; }
    void SetSleepPolicy(SleepPolicy policy) override { Sleep = policy; }
    std::string ClipboardText() const override { return Clipboard; }
    void SetClipboardText(const std::string& text) override { Clipboard = text; }
    bool OpenUrl(const std::string& url) override {
        LastUrl = url;
        return true;
    }
    NetworkReachability Reachability() const override { return Network; }
    bool SoftKeyboardVisible() const override { return KeyboardVisible; }
    ScreenRect SoftKeyboardArea() const override { return KeyboardArea; }
    void Vibrate() override { ++Vibrations; }
};

}  // namespace velmo::platform
