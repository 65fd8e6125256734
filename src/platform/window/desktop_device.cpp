/*
 * Answers device queries mostly by forwarding them to the window, which is held by a bare pointer
 * and not owned, so it must outlive this object. The safe area is worked out here on each call,
 * from the current pixel size and the stored insets.
 */
#include "platform/window/desktop_device.h"

#include <algorithm>

#include "platform/window/desktop_window.h"

namespace velmo::platform {

bool DesktopDevice::SoftKeyboardVisible() const {
    return window->ScreenKeyboardShown();
}

int DesktopDevice::ScreenWidth() const {
    return window->PixelWidth();
}
int DesktopDevice::ScreenHeight() const {
    return window->PixelHeight();
}
float DesktopDevice::Dpi() const {
    return window->Dpi();
}

// The desktop has no activity bridge to ask, so the density is always the dots-per-inch estimate.
float DesktopDevice::Density() const {
    return ResolveDensity({}, Dpi());
}

ScreenRect DesktopDevice::SafeArea() const {
    const auto w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
    const float x0 = std::clamp(insetLeft, 0.0f, w), y0 = std::clamp(insetBottom, 0.0f, h);
    // The far edges stop at the near ones, so large insets leave an empty area: width 100, left
    // 80, right 50 gives x0 80, x1 80, width 0.
    const float x1 = std::clamp(w - insetRight, x0, w), y1 = std::clamp(h - insetTop, y0, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Negative insets are stored as 0; the upper bound is applied in SafeArea, because the window's
// size can change later.
void DesktopDevice::SetSafeAreaInsets(float left, float bottom, float right, float top) {
    insetLeft = std::max(0.0f, left);
    insetBottom = std::max(0.0f, bottom);
    insetRight = std::max(0.0f, right);
    insetTop = std::max(0.0f, top);
}

void DesktopDevice::SetSleepPolicy(SleepPolicy policy) {
    window->KeepAwake(policy == SleepPolicy::NeverSleep);
}
std::string DesktopDevice::ClipboardText() const {
    return window->ClipboardText();
}
void DesktopDevice::SetClipboardText(const std::string& text) {
    window->SetClipboardText(text);
}
bool DesktopDevice::OpenUrl(const std::string& url) {
    return window->OpenUrl(url);
}

}  // namespace velmo::platform
