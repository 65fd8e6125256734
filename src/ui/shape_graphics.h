#pragma once
// The interface's vector shapes. Callers set the fields directly; every field is read at the next
// mesh build (a change after the first build needs a refresh, except through SetSweep and
// SetProgress). All default to the surface role Paper and are not hit targets.

#include "ui/ui_graphic.h"

namespace velmo {

// A filled circle in the centre of the rectangle; with SunGradient it shades to the palette's WallEnd.
class Disc final : public UiGraphic {
public:
    bool SunGradient = false;

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
    std::size_t PaletteInputs(const UiPalette& palette, UiColor* out) const override;
};

// A circle outline, solid or in equal dashes and gaps.
class Ring final : public UiGraphic {
public:
    float Thickness = 2.5f;
    bool Dashed = false;

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
};

// A circular arc with round ends; degrees clockwise from straight up.
class Arc final : public UiGraphic {
public:
    float StartDegrees = 0;
    float EndDegrees = 240;
    float Thickness = 5;
    void SetSweep(float start, float end);

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
};

// A rounded rectangle, filled or outlined. Radius -1 is half the shorter side; Outline 0 fills. With
// WallGradient under the Prism palette the fill fades to WallEnd towards the rim.
class Capsule final : public UiGraphic {
public:
    float Radius = -1;
    float Outline = 0;
    bool WallGradient = false;

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
    std::size_t PaletteInputs(const UiPalette& palette, UiColor* out) const override;
};

// A horizontal line through the middle, without round ends.
class Hairline final : public UiGraphic {
public:
    float Thickness = 1.5f;

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
};

// A filled isosceles triangle pointing to +x, turned counter-clockwise by Rotation degrees.
class Triangle final : public UiGraphic {
public:
    float Rotation = 0;

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
};

// A row of dots, filled up to Complete; the rest are rings in the colour laid over the surface at 0.5.
class DotMeter final : public UiGraphic {
public:
    int Total = 10;
    int Complete = 3;
    float Radius = 10;
    float Spacing = 26;
    // Total = max(1, total), Complete clamped to 0..Total; asks for a moment of full-rate drawing.
    void SetProgress(int complete, int total);

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
    std::size_t PaletteInputs(const UiPalette& palette, UiColor* out) const override;
};

// A row of upright pills, solid up to Complete; the rest in the colour laid over the surface at 0.22.
class TallyMeter final : public UiGraphic {
public:
    int Total = 20;
    int Complete = 7;
    float Width = 7;
    float Spacing = 13;
    void SetProgress(int complete, int total);

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
    std::size_t PaletteInputs(const UiPalette& palette, UiColor* out) const override;
};

}  // namespace velmo
