/*
 * Keeps a shape's colour and mesh in step with the current palette. A binding stores a function
 * from palette to colour and refreshes at once. Enabling subscribes to theme changes and refreshes
 * too, because changes made while disabled went unseen. A refresh always marks the mesh dirty,
 * while a theme change first compares the palette colours recorded last time.
 */
#include "ui/ui_graphic.h"

#include <algorithm>

#include "ui/shape_mesh.h"
#include "ui/ui_theme.h"

namespace velmo {

void UiGraphic::Bind(UiRole role, float opacity) {
    tint = [role, opacity](const UiPalette& palette) {
        UiColor c = palette[role];
        c.a *= opacity;
        return c;
    };
    Refresh();
}

void UiGraphic::BindOver(UiRole role, float opacity) {
    // The surface role is read when the tint runs, so a later SetSurfaceRole takes effect.
    tint = [this, role, opacity](const UiPalette& palette) {
        return ShapeMesh::SurfaceBlend(palette[role], palette[surfaceRole], opacity);
    };
    Refresh();
}

void UiGraphic::Bind(Tint value) {
    tint = std::move(value);
    Refresh();
}

void UiGraphic::SetSurfaceRole(UiRole value) {
    surfaceRole = value;
    Refresh();
}

float UiGraphic::AA() const {
    return ShapeMesh::Pixel(GetNode());
}

void UiGraphic::Refresh() {
    const UiPalette& palette = UiTheme::Palette();
    if (tint) SetColor(tint(palette));
    // Recorded together with marking the mesh dirty, so the next theme change is compared with the
    // palette this refresh used.
    lastInputCount = Inputs(palette, lastInputs);
    inputsKnown = true;
    SetVerticesDirty();
}

std::size_t UiGraphic::PaletteInputs(const UiPalette&, UiColor*) const {
    return 0;
}

std::size_t UiGraphic::Inputs(const UiPalette& palette, std::array<UiColor, MaxPaletteInputs>& out) const {
    // Caps only the count: an override must itself write no more than MaxPaletteInputs colours, as
    // the array has no room for others.
    return std::min(MaxPaletteInputs, PaletteInputs(palette, out.data()));
}

void UiGraphic::ThemeChanged() {
    const UiPalette& palette = UiTheme::Palette();
    if (tint) SetColor(tint(palette));  // marks the mesh dirty only when the colour changed
    std::array<UiColor, MaxPaletteInputs> now{};
    const std::size_t count = Inputs(palette, now);
    // With nothing recorded yet, or a different count, the inputs count as changed and the colours
    // are not compared.
    bool same = inputsKnown && count == lastInputCount;
    for (std::size_t i = 0; same && i < count; ++i) same = now[i] == lastInputs[i];
    if (!same) {
        lastInputs = now;
        lastInputCount = count;
        inputsKnown = true;
        SetVerticesDirty();
    }
}

void UiGraphic::OnEnable() {
    Graphic::OnEnable();
    subscription = ScopedSubscription<>(UiTheme::Changed(), [this] { ThemeChanged(); });
    Refresh();
}

void UiGraphic::OnDisable() {
    // Ends the subscription before the base class shuts down, so no theme change reaches a
    // disabled graphic.
    subscription.Reset();
    Graphic::OnDisable();
}

}  // namespace velmo
