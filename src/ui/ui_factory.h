#pragma once
// The older builders that the app shell's screens still use: explicit anchors, corner-anchored boxes
// and wrapping labels whose raw colours are mapped onto roles afterwards; also the minimum touch
// target and the display density. One instance, owned by the shell.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/fonts/text_layout.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"
#include "ui/board_theme.h"

namespace velmo {

namespace platform {
class IDevice;
}

class UiFactory {
public:
    using Node = platform::ui2d::Node;
    using Vec2 = platform::ui2d::Vec2;

    explicit UiFactory(const BoardTheme& theme) : theme(&theme) {}

    // Replaced by the shell whenever a screen opens or a look is presented.
    const BoardTheme& Theme() const { return *theme; }
    void SetTheme(const BoardTheme& value) { theme = &value; }
    // Filled by the shell at start-up.
    std::function<void()> PressFeedback;

    // A child with the given anchors and offsets; the pivot stays at the centre.
    Node& Rect(const std::string& name, Node& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 min,
               Vec2 max) const;
    // A box anchored at one corner of its parent; x and y are distances inward from that corner.
    Node& Box(const std::string& name, Node& parent, float x, float y, float width, float height, bool right,
              bool bottom) const;
    // A wrapping, truncating label on the rectangle's own object showing value literally; heading face
    // at 600 when bold, else body at 400; the theme's ink without a colour. A colour that is one of the
    // theme's text or panel colours follows the skin from then on.
    platform::ui2d::TextLabel& Label(const std::string& value, Node& rect, int size,
                                     std::optional<UiColor> color, bool bold, int alignment) const;

    // The nine-way anchor 0..8 (upper left … lower right) as a text alignment; others: middle left.
    static std::pair<platform::TextAlignH, platform::TextAlignV> Alignment(int value);
    static UiColor WithAlpha(UiColor color, float alpha) {
        color.a = alpha;
        return color;
    }
    // A 48-density-independent-pixel target in canvas units, never below 72.
    static float MinimumTouchTarget(const platform::ui2d::Canvas& canvas);
    static float MinimumTouchTarget(float density, float canvasScale);
    // The display density, read from the device on every call (1 without one).
    static float AndroidDensity();
    // The device the density is read from; set by the shell at start-up.
    static void UseDevice(const platform::IDevice* device);
    static const platform::IDevice* Device();

private:
    const BoardTheme* theme;
};

}  // namespace velmo
