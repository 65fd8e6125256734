/*
 * Recomputes the panel's height and position from remembered originals on each late update, so one
 * formula both lifts the panel and, once nothing is covered, returns it to its place.
 */
#include "ui/keyboard_avoider.h"

#include <algorithm>

#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/input_field.h"
#include "ui/keyboard_occlusion.h"

namespace velmo {

void KeyboardAvoider::OnLateUpdate(float) {
    platform::ui2d::Canvas* canvas = GetCanvas();
    if (!canvas) return;
    platform::ui2d::Node& node = GetNode();
    // Taken once, before the first change; measuring again later would read the already lifted
    // panel and add raise upon raise.
    if (!remembered) {
        remembered = true;
        position = node.AnchoredPosition();
        height = node.SizeDelta().y;
    }
    const platform::ui2d::Node* selected = canvas->Selected();
    const auto* field = selected ? selected->GetComponentInParent<platform::ui2d::InputField>() : nullptr;
    const float covered = field && field->AllowInput() ? KeyboardOcclusion::BottomPixels() : 0.0f;
    const platform::ScreenRect safe = device->SafeArea();
    const float scale = std::max(0.01f, canvas->ScaleFactor());
    // With 600 pixels covered, a safe bottom of 60 and a scale of 2, raise is 270 units and the
    // panel moves up 135.
    const float raise = std::max(0.0f, covered - safe.Y) / scale;
    const float room = std::max(1.0f, safe.Height / scale - raise - 24);
    const glm::vec2 size{node.SizeDelta().x, std::min(height, room)};
    const glm::vec2 place = position + glm::vec2(0, raise / 2);
    if (node.SizeDelta() != size) node.SetSizeDelta(size);
    if (node.AnchoredPosition() != place) node.SetAnchoredPosition(place);
}

}  // namespace velmo
