// The home screen's interface layer drawn through SDL's offscreen driver: on first run and with a
// saved game, in two skins and both languages. The PNGs stay in the build tree; probes check that
// the wordmark, the primary action and (outside the first run) the mode list are drawn where the
// layout put them, and that the first run leaves the mode list empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "home/home_screen_layout.h"
#include "home/rules/game_start_rules.h"
#include "localisation/game_locale.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/canvas.h"
#include "platform/window/desktop_window.h"
#include "support/interface_fonts.h"
#include "ui/touch_surface.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::ui2d::Node;

// The canvas, the framebuffer and the probes share this size. At 360 pixels high, one design unit
// (720 to the height) is half a pixel.
constexpr int Width = 640;
constexpr int Height = 360;

using Case = std::tuple<BoardSkin, UiLanguage, bool>;  // skin, language, first run

// The window is declared before the renderer, so the renderer is destroyed first. Draw must run
// before Marked, which reads the pixels Draw stored.
class HomeRenderTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (auto missing = testing::MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        // SDL picks its video driver when video starts, so this has to be set before the window is
        // created. The final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "home", .Width = Width, .Height = Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        // A fixed density keeps the sizes independent of the machine that runs the test.
        device.DensityQuery = [] { return 1.0f; };
        // UiFactory gets the address of a fixture member, so TearDown has to take it back before
        // the fixture is destroyed.
        UiFactory::UseDevice(&device);
        TouchSurface::ForgetDensity();
        UiTheme::Set(std::get<0>(GetParam()));
        GameLocale::Initialize(std::get<1>(GetParam()), nullptr, true);
        canvas.SetClock(&clock);
        canvas.SetScreenSize(Width, Height);
        root = &canvas.Root().CreateChild("Home");
        root->SetAnchors({0, 0}, {1, 1});
        root->SetSizeDelta({0, 0});
    }
    void TearDown() override {
        // The device, skin and language are process-wide and would leak into the next test.
        // GoogleTest runs TearDown after a skipped SetUp too, so these calls must not depend on
        // the window or the canvas.
        UiFactory::UseDevice(nullptr);
        UiTheme::Set(BoardSkin::Solstice);
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
    }

    void Draw(const std::string& name) {
        // Several frames run before the picture is taken, so work that one Update leaves to the
        // next is drawn as well. BeginFrame comes first because the delta given to Update is read
        // from the clock.
        for (int i = 0; i < 3; ++i) {
            clock.BeginFrame();
            canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        }
        const UiColor& wall = UiTheme::Palette()[UiRole::Wall];
        // Clearing to the wall colour gives Marked its background: a pixel nothing was drawn on
        // differs by zero.
        renderer.Clear(wall.r, wall.g, wall.b, 1);
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(
            platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // Pixels in a design box (720 units high) that differ clearly from the wall colour.
    int Marked(const HomeBox& box) const {
        // 360 / 720 gives 0.5: a box at X 36 and 30 units wide covers pixel columns 18 to 32, the
        // right edge being excluded.
        const float s = static_cast<float>(Height) / 720;
        const UiColor& wall = UiTheme::Palette()[UiRole::Wall];
        // Adding 0.5 before the cast rounds to the nearest byte, so a channel of 0.5 becomes 128
        // and not 127.
        const int wr = static_cast<int>(wall.r * 255 + 0.5f), wg = static_cast<int>(wall.g * 255 + 0.5f),
                  wb = static_cast<int>(wall.b * 255 + 0.5f);
        int count = 0;
        for (int y = static_cast<int>(box.Y * s); y < static_cast<int>(box.Bottom() * s) && y < Height; ++y)
            for (int x = static_cast<int>(box.X * s); x < static_cast<int>(box.Right() * s) && x < Width;
                 ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
                // The three colour differences are summed and alpha is ignored. Being off by 20 in
                // each channel gives 60 and does not count; 21 in each gives 63 and does. This
                // keeps faint blending out of the count.
                if (std::abs(pixels[i] - wr) + std::abs(pixels[i + 1] - wg) + std::abs(pixels[i + 2] - wb) >
                    60)
                    ++count;
            }
        return count;
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    platform::FakeDevice device;
    platform::FakeClock clock{0.016};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    Node* root = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_P(HomeRenderTest, HomeScreen) {
    const auto [skin, language, firstRun] = GetParam();
    // The same firstRun value goes to the layout and to the facts below, so the nodes built and
    // the texts set on them describe one state.
    auto& layout = HomeScreenLayout::Build(root, nullptr, true, firstRun, &device);
    game_start::HomeFacts facts;
    facts.FirstRun = firstRun;
    if (!firstRun) {
        LocalGameSummary save;
        save.Ply = 6;
        save.CurrentPlayerIndex = 0;
        facts.Save = save;
        facts.HasAccount = true;
        facts.DisplayName = "Mira";
    }
    const auto texts = game_start::ComposeHomeTexts(facts);
    layout.SetState(texts.Main, texts.Caption, texts.RankedDetail, texts.Difficulty, texts.PlayerName,
                    texts.PlayerStatus);
    // Skin, language and state are all in the name, for example home_first_run_solstice_en, so the
    // cases don't overwrite each other's pictures.
    const std::string name = std::string("home_") + (firstRun ? "first_run" : "saved") + "_" +
                             (skin == BoardSkin::Solstice ? "solstice" : "obsidian") + "_" +
                             (language == UiLanguage::English ? "en" : "ru");
    Draw(name);
    // A failed ASSERT inside Draw returns only from Draw. Without this check the probes could
    // index a pixel buffer that was never filled.
    if (HasFatalFailure()) return;
    const HomeLayoutGeometry& g = layout.Geometry();
    EXPECT_GT(Marked(g.Wordmark), 40) << "the wordmark";
    EXPECT_GT(Marked(g.Primary), 200) << "the primary action and its disc";
    EXPECT_GT(Marked(g.Settings), 10) << "the settings glyph";
    HomeBox modes = g.MenuViewport;
    // This is a copy, so the layout's geometry stays as it was. The height is kept, so the bottom
    // edge moves down by 8 units as well.
    modes.Y += 8;  // below the divider
    if (firstRun) {
        // Only the quick start is drawn there, from 36 units in.
        HomeBox gap{modes.X, modes.Y, 30, modes.Height};
        // The strip is 30 units wide, 15 pixels, and ends before the quick start's left edge. A
        // single differing pixel fails the check.
        EXPECT_EQ(Marked(gap), 0) << "the mode markers are hidden";
        EXPECT_GT(Marked(g.QuickStart), 40);
    } else {
        EXPECT_GT(Marked(HomeBox{modes.X, modes.Y, 24, modes.Height}), 20) << "the mode markers";
        EXPECT_GT(Marked(g.PlayerName), 20) << "the player's name";
    }
}

// Two skins, two languages and both run states give eight cases. The suffix is built from letters
// only, as GoogleTest requires, for example SolsticeEnglishFirstRun.
INSTANTIATE_TEST_SUITE_P(Homes, HomeRenderTest,
                         ::testing::Combine(::testing::Values(BoardSkin::Solstice, BoardSkin::Obsidian),
                                            ::testing::Values(UiLanguage::English, UiLanguage::Russian),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(std::get<0>(info.param) == BoardSkin::Solstice ? "Solstice"
                                                                                               : "Obsidian") +
                                    (std::get<1>(info.param) == UiLanguage::English ? "English" : "Russian") +
                                    (std::get<2>(info.param) ? "FirstRun" : "Saved");
                         });

}  // namespace
}  // namespace velmo
