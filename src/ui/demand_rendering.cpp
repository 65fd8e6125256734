/*
 * Decides how often to draw by keeping one deadline, activeUntil, on the host's real-time clock.
 * Request moves the deadline later and switches to the full rate at once. LateUpdate turns changes
 * and input seen in the frame into further requests, then picks the interval from the deadline.
 * Static callers reach the pacer through current, which SetEnabled sets and clears.
 */
#include "ui/demand_rendering.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/input/frame_pacer.h"
#include "platform/input/input_frame.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/scroll_view.h"

namespace velmo {

int RenderPacingPlatform::RenderInterval() const {
    return pacer->RenderInterval();
}
void RenderPacingPlatform::SetRenderInterval(int interval) {
    pacer->SetRenderInterval(interval);
}
platform::ui2d::Node* RenderPacingPlatform::FocusedObject() const {
    return canvas ? canvas->Selected() : nullptr;
}

double DemandRendering::Now() const {
    const platform::ComponentHost* host = Host();
    return host ? host->Clock().RealtimeSinceStartup() : 0;
}

void DemandRendering::RequestFullRate(float seconds) {
    if (current) current->Request(seconds);
}

void DemandRendering::Request(double seconds) {
    if (!enabled || IsDestroyed() || !Host()) return;
    // A short request never cuts a longer one: 0.75 s asked at 10.0 gives 10.75, and 0.2 s asked
    // at 10.1 leaves that as it is.
    activeUntil = std::max(activeUntil, Now() + seconds);
    if (platform->RenderInterval() != ActiveInterval) platform->SetRenderInterval(ActiveInterval);
}

SubscriptionId DemandRendering::ObserveScroll(platform::ui2d::ScrollView& view) {
    // The handler captures nothing and asks whichever pacer is current when the view moves, so it
    // holds no pointer to a pacer that may be gone.
    return view.ValueChanged.Subscribe([](float) { RequestFullRate(0.2f); });
}

void DemandRendering::Initialize(platform::WeakHandle<IBoardRenderState> view) {
    board = std::move(view);
    Request(0.75);
}

int DemandRendering::CurrentRenderInterval() const {
    return platform->RenderInterval();
}

void DemandRendering::SetEnabled(bool value) {
    if (value == enabled) return;
    enabled = value;
    if (enabled) {
        current = this;
        Request(0.75);
    } else if (current == this) {
        // A disabled pacer leaves the app drawing every frame.
        platform->SetRenderInterval(ActiveInterval);
        // A pacer that a newer one has replaced does not get here, and leaves both the interval
        // and current to its successor.
        current = nullptr;
    }
}

void DemandRendering::OnFocusChanged(bool focused) {
    if (focused) Request(0.75);
}

void DemandRendering::LateUpdate() {
    if (!enabled) return;
    const int w = platform->ScreenWidth(), h = platform->ScreenHeight();
    const platform::ScreenRect safe = platform->SafeArea();
    if (w != width || h != height || !(safe == safeArea)) {
        width = w;
        height = h;
        safeArea = safe;
        Request(0.75);
    }

    platform::ui2d::Node* focus = platform->FocusedObject();
    // The input field is looked up only when the focus changes; the check further down reuses it
    // each frame.
    if (focus != selected.Get()) {
        selected = platform::ui2d::Handle<platform::ui2d::Node>(focus);
        input = platform::ui2d::Handle<platform::ui2d::InputField>(
            focus ? focus->GetComponent<platform::ui2d::InputField>() : nullptr);
        Request(0.35);
    }

    const platform::InputFrame& frame = platform->Input();
    const float dx = frame.PointerX() - mouse[0], dy = frame.PointerY() - mouse[1];
    // The limit is a squared distance, so it stands for a move of 0.00001. The stored position
    // changes only beyond it, so slow drift adds up until it counts.
    if (dx * dx + dy * dy >= 1e-10f) {
        mouse[0] = frame.PointerX();
        mouse[1] = frame.PointerY();
        Request(0.35);
    }

    const platform::ui2d::InputField* field = input.Get();
    const IBoardRenderState* view = board.Get();
    // These are conditions that can last, so the deadline is renewed each frame and full-rate
    // drawing runs on for 0.35 s after the last of them ends.
    if (frame.TouchCount() > 0 || frame.PrimaryHeld() || frame.PrimaryReleasedThisFrame() ||
        frame.AnyKeyDownThisFrame() || frame.WheelScrolledThisFrame() || (field && field->AllowInput()) ||
        platform->SoftKeyboardVisible() || (view && view->RequiresContinuousRendering()))
        Request(0.35);

    // Comes last so that the requests made above count in this same frame.
    const int wanted = Now() < activeUntil ? ActiveInterval : IdleInterval;
    if (platform->RenderInterval() != wanted) platform->SetRenderInterval(wanted);
}

}  // namespace velmo
