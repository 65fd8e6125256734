#pragma once
// An image that covers the whole canvas behind a panel, whatever the panel's own size, offset or safe
// area: it sits first under the panel's content and is a hit target, so touches on the dimmed area do
// not reach what lies behind. A backdrop in the current skin's background colour follows the skin as
// Paper. It refits once per frame, only when the panel or the canvas moved.

#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "ui/ui_color.h"

namespace velmo {

class FullCanvasBackdrop final : public platform::ui2d::Component {
public:
    static constexpr const char* NodeName = "Full canvas backdrop";

    static platform::ui2d::Image& Attach(platform::ui2d::Node& content, const UiColor& color);
    void Refresh();
    void OnLateUpdate(float) override { Refresh(); }

private:
    platform::ui2d::Handle<platform::ui2d::Node> rect;
    platform::ui2d::Handle<platform::ui2d::Node> owner;
    platform::ui2d::Handle<platform::ui2d::Node> canvasRect;
    platform::ui2d::Rect lastOwner, lastCanvas;
    platform::ui2d::Transform lastTransform;
    bool initialized = false;
};

}  // namespace velmo
