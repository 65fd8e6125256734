/*
 * Estimates the pixels under the soft keyboard from window measurements taken on another thread.
 * CoveredPixels posts a sample through the bridge when one is due, then answers from the shared
 * State without waiting for it. Read measures the window, works out visibility and available
 * height, and stores them under the mutex. The atomic pending flag, claimed before posting and
 * released when the work ends or posting throws, keeps samples from overlapping.
 */
#include "ui/keyboard_occlusion.h"

#include <algorithm>

#include "common/errors.h"
#include "platform/core/clock.h"
#include "platform/device/device.h"
#include "ui/soft_keyboard_bridge.h"

namespace velmo {

namespace {
constexpr double SampleInterval = 0.08;
KeyboardOcclusion* current = nullptr;
}  // namespace

KeyboardOcclusion::KeyboardOcclusion(const platform::IClock& clock, const platform::IDevice& device,
                                     const SoftKeyboardBridge& bridge)
    : clock(&clock), device(&device), state(std::make_shared<State>()) {
    state->bridge = &bridge;
}

KeyboardOcclusion::~KeyboardOcclusion() {
    // An occlusion that has already been replaced through Use must not uninstall its successor
    // when it is destroyed.
    if (current == this) current = nullptr;
}

void KeyboardOcclusion::Use(KeyboardOcclusion* occlusion) {
    current = occlusion;
}

KeyboardOcclusion* KeyboardOcclusion::Current() {
    return current;
}

float KeyboardOcclusion::BottomPixels() {
    return current ? current->CoveredPixels() : 0.0f;
}

float KeyboardOcclusion::CoveredPixels() {
    const double now = clock->RealtimeSinceStartup();
    int idle = 0;
    // The exchange claims the slot by turning 0 into 1. While a sample is in flight it fails and
    // nextSample stays put, so the next call after completion can post at once.
    if (now >= nextSample && state->pending.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) {
        nextSample = now + SampleInterval;
        try {
            // The work holds the state, not this object: it may finish after the occlusion is gone.
            state->bridge->Post([keep = state] { Read(*keep); });
        } catch (...) {
            {
                // Posting failed, so Read cannot be relied on to finish the sample: the old values
                // are marked invalid and the claim is released here, or no later call could post.
                std::lock_guard lock(state->gate);
                state->valid = false;
            }
            state->pending.exchange(0, std::memory_order_acq_rel);
        }
    }

    const float height = static_cast<float>(device->ScreenHeight());
    const float width = static_cast<float>(device->ScreenWidth());
    {
        std::lock_guard lock(state->gate);
        if (state->valid && state->windowWidth >= 1) {
            if (!state->visible) return 0;
            // The window is measured in device pixels; the screen may be rendered smaller.
            const float covered = height - width / static_cast<float>(state->windowWidth) *
                                               static_cast<float>(state->availableHeight);
            // A 1080 by 2400 screen with a window 1080 wide and 1500 available has 900 covered;
            // rendered at 540 by 1200, the factor is 0.5 and the result 1200 - 750 = 450.
            return std::clamp(covered, 0.0f, std::max(height, 0.0f));
        }
    }
    const platform::ScreenRect area = device->SoftKeyboardArea();
    if (device->SoftKeyboardVisible() && area.Height > 0)
        return std::clamp(area.Height + area.Y, 0.0f, std::max(height, 0.0f));
    return 0;
}

void KeyboardOcclusion::Read(State& state) {
    try {
        IKeyboardWindow* window = state.bridge ? state.bridge->Window : nullptr;
        if (!window) throw InvalidOperationError("there is no window to measure");
        const KeyboardWindowMetrics m = window->Measure();
        bool visible = false;
        int available = m.RootHeight;
        // With these insets the keyboard is reported directly; otherwise it is inferred from how
        // much the visible frame has shrunk.
        if (m.SdkLevel >= 30 && m.HasInsets) {
            visible = m.ImeVisible;
            available = m.RootHeight - (visible ? m.ImeBottom : 0);
        } else {
            // A root of 2400 with insets 80 and 120 and a visible frame of 2200 leaves 0, so no
            // keyboard; a frame of 1300 leaves 900, so one is open.
            const int top = m.HasInsets ? m.StableInsetTop : 0;
            const int bottom = m.HasInsets ? m.StableInsetBottom : 0;
            // Bars and rounding leave a pixel of difference without any keyboard.
            if (m.RootHeight - top - bottom - m.VisibleFrameHeight < 2) {
                visible = false;
                available = m.RootHeight;
            } else {
                visible = true;
                available = m.VisibleFrameBottom;
            }
        }
        // Locked after Measure has returned, so the main thread does not wait for the measurement
        // itself.
        std::lock_guard lock(state.gate);
        state.valid = m.RootWidth >= 1 && m.RootHeight >= 1;
        state.visible = visible;
        state.windowWidth = m.RootWidth;
        state.availableHeight = std::max(0, available);
    } catch (...) {
        std::lock_guard lock(state.gate);
        state.valid = false;
    }
    // Reached after success and failure alike, and after the result is stored, so whoever sees 0
    // finds the finished sample in the state.
    state.pending.exchange(0, std::memory_order_acq_rel);
}

}  // namespace velmo
