#pragma once
// A themed graphic of the 2D layer that builds its own mesh with ShapeMesh. Its colour comes from
// its tint, a function of the current palette (none: the colour set on it directly stays), and
// `SurfaceRole` names what it sits on, for colours blended over that surface. While enabled it
// follows skin changes; a skin change rebuilds the mesh only when something the mesh reads of the
// palette changed (the colour, or what PaletteInputs names), so unchanged shapes cost no rebuild.

#include <array>
#include <cstddef>
#include <functional>

#include "common/event.h"
#include "platform/ui2d/graphic.h"
#include "ui/ui_palette.h"
#include "ui/ui_role.h"

namespace velmo {

class UiGraphic : public platform::ui2d::Graphic {
public:
    using Tint = std::function<UiColor(const UiPalette&)>;

    UiGraphic() { SetRaycastTarget(false); }

    // The role's colour with its alpha multiplied by opacity (not clamped).
    void Bind(UiRole role, float opacity = 1);
    // The role laid over the surface role at the opacity: an opaque blend, re-read at each refresh.
    void BindOver(UiRole role, float opacity);
    void Bind(Tint value);
    bool HasTint() const { return static_cast<bool>(tint); }

    UiRole SurfaceRole() const { return surfaceRole; }
    void SetSurfaceRole(UiRole value);
    // One screen pixel in local units.
    float AA() const;
    // Colours from the tint (when set) and marks the mesh dirty.
    void Refresh();

protected:
    static constexpr std::size_t MaxPaletteInputs = 8;
    // What the mesh reads of the palette besides the graphic's own colour (the Prism flag written as a
    // colour where it matters); answers how many colours it wrote, at most MaxPaletteInputs. A skin change
    // that leaves these and the colour unchanged does not rebuild the mesh.
    virtual std::size_t PaletteInputs(const UiPalette& palette, UiColor* out) const;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ThemeChanged();
    std::size_t Inputs(const UiPalette& palette, std::array<UiColor, MaxPaletteInputs>& out) const;

    Tint tint;
    UiRole surfaceRole = UiRole::Paper;
    ScopedSubscription<> subscription;
    std::array<UiColor, MaxPaletteInputs> lastInputs{};
    std::size_t lastInputCount = 0;
    bool inputsKnown = false;
};

}  // namespace velmo
