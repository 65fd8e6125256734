#pragma once
// The flat board diagram at the head of each rules chapter: one vector mesh on a fixed 480 by 280
// stage in the colours of the current theme. Diagram coordinates run x right and y down from the
// stage's top-left corner; the mesh is centred on the stage with y up.

#include <vector>

#include "platform/ui2d/ui_types.h"
#include "ui/ui_graphic.h"
#include "ui/ui_palette.h"

namespace velmo {

class RuleDiagramGraphic final : public UiGraphic {
public:
    using Vec2 = platform::ui2d::Vec2;
    using Rect = platform::ui2d::Rect;

    static constexpr float StageWidth = 480;
    static constexpr float StageHeight = 280;

    // The chapter drawn: 0 goal, 1 opening, 2 dice, 3 head, 4 closed, 5 six, 6 bearing, 7 result,
    // 8 and up the clock.
    int Chapter() const { return chapter; }
    void SetChapter(int value);

    // A diagram point as a mesh point (origin at the stage's centre, y up).
    static Vec2 ToMesh(Vec2 p) { return {p.x - StageWidth / 2, StageHeight / 2 - p.y}; }
    // A diagram rectangle (x, y down from the top) as a mesh rectangle.
    static Rect ToMesh(const Rect& r) { return {r.X - StageWidth / 2, StageHeight / 2 - r.Y - r.Height, r.Width, r.Height}; }
    // The x of a point's centre line and its row's checker base and arrow end.
    static float PointX(int point);
    static float BaseY(int point) { return point < 12 ? 225.0f : 55.0f; }
    static float ArrowEndY(int point) { return point < 12 ? 208.0f : 38.0f; }

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
    std::size_t PaletteInputs(const UiPalette& palette, UiColor* out) const override;

private:
    void Board();
    void Home();
    void Stack(int point, int count, bool opponent);
    void Checker(Vec2 p, bool opponent, float radius);
    void Arrow(const UiColor& c, const std::vector<Vec2>& points);
    void Die(float x, float y, int value);
    void Outline(Vec2 p, float radius, const UiColor& c);
    void Ghost(Vec2 p);
    void Move(int from, int to, float y, const UiColor& c);
    void Cross(Vec2 p);
    void Line(const std::vector<Vec2>& points, float width, const UiColor& c);
    void Fill(const Rect& r, float radius, const UiColor& c);
    void OutlineRect(const Rect& r, float radius, float width, const UiColor& c);
    void Triangle(Vec2 a, Vec2 b, Vec2 c, const UiColor& color);
    void Disc(Vec2 p, float radius, const UiColor& c);
    void Ring(Vec2 p, float radius, float width, const UiColor& c);
    void Result();
    void Figure();
    UiColor Blend(const UiColor& foreground, float strength) const;

    int chapter = 0;
    platform::ui2d::Mesh* mesh = nullptr;
    const UiPalette* palette = nullptr;
    float aa = 1;
};

}  // namespace velmo
