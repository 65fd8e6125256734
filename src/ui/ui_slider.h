#pragma once
// A horizontal slider: a value between a minimum and a maximum, whole numbers when asked, shown by a
// handle that moves along a handle area. A press on the hit area takes the value under the pointer
// and a drag that starts there follows the pointer, also beyond the ends (clamped). Every change of
// the value raises Changed; SetValue with notify false, or to the value it has, only places the
// handle. The hit area is an invisible touch surface on the slider's own rectangle; the slider has no
// press look of its own (the moving handle is the feedback). A non-interactable slider ignores input.

#include <functional>
#include <string>

#include "common/event.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/selectable.h"

namespace velmo {

class TouchSurface;

class UiSlider final : public platform::ui2d::Selectable {
public:
    // The rectangle `name` under `parent` with its touch surface and the slider; range 0..1, value 0.
    static UiSlider& Create(platform::ui2d::Node& parent, const std::string& name,
                            std::function<void(float)> changed);

    float MinValue() const { return minimum; }
    float MaxValue() const { return maximum; }
    // Sets the range (a maximum below the minimum is taken as the minimum) and clamps the value into
    // it without raising Changed.
    void SetRange(float min, float max);
    bool WholeNumbers() const { return wholeNumbers; }
    // Whole numbers round every value set from now on and the value held now (without notice).
    void SetWholeNumbers(bool value);

    float Value() const { return value; }
    // Clamps (and rounds, for whole numbers) the value; raises Changed when notify is set and it moved.
    void SetValue(float newValue, bool notify);
    // 0 at the minimum, 1 at the maximum (0 for an empty range).
    float NormalizedValue() const;

    // The handle rectangle and the area it moves in: the handle's x anchors follow the normalized
    // value; the area also maps pointer positions to values (the slider's own rectangle without one).
    void SetHandle(platform::ui2d::Node* handle, platform::ui2d::Node* area);
    platform::ui2d::Node* Handle() const { return handle.Get(); }
    platform::ui2d::Node* HandleArea() const { return area.Get(); }
    TouchSurface* Touch() const { return touch.Get(); }
    // Raised with the new value.
    Event<float> Changed;

    // The value a screen pixel stands for (clamped and rounded as a set value would be).
    float ValueAt(platform::ui2d::Vec2 pixel) const;
    bool Dragging() const { return dragging; }

    std::uint32_t HandledEvents() const override;
    void OnPointerDown(platform::ui2d::PointerEvent& event) override;
    void OnPointerUp(platform::ui2d::PointerEvent& event) override;
    void OnBeginDrag(platform::ui2d::PointerEvent& event) override;
    void OnDrag(platform::ui2d::PointerEvent& event) override;
    void OnEndDrag(platform::ui2d::PointerEvent& event) override;

protected:
    void OnDisable() override {
        pressed = false;
        dragging = false;
    }

private:
    float Fit(float wanted) const;
    void PlaceHandle();
    bool Accepts(const platform::ui2d::PointerEvent& event) const;

    float minimum = 0;
    float maximum = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool pressed = false;
    bool dragging = false;
    platform::ui2d::Handle<platform::ui2d::Node> handle;
    platform::ui2d::Handle<platform::ui2d::Node> area;
    platform::ui2d::Handle<TouchSurface> touch;
};

}  // namespace velmo
