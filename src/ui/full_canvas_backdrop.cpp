/*
 * Fits an image to the canvas by converting the canvas rectangle into the panel content's space
 * and writing the result as anchor offsets. Attach builds the node, stores handles to the three
 * nodes involved and fits it once. After that the late update calls Refresh, which remembers the
 * rectangles and transform it last applied and returns early while they still match.
 */
#include "ui/full_canvas_backdrop.h"

#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/theme_binding.h"
#include "ui/theme_catalog.h"
#include "ui/ui_theme.h"

namespace velmo {

namespace {

using platform::ui2d::Node;
using platform::ui2d::Transform;
using platform::ui2d::Vec2;

float DistanceSquared(const UiColor& a, const UiColor& b) {
    const UiColor d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a;
}

float DistanceSquared(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

Node& CanvasRoot(Node& node) {
    if (platform::ui2d::Canvas* canvas = node.GetCanvas()) return canvas->Root();
    Node* top = &node;
    while (top->Parent()) top = top->Parent();
    return *top;
}

// Canvas space to the owner's space.
Transform CanvasToOwner(const Node& owner, const Node& canvas) {
    // Both transforms are local * Scale + Offset, so the screen cancels out. Canvas scale 2,
    // offset 100 and owner scale 4, offset 20 give scale 0.5 and offset 20: canvas 10 is screen
    // 120 and owner 25.
    const Transform toScreen = canvas.LocalToScreen();
    const Transform fromScreen = owner.LocalToScreen();
    return {toScreen.Scale / fromScreen.Scale, (toScreen.Offset - fromScreen.Offset) / fromScreen.Scale};
}

}  // namespace

platform::ui2d::Image& FullCanvasBackdrop::Attach(Node& content, const UiColor& color) {
    Node& node = content.CreateChild(NodeName);
    node.SetAsFirstSibling();
    auto& image = node.AddComponent<platform::ui2d::Image>();
    image.SetColor(color);
    image.SetRaycastTarget(true);
    // The threshold is a squared distance, so channels may differ by about 0.00001. Another colour
    // stays unbound and fixed.
    if (DistanceSquared(color, ThemeCatalog::Get(UiTheme::CurrentSkin()).Background) < 1e-10f)
        ThemeBinding::Bind(&image, UiRole::Paper, 1);
    auto& backdrop = node.AddComponent<FullCanvasBackdrop>();
    backdrop.rect = &node;
    backdrop.owner = &content;
    backdrop.canvasRect = &CanvasRoot(content);
    backdrop.Refresh();
    return image;
}

void FullCanvasBackdrop::Refresh() {
    Node* own = rect.Get();
    Node* content = owner.Get();
    Node* canvas = canvasRect.Get();
    if (!own || !content || !canvas) return;
    const Transform m = CanvasToOwner(*content, *canvas);
    const platform::ui2d::Rect ownerRect = content->LocalRect(), canvasLocal = canvas->LocalRect();
    if (initialized && ownerRect == lastOwner && canvasLocal == lastCanvas &&
        DistanceSquared(m.Scale, lastTransform.Scale) < 1e-10f &&
        DistanceSquared(m.Offset, lastTransform.Offset) < 1e-10f)
        return;
    initialized = true;
    lastOwner = ownerRect;
    lastCanvas = canvasLocal;
    lastTransform = m;
    const Vec2 lowerLeft = m.Apply(canvasLocal.Min());
    const Vec2 upperRight = m.Apply(canvasLocal.Max());
    own->SetAnchors({0, 0}, {1, 1});
    // Offsets count from the owner's own corners: an owner edge at -100 and a canvas edge at -160
    // give -60, reaching 60 units outside.
    own->SetOffsetMin(lowerLeft - ownerRect.Min());
    own->SetOffsetMax(upperRight - ownerRect.Max());
    DemandRendering::RequestFullRate(0.35f);
}

}  // namespace velmo
