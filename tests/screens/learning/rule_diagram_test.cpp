// The rules diagrams: board geometry, the winding of every triangle, what each chapter draws, the
// theme's colours, the labels of each chapter, the captions and the stage's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/common.hpp>

#include "localisation/ui_text.h"
#include "platform/ui2d/node.h"
#include "screens/learning/rule_diagram_graphic.h"
#include "screens/learning/rule_diagram_view.h"
#include "ui/shape_mesh.h"
#include "ui/theme_catalog.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::ui2d::Mesh;
using platform::ui2d::Node;
using platform::ui2d::Rgba8;
using platform::ui2d::ToRgba8;
using Vec2 = platform::ui2d::Vec2;

// Checks the diagrams from their meshes and node trees, without a window or a picture. Most tests
// ask the fixture for a chapter's graphic, which adds a fresh child of 480 by 280 under the root,
// and then search its vertices for positions and colours. Expected positions are written in board
// coordinates, with y growing downward from the top-left corner, and go through ToMesh to the
// centred, y-up mesh space. The theme is shared by the whole process, so it is put back to
// Solstice before and after each test of the fixture. The later tests cover the view around the
// graphic: its scale, labels and captions.
class RuleDiagramTest : public ::testing::Test {
protected:
    void SetUp() override { UiTheme::Set(BoardSkin::Solstice); }
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }

    RuleDiagramGraphic& Graphic(int chapter) {
        Node& node = root.CreateChild("Diagram geometry");
        node.SetSize({480, 280});
        auto& graphic = node.AddComponent<RuleDiagramGraphic>();
        graphic.SetChapter(chapter);
        return graphic;
    }

    Node root{"root"};
};

// Ignores vertices that are not fully opaque, so a match has to lie on the solid part of a shape.
bool HasVertex(const Mesh& mesh, Vec2 p, float tolerance = 0.01f) {
    return std::any_of(mesh.Vertices.begin(), mesh.Vertices.end(), [&](const auto& v) {
        return std::abs(v.Position.x - p.x) < tolerance && std::abs(v.Position.y - p.y) < tolerance &&
               v.Colour.A == 255;
    });
}

// Exact match on the 8-bit colour, alpha included; position plays no part.
bool HasColour(const Mesh& mesh, const UiColor& c) {
    const Rgba8 wanted = ToRgba8(c);
    return std::any_of(mesh.Vertices.begin(), mesh.Vertices.end(),
                       [&](const auto& v) { return v.Colour == wanted; });
}

struct Bounds {
    // Starts inside out so that the first opaque vertex sets both corners. A mesh without any
    // leaves min above max, and the range checks then fail.
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};
Bounds Opaque(const Mesh& mesh) {
    Bounds b;
    for (const auto& v : mesh.Vertices) {
        if (v.Colour.A != 255) continue;
        b.min = glm::min(b.min, v.Position);
        b.max = glm::max(b.max, v.Position);
    }
    return b;
}

TEST(RuleDiagramGeometry, PointColumnsAndRowsFollowTheBoard) {
    struct Case {
        int point;
        float x, base, arrowEnd;
    };
    // Points sit 34 apart within a half: 430 - 5 * 34 = 260 for point 5. The step over the middle
    // is 46, giving 214 for point 6, and five more steps reach 44 for point 11. From 12 on the
    // columns run back, so 17 faces 6 and 23 faces 0.
    const std::vector<Case> cases = {{0, 430, 225, 208},  {2, 362, 225, 208},  {5, 260, 225, 208},
                                     {6, 214, 225, 208},  {11, 44, 225, 208},  {12, 44, 55, 38},
                                     {17, 214, 55, 38},   {18, 260, 55, 38},   {23, 430, 55, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_FLOAT_EQ(RuleDiagramGraphic::PointX(c.point), c.x);
        EXPECT_FLOAT_EQ(RuleDiagramGraphic::BaseY(c.point), c.base);
        EXPECT_FLOAT_EQ(RuleDiagramGraphic::ArrowEndY(c.point), c.arrowEnd);
    }
    // The origin moves to the centre and y turns over: x - 240 and 140 - y.
    EXPECT_EQ(RuleDiagramGraphic::ToMesh(Vec2(0, 0)), Vec2(-240, 140));
    EXPECT_EQ(RuleDiagramGraphic::ToMesh(Vec2(480, 280)), Vec2(240, -140));
    // Turning y over makes the lower edge the rectangle's origin: 140 - (20 + 240) = -120, with
    // the size unchanged.
    const platform::ui2d::Rect r = RuleDiagramGraphic::ToMesh(platform::ui2d::Rect{20, 20, 440, 240});
    EXPECT_EQ(r, (platform::ui2d::Rect{-220, -120, 440, 240}));
}

TEST_F(RuleDiagramTest, EveryTriangleOfEveryChapterIsCounterClockwise) {
    // Chapter 9 is included to cover an index past the last figure.
    for (int chapter = 0; chapter <= 9; ++chapter) {
        SCOPED_TRACE(chapter);
        const Mesh& mesh = Graphic(chapter).GetMesh();
        ASSERT_FALSE(mesh.Indices.empty());
        ASSERT_EQ(mesh.Indices.size() % 3, 0u);
        int clockwise = 0;
        for (std::size_t i = 0; i < mesh.Indices.size(); i += 3) {
            const Vec2 a = mesh.Vertices.at(mesh.Indices[i]).Position;
            const Vec2 b = mesh.Vertices.at(mesh.Indices[i + 1]).Position;
            const Vec2 c = mesh.Vertices.at(mesh.Indices[i + 2]).Position;
            const Vec2 ab = b - a, ac = c - a;
            // The cross product of two edges is negative for a clockwise turn when y points up.
            // The small threshold lets triangles of no area pass.
            if (ab.x * ac.y - ab.y * ac.x < -1e-3f) ++clockwise;
        }
        EXPECT_EQ(clockwise, 0);
    }
}

TEST_F(RuleDiagramTest, BoardChaptersDrawTheFrameAndEveryPoint) {
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    // Chapter 7 is left out because it draws panels and no board.
    for (int chapter : {0, 1, 2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(chapter);
        const Mesh& mesh = Graphic(chapter).GetMesh();
        // The board's frame (stroked 2 wide around 20..460 by 20..260) bounds the board chapters,
        // but for the arrow that leaves the board in the goal and bearing diagrams.
        const Bounds b = Opaque(mesh);
        // The frame's lower edge at 260 maps to 140 - 260 = -120, and half of the 2-wide stroke
        // adds one more unit.
        EXPECT_NEAR(b.min.y, -121, 0.5f);
        EXPECT_NEAR(b.max.y, 121, 0.5f);
        // Bounded by the half width of the drawing, not by the frame, since an arrow may run past
        // the board's right edge.
        EXPECT_LE(b.max.x, 240.0f);
        for (int point = 0; point < 24; ++point) {
            // Both rows have triangles 61 long: from base 225 up to 164, and from base 55 down to
            // 116.
            const float apex = point < 12 ? 164.0f : 116.0f;
            EXPECT_TRUE(HasVertex(mesh, RuleDiagramGraphic::ToMesh(Vec2(RuleDiagramGraphic::PointX(point), apex))))
                << "point " << point;
        }
        // The two tints of the points: accent and ink, both blended at 0.21 into the table colour.
        EXPECT_TRUE(HasColour(mesh, ShapeMesh::SurfaceBlend(p.Accent(), p.Table(), 0.21f)));
        EXPECT_TRUE(HasColour(mesh, ShapeMesh::SurfaceBlend(p.Ink(), p.Table(), 0.21f)));
    }
}

TEST_F(RuleDiagramTest, ResultChapterShowsOnlyThePanels) {
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    const Mesh& mesh = Graphic(7).GetMesh();
    const Bounds b = Opaque(mesh);
    // Panels 62..212 and 266..416 by 87..160, stroked 2 wide.
    EXPECT_NEAR(b.min.x, 62 - 240 - 1, 0.5f);
    // Right edge of the second panel plus half the stroke: 416 - 240 + 1 = 177.
    EXPECT_NEAR(b.max.x, 416 - 240 + 1, 0.5f);
    EXPECT_NEAR(b.max.y, 140 - 87 + 1, 0.5f);
    EXPECT_NEAR(b.min.y, 140 - 160 - 1, 0.5f);
    // This tint is found in the board chapters, so its absence here shows that no points were
    // drawn.
    EXPECT_FALSE(HasColour(mesh, ShapeMesh::SurfaceBlend(p.Accent(), p.Table(), 0.21f)));
    EXPECT_TRUE(HasColour(mesh, ShapeMesh::SurfaceBlend(p.Ink(), p.Table(), 0.45f)));
}

TEST_F(RuleDiagramTest, ChaptersFromEightUpDrawTheClockAndFiguresDiffer) {
    const Mesh clock = Graphic(8).GetMesh();
    // Any index above 8 is expected to fall back to the clock figure; indices and positions are
    // compared, colours are not.
    for (int chapter : {9, 20}) {
        const Mesh& other = Graphic(chapter).GetMesh();
        EXPECT_EQ(other.Indices, clock.Indices);
        ASSERT_EQ(other.Vertices.size(), clock.Vertices.size());
        for (std::size_t i = 0; i < clock.Vertices.size(); ++i)
            ASSERT_EQ(other.Vertices[i].Position, clock.Vertices[i].Position);
    }
    std::vector<std::size_t> sizes;
    for (int chapter = 0; chapter <= 8; ++chapter) sizes.push_back(Graphic(chapter).GetMesh().Vertices.size());
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(std::adjacent_find(sizes.begin(), sizes.end()), sizes.end()) << "two chapters drew the same mesh";
}

TEST_F(RuleDiagramTest, FiguresPlaceTheirMarks) {
    // The landing marks of the dice chapter (disc centres) and the arrow heads' tips.
    const Mesh& dice = Graphic(2).GetMesh();
    EXPECT_TRUE(HasColour(dice, ThemeCatalog::SolsticeUi().Accent()));
    const Mesh& goal = Graphic(0).GetMesh();
    // The tip at 461, 99 maps to 221, 41, just past the frame's edge at 220. The wider tolerance
    // allows for how the arrow head is built.
    EXPECT_TRUE(HasVertex(goal, RuleDiagramGraphic::ToMesh(Vec2(461, 99)), 1.5f));
    const Mesh& head = Graphic(3).GetMesh();
    EXPECT_TRUE(HasColour(head, ThemeCatalog::SolsticeUi().Danger()));
    // The danger colour marks something in chapter 3 and must not appear in chapter 1.
    EXPECT_FALSE(HasColour(Graphic(1).GetMesh(), ThemeCatalog::SolsticeUi().Danger()));
}

TEST_F(RuleDiagramTest, ThemeChangeRecoloursTheDiagram) {
    RuleDiagramGraphic& graphic = Graphic(4);
    // Refresh is called before each reading so that the mesh is taken with the current palette.
    graphic.Refresh();
    const UiPalette& solstice = ThemeCatalog::SolsticeUi();
    EXPECT_TRUE(HasColour(graphic.GetMesh(), solstice.Table()));
    UiTheme::Set(BoardSkin::Obsidian);
    graphic.Refresh();
    const UiPalette& obsidian = UiTheme::Palette();
    // If both themes had the same table colour, the checks below would prove nothing, so the test
    // stops here in that case.
    ASSERT_NE(ToRgba8(obsidian.Table()), ToRgba8(solstice.Table()));
    EXPECT_TRUE(HasColour(graphic.GetMesh(), obsidian.Table()));
    EXPECT_TRUE(HasColour(graphic.GetMesh(), obsidian.Danger()));
    EXPECT_FALSE(HasColour(graphic.GetMesh(), solstice.Table()));
}

TEST(RuleDiagramViewScale, FitsTheSmallerSideAndNeverBelowATenth) {
    struct Case {
        Vec2 size;
        float scale;
    };
    // The scale is the smaller of width / 480 and height / 280: 960 by 280 gives min(2, 1) = 1.
    // For 4 by 4 that would be about 0.008, so the floor of 0.1 applies, as it does for an empty
    // size.
    for (const Case& c : std::vector<Case>{{{240, 280}, 0.5f},
                                           {{960, 280}, 1.0f},
                                           {{480, 560}, 1.0f},
                                           {{960, 560}, 2.0f},
                                           {{4, 4}, 0.1f},
                                           {{0, 0}, 0.1f}}) {
        EXPECT_FLOAT_EQ(RuleDiagramView::StageScale(c.size), c.scale) << c.size.x << " x " << c.size.y;
    }
}

std::vector<std::string> LabelNames(const Node& stage) {
    std::vector<std::string> names;
    // Looks at direct children only and keeps their order, so the expected lists depend on the
    // order in which labels are added.
    for (int i = 0; i < stage.ChildCount(); ++i)
        if (stage.Child(i).Name() != "Diagram geometry") names.push_back(stage.Child(i).Name());
    return names;
}

TEST_F(RuleDiagramTest, ViewBuildsTheStageLabelsAndScalesIt) {
    root.SetSize({240, 280});
    struct Case {
        int chapter;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {0, {"Head count", "Home label"}},
        {3, {}},
        {7, {"Oin label", "Mars label", "Oin count", "Mars count", "Result off label"}},
        {8, {"Clock increment", "Clock time"}},
        {15, {"Clock increment", "Clock time"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        // Each case adds another view to the same root, so the lookups start from this view and
        // not from the root.
        Node& view = RuleDiagramView::Create(root, c.chapter);
        view.SetSize({240, 280});
        auto* component = view.GetComponent<RuleDiagramView>();
        ASSERT_NE(component, nullptr);
        component->Layout();
        Node* stage = view.FindChild("Diagram coordinate space");
        ASSERT_NE(stage, nullptr);
        // The stage keeps its 480 by 280 coordinates at any view size and is shrunk by its scale
        // alone; half the width gives 0.5 here.
        EXPECT_EQ(stage->LocalRect().Size(), Vec2(480, 280));
        EXPECT_EQ(stage->LocalScale(), Vec2(0.5f, 0.5f));
        auto* geometry = stage->FindChild("Diagram geometry");
        ASSERT_NE(geometry, nullptr);
        // The chapter is stored as given: 15 stays 15, although its labels are those of the clock.
        EXPECT_EQ(geometry->GetComponent<RuleDiagramGraphic>()->Chapter(), c.chapter);
        EXPECT_EQ(LabelNames(*stage), c.labels);
    }
}

TEST(RuleDiagramCaption, EachChapterHasItsCaption) {
    const std::vector<std::string> keys = {
        "play.diagram_goal_caption",   "play.diagram_opening_caption", "play.diagram_dice_caption",
        "play.diagram_head_caption",   "play.diagram_closed_caption",  "play.diagram_six_caption",
        "play.diagram_bearing_caption", "play.diagram_result_caption", "play.diagram_clock_caption",
        "play.diagram_clock_caption",  "play.diagram_clock_caption"};
    // Eleven keys for nine chapters: 9 and 10 repeat the clock caption, and a negative index gets
    // it as well.
    for (int chapter = 0; chapter < static_cast<int>(keys.size()); ++chapter)
        EXPECT_EQ(RuleDiagramView::Caption(chapter).Key(), keys[static_cast<std::size_t>(chapter)]) << chapter;
    EXPECT_EQ(RuleDiagramView::Caption(-1).Key(), "play.diagram_clock_caption");
}

}  // namespace
}  // namespace velmo
