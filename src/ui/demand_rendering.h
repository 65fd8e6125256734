#pragma once
// The render pacer. Frames run at the full rate all the time; drawing runs at the full rate (every
// frame) only while something moves or was just touched, and otherwise every third frame. Code that
// changes what is on screen asks for full-rate drawing with RequestFullRate(seconds). One pacer is
// current at a time: the one most recently enabled.

#include <cstdint>

#include "common/event.h"
#include "platform/core/component.h"
#include "platform/core/weak_handle.h"
#include "platform/device/device.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/input_field.h"
#include "ui/board_render_state.h"

namespace velmo {

namespace platform {
class InputFrame;
class FramePacer;
namespace ui2d {
class Canvas;
class Node;
class ScrollView;
}  // namespace ui2d
}  // namespace platform

// What the pacer reads of the platform once per frame.
class IRenderPacingPlatform {
public:
    virtual ~IRenderPacingPlatform() = default;
    virtual int RenderInterval() const = 0;
    virtual void SetRenderInterval(int interval) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual platform::ScreenRect SafeArea() const = 0;
    // This frame's touches, buttons, keys, wheel and pointer.
    virtual const platform::InputFrame& Input() const = 0;
    // The interface object holding the input focus, or null.
    virtual platform::ui2d::Node* FocusedObject() const = 0;
    virtual bool SoftKeyboardVisible() const = 0;
};

// The desktop's pacing platform: the frame pacer, the device, the frame's input and the canvas.
class RenderPacingPlatform final : public IRenderPacingPlatform {
public:
    RenderPacingPlatform(platform::FramePacer& pacer, const platform::IDevice& device,
                         const platform::InputFrame& input, platform::ui2d::Canvas* canvas)
        : pacer(&pacer), device(&device), input(&input), canvas(canvas) {}
    int RenderInterval() const override;
    void SetRenderInterval(int interval) override;
    int ScreenWidth() const override { return device->ScreenWidth(); }
    int ScreenHeight() const override { return device->ScreenHeight(); }
    platform::ScreenRect SafeArea() const override { return device->SafeArea(); }
    const platform::InputFrame& Input() const override { return *input; }
    platform::ui2d::Node* FocusedObject() const override;
    bool SoftKeyboardVisible() const override { return device->SoftKeyboardVisible(); }

private:
    platform::FramePacer* pacer;
    const platform::IDevice* device;
    const platform::InputFrame* input;
    platform::ui2d::Canvas* canvas;
};

class DemandRendering final : public platform::Component {
public:
    static constexpr int ActiveInterval = 1;
    static constexpr int IdleInterval = 3;

    explicit DemandRendering(IRenderPacingPlatform& platform) : platform(&platform) {}

    // The enabled pacer, or null.
    static DemandRendering* Current() { return current; }

    // Keeps drawing at the full rate for at least the given seconds from now, starting with this frame.
    // Does nothing without a current, enabled pacer.
    static void RequestFullRate(float seconds);
    // Requests 0.2 s of full rate whenever the scroll view moves; answers the subscription.
    static SubscriptionId ObserveScroll(platform::ui2d::ScrollView& view);

    // Remembers the board view, whose own motion keeps drawing at full rate, and requests 0.75 s.
    void Initialize(platform::WeakHandle<IBoardRenderState> board);
    int CurrentRenderInterval() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // The app's window gained or lost the focus.
    void OnFocusChanged(bool focused);
    double ActiveUntil() const { return activeUntil; }

    void Awake() override { SetEnabled(true); }
    void LateUpdate() override;
    void OnResume() override { Request(0.75); }
    void OnApplicationFocus(bool focused) override { OnFocusChanged(focused); }
    void OnDestroy() override { SetEnabled(false); }

private:
    void Request(double seconds);
    double Now() const;

    static inline DemandRendering* current = nullptr;
    IRenderPacingPlatform* platform;
    platform::WeakHandle<IBoardRenderState> board;
    bool enabled = false;
    double activeUntil = 0;
    int width = 0, height = 0;
    platform::ScreenRect safeArea;
    float mouse[3] = {0, 0, 0};
    platform::ui2d::Handle<platform::ui2d::Node> selected;
    platform::ui2d::Handle<platform::ui2d::InputField> input;
};

}  // namespace velmo
