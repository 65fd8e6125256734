// Text labels on the canvas: measurement with the real fonts, automatic sizing, the markup rule, and
// the glyph quads the mesh holds.
#include "platform/ui2d/text_label.h"

#include <gtest/gtest.h>

#include "platform/fonts/font_library.h"
#include "support/interface_fonts.h"
#include "ui2d_test_support.h"

namespace velmo::platform::ui2d {
namespace {

using testing::Box;

class TextLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = velmo::testing::MissingInterfaceFonts()) GTEST_FAIL() << *missing;
        canvas.SetScreenSize(1920, 1080);
    }
    TextLabel& Make(const std::string& text, float w, float h, float size = 24) {
        Node& node = Box(canvas.Root(), "Label", 10, 10, w, h);
        auto& label = node.AddComponent<TextLabel>();
        label.SetFontSize(size);
        label.SetText(text);
        return label;
    }
    Canvas canvas{velmo::testing::InterfaceFonts()};
};

TEST_F(TextLabelTest, PreferredSizesMeasureTheTextAtItsFont) {
    auto& label = Make("Играть по сети", 1000, 100);
    const float width = label.PreferredWidth();
    EXPECT_GT(width, 100);
    EXPECT_LT(width, 250);
    label.SetFont(FontFamily::Unbounded, 600);
    EXPECT_GT(label.PreferredWidth(), width);  // the heading face runs wider
    label.SetWrap(true);
    const float one = label.PreferredHeight(1000);
    const float wrapped = label.PreferredHeight(width / 2);
    EXPECT_GT(wrapped, one * 1.5f);
}

TEST_F(TextLabelTest, AutomaticSizingFitsBetweenItsTwoSizes) {
    auto& label = Make("Соперник сдался", 120, 40, 40);
    label.SetAutoSize(true, 10, 40);
    const float fitted = label.AppliedFontSize();
    EXPECT_LT(fitted, 40);
    EXPECT_GE(fitted, 10);
    TextStyle style = label.Style();
    style.Size = fitted;
    EXPECT_LE(velmo::platform::PreferredWidth(label.Shaped(), style), 120.01f);
    style.Size = fitted + 0.2f;
    EXPECT_GT(velmo::platform::PreferredWidth(label.Shaped(), style), 120);
    // A wider box gives the largest size; a tiny one stops at the smallest.
    label.GetNode().SetSizeDelta({2000, 100});
    EXPECT_FLOAT_EQ(label.AppliedFontSize(), 40);
    label.GetNode().SetSizeDelta({5, 5});
    EXPECT_FLOAT_EQ(label.AppliedFontSize(), 10);
}

TEST_F(TextLabelTest, OnlyOwnTextReadsMarkupAndOnlyWithRichTextOn) {
    auto& label = Make("", 1000, 100);
    label.SetRichText(true);
    label.SetText("<mspace=0.72em>12</mspace>");  // outside text: shown as typed
    EXPECT_EQ(label.Shaped().Length(), 26u);
    label.SetOwnText("<mspace=0.72em>12</mspace>");
    EXPECT_EQ(label.Shaped().Length(), 2u);
    label.SetRichText(false);
    EXPECT_EQ(label.Shaped().Length(), 26u);
}

TEST_F(TextLabelTest, TheMeshHoldsOneQuadPerInkedGlyphInsideTheRectangle) {
    auto& label = Make("Ход белых", 400, 60);
    label.SetAlignment(TextAlignH::Center, TextAlignV::Midline);
    canvas.ForceLayout();
    const Mesh& mesh = label.GetMesh();
    EXPECT_EQ(mesh.Vertices.size(), 8u * 4u);  // eight letters, the space draws nothing
    EXPECT_EQ(mesh.Indices.size(), 8u * 6u);
    const Rect r = label.GetNode().LocalRect();
    for (const auto& v : mesh.Vertices) {
        EXPECT_GE(v.Position.x, r.XMin());
        EXPECT_LE(v.Position.x, r.XMax());
        EXPECT_GE(v.Position.y, r.YMin());
        EXPECT_LE(v.Position.y, r.YMax());
        EXPECT_GT(v.Uv.x + v.Uv.y, 0);  // glyphs sample the atlas, never its covered corner
    }
    // A new screen scale re-renders the glyphs at the new pixel size.
    const auto glyphs = canvas.Atlas().GlyphCount();
    canvas.SetScreenSize(960, 540);
    canvas.ForceLayout();
    EXPECT_GT(canvas.LastRebuildCount(), 0);
    EXPECT_GT(canvas.Atlas().GlyphCount(), glyphs);
}

TEST_F(TextLabelTest, LabelsLaidOutBeforeTheAtlasGrowsSampleTheSameGlyphsAfterIt) {
    auto& small = Make("Ход белых", 400, 60);
    canvas.ForceLayout();
    const auto texels = [this](TextLabel& label) {
        std::vector<Vec2> at;
        const float size = static_cast<float>(canvas.Atlas().Size());
        for (const auto& v : label.GetMesh().Vertices) at.push_back({v.Uv.x * size, v.Uv.y * size});
        return at;
    };
    const auto before = texels(small);
    const int sizeBefore = canvas.Atlas().Size();
    ASSERT_FALSE(before.empty());
    // Large letters of both scripts fill the atlas past its size.
    auto& large = Make("ABCDEFGHIJKLMNOPQRSTUVWXYZ абвгдеёжзийклмнопрстуфхцчшщъыьэюя", 1900, 1000, 160);
    large.SetWrap(true);
    canvas.ForceLayout();
    ASSERT_GT(canvas.Atlas().Size(), sizeBefore);
    // The first label was rebuilt for the grown atlas: its quads sample the texels they did.
    const auto after = texels(small);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 0.01f) << "vertex " << i;
        EXPECT_NEAR(after[i].y, before[i].y, 0.01f) << "vertex " << i;
    }
}

}  // namespace
}  // namespace velmo::platform::ui2d
