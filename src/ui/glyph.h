#pragma once
// The interface's icons: 23 drawings of strokes, rings and dots in a 28 x 28 design box (origin at its
// centre, y down), scaled to the shorter side of the rectangle and drawn in the graphic's colour.

#include <cstdint>
#include <vector>

#include "ui/ui_graphic.h"

namespace velmo {

enum class GlyphKind : std::int32_t {
    Menu = 0,
    Undo = 1,
    Check = 2,
    Play = 3,
    Close = 4,
    Back = 5,
    Chevron = 6,
    Gear = 7,
    Sliders = 8,
    User = 9,
    Rating = 10,
    History = 11,
    Friends = 12,
    Award = 13,
    Book = 14,
    Board = 15,
    Sound = 16,
    Chat = 17,
    Wave = 18,
    Luck = 19,
    Spark = 20,
    Heart = 21,
    FinishFlag = 22,
};

inline constexpr int GlyphKindCount = 23;

class Glyph final : public UiGraphic {
public:
    using Vec2 = platform::ui2d::Vec2;

    // A kind outside the table draws nothing.
    GlyphKind Kind = GlyphKind::Menu;
    // In design units.
    float StrokeWidth = 2.6f;

    // Appends the cubic Bézier at t = i/16: i = 0..16 into an empty list, else i = 1..16.
    static void Curve(std::vector<Vec2>& output, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);
    // 25 points of an elliptical arc in design units; angles in degrees (clockwise on screen, y down).
    static std::vector<Vec2> Ellipse(float x, float y, float rx, float ry, float start, float end);

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
};

}  // namespace velmo
