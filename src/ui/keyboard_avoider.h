#pragma once
// Shrinks and lifts a fixed panel above the soft keyboard while a text field is edited: its height
// becomes at most what the safe area leaves above the keyboard (less 24), and it rises by half of
// what the keyboard covers beyond the safe area's bottom.

#include <glm/vec2.hpp>

#include "platform/ui2d/component.h"

namespace velmo {

namespace platform {
class IDevice;
}

class KeyboardAvoider final : public platform::ui2d::Component {
public:
    explicit KeyboardAvoider(const platform::IDevice& device) : device(&device) {}

    void OnLateUpdate(float unscaledSeconds) override;

private:
    const platform::IDevice* device;
    bool remembered = false;
    glm::vec2 position{0, 0};
    float height = 0;
};

}  // namespace velmo
