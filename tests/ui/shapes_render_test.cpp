// Renders the vector shapes, the glyphs and the die faces through SDL's offscreen driver (EGL on
// Mesa) and probes the pixels at known points; the PNGs stay in the build tree for a person to see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "localisation/l.h"
#include "support/interface_fonts.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/canvas.h"
#include "platform/window/desktop_window.h"
#include "support/interface_fonts.h"
#include "ui/cosmetic_artwork.h"
#include "ui/die_face.h"
#include "ui/full_canvas_backdrop.h"
#include "ui/glyph.h"
#include "ui/shape_graphics.h"
#include "ui/shape_mesh.h"
#include "ui/theme_binding.h"
#include "ui/theme_catalog.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::ui2d::Canvas;
using platform::ui2d::Node;

constexpr int Width = 960;
constexpr int Height = 540;

struct Pixel {
    int r, g, b;
};

class ShapesRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
                     {.Title = "shapes", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        renderer = new platform::UiRenderer;
        ASSERT_TRUE(renderer->Initialize(error)) << error;
    }
    static void TearDownTestSuite() {
        delete renderer;
        delete window;
        renderer = nullptr;
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        UiTheme::Set(BoardSkin::Solstice);
        canvas = std::make_unique<Canvas>(velmo::testing::InterfaceFonts());
        canvas->SetScreenSize(Width, Height);
        Node& page = UiElements::Rect("Page", canvas->Root());
        UiElements::Stretch(page);
        ThemeBinding::Bind(&page.AddComponent<platform::ui2d::Image>(), UiRole::Paper);
    }
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }

    void Draw(const std::string& name) {
        canvas->Update(0);
        renderer->Clear(0, 0, 0, 1);
        renderer->Render(canvas->BuildDrawList(), canvas->Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(
            platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // A pixel at canvas coordinates from the top-left corner, y downward (the canvas is 1:1 here).
    Pixel At(float x, float y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static bool Near(Pixel p, const UiColor& c, int tolerance = 4) {
        const auto b = platform::ui2d::ToRgba8(c);
        return std::abs(p.r - b.R) <= tolerance && std::abs(p.g - b.G) <= tolerance &&
               std::abs(p.b - b.B) <= tolerance;
    }
    // Pixels of a box that differ clearly from the colour.
    int Differing(float x, float y, float w, float h, const UiColor& background) const {
        int n = 0;
        for (int yy = static_cast<int>(y); yy < static_cast<int>(y + h); ++yy)
            for (int xx = static_cast<int>(x); xx < static_cast<int>(x + w); ++xx)
                n += Near(At(static_cast<float>(xx), static_cast<float>(yy)), background, 24) ? 0 : 1;
        return n;
    }
    template <typename T>
    T& Place(const std::string& name, float x, float y, float w, float h, UiRole role = UiRole::Accent) {
        T& shape = UiElements::Shape<T>(canvas->Root(), name, role);
        UiElements::Box(shape.GetNode(), x, y, w, h);
        return shape;
    }

    static inline platform::DesktopWindow* window = nullptr;
    static inline platform::UiRenderer* renderer = nullptr;
    std::unique_ptr<Canvas> canvas;
    std::vector<std::uint8_t> pixels;
};

#define EXPECT_COLOUR(pixel, colour) \
    EXPECT_TRUE(Near(pixel, colour)) << (pixel).r << "," << (pixel).g << "," << (pixel).b

TEST_F(ShapesRenderTest, EveryShapeInEachOfTheFiveSkins) {
    Place<Disc>("Disc", 20, 20, 100, 100);
    auto& ring = Place<Ring>("Ring", 140, 20, 100, 100);
    ring.Thickness = 8;
    auto& arc = Place<Arc>("Arc", 260, 20, 100, 100);
    arc.Thickness = 10;
    auto& capsule = Place<Capsule>("Capsule", 380, 40, 200, 60);
    auto& gradient = Place<Capsule>("Gradient", 600, 20, 160, 100, UiRole::Wall);
    gradient.WallGradient = true;
    gradient.Radius = 10;
    auto& outline = Place<Capsule>("Outline", 780, 40, 160, 60);
    outline.Outline = 6;
    Place<Hairline>("Hairline", 20, 160, 300, 20).Thickness = 6;
    auto& triangle = Place<Triangle>("Triangle", 360, 140, 80, 60);
    triangle.Rotation = 90;
    auto& dots = Place<DotMeter>("Dots", 480, 150, 300, 40);
    dots.SetProgress(2, 5);
    auto& tally = Place<TallyMeter>("Tally", 20, 220, 300, 60);
    tally.Width = 14;
    tally.Spacing = 30;
    tally.SetProgress(3, 6);
    auto& sun = Place<Disc>("Sun", 360, 220, 100, 100, UiRole::Wall);
    sun.SunGradient = true;
    for (UiGraphic* g :
         std::initializer_list<UiGraphic*>{&ring, &arc, &capsule, &gradient, &outline, &triangle, &sun})
        g->Refresh();

    const BoardSkin skins[] = {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                               BoardSkin::Obsidian, BoardSkin::Celadon};
    const char* names[] = {"prism", "solstice", "contrast", "obsidian", "celadon"};
    for (int s = 0; s < 5; ++s) {
        UiTheme::Set(skins[s]);
        SCOPED_TRACE(names[s]);
        Draw(std::string("shapes_") + names[s]);
        const UiPalette& p = ThemeCatalog::GetUi(skins[s]);
        const UiColor accent = p.Accent(), paper = p.Paper();
        EXPECT_COLOUR(At(70, 70), accent);       // disc centre
        EXPECT_COLOUR(At(70, 18), paper);        // just outside the disc
        EXPECT_COLOUR(At(190, 70), paper);       // inside the ring
        EXPECT_COLOUR(At(190, 24), accent);      // on the ring at the top
        EXPECT_COLOUR(At(310, 25), accent);      // arc start: straight up
        EXPECT_COLOUR(At(355 - 1, 70), accent);  // arc at 90°: the right-hand side
        EXPECT_COLOUR(At(265, 70), paper);       // 270° lies outside the 0..240 sweep
        EXPECT_COLOUR(At(480, 70), accent);      // capsule middle
        EXPECT_COLOUR(At(383, 43), paper);       // its rounded corner is cut
        EXPECT_COLOUR(At(860, 43), accent);      // outline top edge
        EXPECT_COLOUR(At(860, 70), paper);       // outline inside
        EXPECT_COLOUR(At(170, 170), accent);     // hairline
        EXPECT_COLOUR(At(170, 160), paper);
        EXPECT_COLOUR(At(400, 150), accent);  // triangle turned to point up: its tip column
        EXPECT_COLOUR(At(365, 145), paper);
        EXPECT_COLOUR(At(490, 170), accent);          // first dot, complete
        EXPECT_COLOUR(At(490 + 26 * 4, 170), paper);  // last dot is an empty ring
        EXPECT_COLOUR(At(27, 250), accent);           // first pill, complete
        EXPECT_COLOUR(At(27 + 30 * 5, 250), ShapeMesh::SurfaceBlend(accent, paper, 0.22f));
        // The sun gradient runs from Wall at 72% of the radius to WallEnd at the rim.
        EXPECT_COLOUR(At(410, 270), p.Wall());
        // The wall gradient only under Prism: towards a corner the wall turns to WallEnd.
        EXPECT_COLOUR(At(680, 70), p.Wall());
        const Pixel corner = At(754, 26);
        if (p.IsPrism()) {
            const auto wall = platform::ui2d::ToRgba8(p.Wall()), end = platform::ui2d::ToRgba8(p.WallEnd());
            EXPECT_GT(corner.g, wall.G + 15);
            EXPECT_LT(corner.g, end.G);
        } else {
            EXPECT_COLOUR(corner, p.Wall());
        }
    }
}

TEST_F(ShapesRenderTest, AllGlyphsDrawInTheirCells) {
    // 23 glyphs of 72 × 72 in rows of 8, each cell 100 wide.
    for (int k = 0; k < GlyphKindCount; ++k) {
        auto& glyph = Place<Glyph>("Glyph" + std::to_string(k), 30 + 110.0f * static_cast<float>(k % 8),
                                   30 + 120.0f * static_cast<float>(k / 8), 72, 72, UiRole::Ink);
        glyph.Kind = static_cast<GlyphKind>(k);
        glyph.Refresh();
    }
    Draw("glyphs");
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    for (int k = 0; k < GlyphKindCount; ++k) {
        const float x = 30 + 110.0f * static_cast<float>(k % 8), y = 30 + 120.0f * static_cast<float>(k / 8);
        const int inked = Differing(x - 4, y - 4, 80, 80, p.Paper());
        EXPECT_GT(inked, 150) << "glyph " << k;
        EXPECT_LT(inked, 80 * 80 / 2) << "glyph " << k;
        // Nothing spills into the gap between cells.
        EXPECT_EQ(Differing(x + 84, y, 20, 72, p.Paper()), 0) << "glyph " << k;
    }
    const float scale = 72.0f / 28;
    auto at = [&](int k, float dx, float dy) {
        const float x = 30 + 110.0f * static_cast<float>(k % 8) + 36,
                    y = 30 + 120.0f * static_cast<float>(k / 8) + 36;
        return At(x + dx * scale, y + dy * scale);
    };
    EXPECT_COLOUR(at(0, 0, 0), p.Ink());       // Menu: the middle bar
    EXPECT_COLOUR(at(0, 0, 3.5f), p.Paper());  // between bars
    EXPECT_COLOUR(at(0, 0, 7), p.Ink());       // the lower bar (design y down)
    EXPECT_COLOUR(at(3, 0, 0), p.Ink());       // Play: filled
    EXPECT_COLOUR(at(4, 0, 0), p.Ink());       // Close: the crossing
    EXPECT_COLOUR(at(4, 6, 0), p.Paper());
    EXPECT_COLOUR(at(7, 0, 0), p.Paper());  // Gear: the hole
    EXPECT_COLOUR(at(7, 0, 9), p.Ink());    // its outer ring
    EXPECT_COLOUR(at(8, -4, -6), p.Ink());  // Sliders: the upper knob
}

TEST_F(ShapesRenderTest, DieFacesInTheirThreeStates) {
    const DieFaceState states[] = {DieFaceState::Fresh, DieFaceState::Used, DieFaceState::Blocked};
    for (int i = 0; i < 3; ++i) {
        auto& die =
            Place<DieFace>("Die" + std::to_string(i), 40 + 200.0f * static_cast<float>(i), 40, 150, 150);
        die.SetValue(5);
        die.SetState(states[i]);
    }
    auto& target = Place<DieFace>("Target", 640, 40, 150, 150);
    target.IsTargetMark = true;
    target.SetValue(2);
    target.Refresh();
    Draw("die_faces");
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    const UiColor face = DieFace::ColorOf("FCF2E2"), pips = p.Accent();
    const float m = 150, k = 0.27f * m, between = 0.135f * m;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float cx = 40 + 200.0f * static_cast<float>(i) + 75, cy = 40 + 75;
        const UiColor f =
            states[i] == DieFaceState::Used ? ShapeMesh::SurfaceBlend(face, p.Paper(), 0.34f) : face;
        const UiColor q =
            states[i] == DieFaceState::Used ? ShapeMesh::SurfaceBlend(pips, p.Paper(), 0.34f) : pips;
        EXPECT_COLOUR(At(cx, cy), q);               // centre pip
        EXPECT_COLOUR(At(cx - k, cy - k), q);       // upper-left pip (y down here)
        EXPECT_COLOUR(At(cx + k, cy + k), q);       // lower-right pip
        EXPECT_COLOUR(At(cx, cy - k), f);           // no pip at the top middle for a five
        EXPECT_COLOUR(At(cx - 78, cy), p.Paper());  // outside the face
        // The slash of a blocked die runs from lower left to upper right between the pips.
        EXPECT_COLOUR(At(cx - between, cy + between), states[i] == DieFaceState::Blocked ? q : f);
    }
    EXPECT_COLOUR(At(640 + 75, 40 + 75), p.MoveMark());                        // target face
    EXPECT_COLOUR(At(640 + 75 - 0.25f * m, 40 + 75 - 0.25f * m), p.OnWall());  // its pips
}

TEST_F(ShapesRenderTest, APanelWithLabelsArtworkAndAFullCanvasBackdrop) {
    UiTheme::Set(BoardSkin::Obsidian);
    Node& panel = UiElements::Rect("Panel", canvas->Root());
    UiElements::Box(panel, 300, 100, 360, 340);
    const UiColor dim{0, 0, 0, 0.5f};
    FullCanvasBackdrop::Attach(panel, dim);
    auto& card = UiElements::Shape<Capsule>(panel, "Card", UiRole::Table);
    card.Radius = 18;
    UiElements::Stretch(card.GetNode());
    auto& title =
        UiElements::Label(panel, "Title", L::Raw("Long backgammon"), 30, UiRole::Ink, 600, true, false);
    UiElements::Box(title.GetNode(), 24, 24, 312, 40);
    auto& avatar = CosmeticArtwork::Place(panel, "Avatar", CosmeticArtwork::Avatar("avatar-sun"));
    UiElements::Box(avatar.GetNode(), 110, 110, 140, 140);
    UiFactory factory(ThemeCatalog::Get(BoardSkin::Obsidian));
    Node& body = factory.Box("Body", panel, 24, 24, 312, 50, false, true);
    factory.Label("Игрок <b>Bob</b>", body, 20, std::nullopt, false, 3);
    Draw("panel_obsidian");

    const UiPalette& p = ThemeCatalog::GetUi(BoardSkin::Obsidian);
    // The backdrop dims the whole page, far outside the panel.
    EXPECT_COLOUR(At(10, 10), p.Paper() * 0.5f + UiColor(0, 0, 0, 0.5f));
    EXPECT_COLOUR(At(950, 530), p.Paper() * 0.5f + UiColor(0, 0, 0, 0.5f));
    EXPECT_COLOUR(At(310, 300), p.Table());  // the card
    // The sun avatar's orange disc, drawn from the rasterised sprite.
    EXPECT_COLOUR(At(300 + 180, 100 + 180), ThemeCatalog::Hex("E7632C"));
    EXPECT_GT(Differing(324, 124, 312, 40, p.Table()), 300);  // the title's ink
    EXPECT_GT(Differing(324, 366, 312, 50, p.Table()), 150);  // the older label
}

}  // namespace
}  // namespace velmo
