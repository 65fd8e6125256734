/*
 * Creates and places child nodes, fills nodes with text labels, and works out touch sizes in
 * canvas units. The node builders only create and place; a label is added to a node that already
 * exists, coloured from the current theme and then handed to the theme binding. The density behind
 * the touch sizes is read through one device pointer shared by all factories, so the device has to
 * be set before sizes are asked for, or a density of 1 is assumed.
 */
#include "ui/ui_factory.h"

#include <algorithm>

#include "platform/device/device.h"
#include "ui/legacy_theme_binding.h"
#include "ui/ui_fonts.h"

namespace velmo {

namespace {

// Not owned: the device must outlive its use here or be replaced, since each density request reads
// through this pointer.
const platform::IDevice* densityDevice = nullptr;

}  // namespace

using platform::ui2d::Node;

Node& UiFactory::Rect(const std::string& name, Node& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 min,
                      Vec2 max) const {
    Node& node = parent.CreateChild(name);
    node.SetPivot({0.5f, 0.5f});
    node.SetAnchors(anchorMin, anchorMax);
    node.SetOffsetMin(min);
    node.SetOffsetMax(max);
    return node;
}

Node& UiFactory::Box(const std::string& name, Node& parent, float x, float y, float width, float height,
                     bool right, bool bottom) const {
    Node& node = parent.CreateChild(name);
    // Anchor y points up, so the bottom right corner is (1, 0). Pivot and anchors share the
    // corner, hence x = 10, y = 20 become the position (-10, 20) there and (10, -20) at the top
    // left.
    const Vec2 corner{right ? 1.0f : 0.0f, bottom ? 0.0f : 1.0f};
    node.SetAnchors(corner, corner);
    node.SetPivot(corner);
    node.SetSizeDelta({width, height});
    node.SetAnchoredPosition({right ? -x : x, bottom ? y : -y});
    return node;
}

platform::ui2d::TextLabel& UiFactory::Label(const std::string& value, Node& rect, int size,
                                            std::optional<UiColor> color, bool bold, int alignment) const {
    // The node is switched off while the label is set up; its earlier state is put back at the
    // end, so a hidden node stays hidden.
    const bool wasActive = rect.ActiveSelf();
    rect.SetActive(false);
    auto& label = rect.AddComponent<platform::ui2d::TextLabel>();
    const UiFont& font = bold ? UiFonts::Heading() : UiFonts::Body();
    label.SetFont(font.Family, bold ? 600 : 400);
    label.SetText(value);
    label.SetFontSize(static_cast<float>(size));
    const UiColor colour = color.value_or(theme->Ink);
    label.SetColor(colour);
    const auto [horizontal, vertical] = Alignment(alignment);
    label.SetAlignment(horizontal, vertical);
    label.SetRichText(false);
    label.SetWrap(true);
    label.SetOverflow(platform::TextOverflow::Truncate);
    // Reads the size back, so it has to follow SetFontSize.
    label.SetAutoSize(false, label.FontSize(), label.FontSize());
    label.SetKerning(true);
    // Takes the resolved colour, so a label made without one is matched as the theme's ink.
    LegacyThemeBinding::BindRecognized(&label, colour, *theme, true);
    label.SetRaycastTarget(false);
    rect.SetActive(wasActive);
    return label;
}

std::pair<platform::TextAlignH, platform::TextAlignV> UiFactory::Alignment(int value) {
    using H = platform::TextAlignH;
    using V = platform::TextAlignV;
    if (value < 0 || value > 8) return {H::Left, V::Middle};
    static constexpr H columns[] = {H::Left, H::Center, H::Right};
    static constexpr V rows[] = {V::Top, V::Middle, V::Bottom};
    // Value 5, for example, gives column 5 % 3 = 2 (right) and row 5 / 3 = 1 (middle).
    return {columns[value % 3], rows[value / 3]};
}

float UiFactory::MinimumTouchTarget(float density, float canvasScale) {
    // Density 3 at scale 1.5 gives 3 * 48 / 1.5 = 96; at scale 3 it gives 48, which is raised to
    // 72. The 0.01 floor keeps a zero scale from dividing by zero.
    return std::max(72.0f, density * 48.0f / std::max(0.01f, canvasScale));
}

float UiFactory::MinimumTouchTarget(const platform::ui2d::Canvas& canvas) {
    return MinimumTouchTarget(AndroidDensity(), canvas.ScaleFactor());
}

float UiFactory::AndroidDensity() {
    return densityDevice ? densityDevice->Density() : 1.0f;
}

const platform::IDevice* UiFactory::Device() { return densityDevice; }

void UiFactory::UseDevice(const platform::IDevice* device) {
    densityDevice = device;
}

}  // namespace velmo
