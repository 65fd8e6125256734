/*
 * Holds the one process-wide pointer to the bridge in use, which starts at the desktop's and is
 * changed only by Use. Post goes through the bridge's own UI thread; on the desktop that runs the
 * work before returning.
 */
#include "ui/soft_keyboard_bridge.h"

#include "common/errors.h"
#include "platform/device/device.h"

namespace velmo {

namespace {
DesktopUiThread desktopUiThread;
const SoftKeyboardBridge desktopBridge{&desktopUiThread, nullptr, nullptr};
const SoftKeyboardBridge* currentBridge = &desktopBridge;
}  // namespace

const SoftKeyboardBridge& SoftKeyboardBridge::Current() {
    return *currentBridge;
}

void SoftKeyboardBridge::Use(const SoftKeyboardBridge* bridge) {
    // Only the pointer is stored, so an installed bridge must live until another replaces it.
    currentBridge = bridge ? bridge : &desktopBridge;
}

void SoftKeyboardBridge::Post(std::function<void()> work) const {
    if (!UiThread) throw InvalidOperationError("there is no UI thread to post to");
    UiThread->Post(std::move(work));
}

KeyboardWindowMetrics DesktopKeyboardWindow::Measure() {
    KeyboardWindowMetrics metrics;
    metrics.RootWidth = device->ScreenWidth();
    metrics.RootHeight = device->ScreenHeight();
    metrics.SdkLevel = 30;
    metrics.HasInsets = true;
    return metrics;
}

}  // namespace velmo
