#pragma once
// Keeps a rectangle on the device's safe area: anchors from the safe area over the screen size, both
// offsets 0. It re-checks once per frame after all updates and changes the rectangle only when the
// safe area or the screen size moved; a zero-sized screen is skipped until it has a size.

#include "platform/device/device.h"
#include "platform/ui2d/component.h"

namespace velmo {

class SafeArea final : public platform::ui2d::Component {
public:
    explicit SafeArea(const platform::IDevice& device) : device(&device) {}

    void Refresh();
    void OnLateUpdate(float) override { Refresh(); }

private:
    const platform::IDevice* device;
    platform::ScreenRect previous;
    int width = 0, height = 0;
};

}  // namespace velmo
