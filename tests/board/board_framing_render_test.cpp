// The framed board drawn through SDL's offscreen driver with its overlay on top: the side-panel game
// view with stack counts, destination ghosts, the confirm capsule and a caption; the art view; the
// home showcase with its backdrop; each in two skins. PNGs go to the build tree.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/board_home_backdrop.h"
#include "board/board_overlay.h"
#include "board/board_view.h"
#include "board_view_fixture.h"
#include "common/preference_store.h"
#include "localisation/ui_text.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/scene.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/canvas.h"
#include "platform/window/desktop_window.h"
#include "rules/cosmetic_look.h"
#include "support/interface_fonts.h"
#include "ui/board_caption.h"
#include "ui/game_preferences.h"
#include "ui/theme_catalog.h"
#include "ui/ui_motion.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using namespace platform::gfx;

constexpr int Width = 480;
constexpr int Height = 270;

struct Pixel {
    int r, g, b;
    int Distance(const Pixel& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

class BoardFramingRender : public ::testing::TestWithParam<BoardSkin> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
                     {.Title = "framing", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = BoardTestShaders();
        AddHomeBackdropShader(*shaders);
        renderer = new SceneRenderer();
        ASSERT_TRUE(renderer->Initialize(*shaders, error)) << error;
        ui = new platform::UiRenderer();
        ASSERT_TRUE(ui->Initialize(error)) << error;
    }
    static void TearDownTestSuite() {
        delete ui;
        ui = nullptr;
        delete renderer;
        renderer = nullptr;
        delete window;
        window = nullptr;
        shaders.reset();
    }

    void SetUp() override {
        ASSERT_NE(renderer, nullptr);
        GamePreferences::UseStore(&preferences);
        preferences.SetInt(UiMotion::ReduceMotionKey, 1);  // framings without glides
        UiTheme::Set(GetParam());
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        scene = std::make_unique<Scene>(shaders);
        canvas = std::make_unique<platform::ui2d::Canvas>(velmo::testing::InterfaceFonts());
        canvas->SetScreenSize(Width, Height);
        canvas->SetClock(&clock);
        host = std::make_unique<platform::ComponentHost>(clock);
        view = host
                   ->AddComponent(std::make_unique<BoardView>(BoardViewPlatform{
                       .Scene = scene.get(), .Device = &device, .Canvas = canvas.get(), .Clock = &clock}))
                   .Get();
        view->Initialize();
        view->ViewCamera()->SetPixelSize(Width, Height);
        view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(GetParam())));
    }
    void TearDown() override {
        host.reset();
        canvas.reset();
        scene.reset();
        GamePreferences::UseStore(nullptr);
        UiTheme::Set(BoardSkin::Solstice);
    }

    std::string Name(const std::string& what) const {
        return what + (GetParam() == BoardSkin::Prism ? "_prism" : "_solstice");
    }
    void Frame() {
        host->Step();
        canvas->Update(0.05f);
    }
    void Draw(const std::string& name, bool withOverlay = true) {
        for (int i = 0; i < 3; ++i) Frame();  // the caption's 0.1 s fade-in under reduced motion
        renderer->Render(*scene, *view->ViewCamera(), Width, Height);
        if (withOverlay) ui->Render(canvas->BuildDrawList(), canvas->Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(
            platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // A pixel at screen coordinates from the bottom left.
    Pixel At(float x, float y) const {
        const int xx = std::clamp(static_cast<int>(x), 0, Width - 1);
        const int yy = std::clamp(Height - 1 - static_cast<int>(y), 0, Height - 1);
        const std::size_t i = (static_cast<std::size_t>(yy) * Width + static_cast<std::size_t>(xx)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static Pixel Flat(const UiColor& c) {
        const auto b = platform::ui2d::ToRgba8(c);
        return {b.R, b.G, b.B};
    }

    static inline platform::DesktopWindow* window = nullptr;
    static inline std::shared_ptr<ShaderLibrary> shaders;
    static inline SceneRenderer* renderer = nullptr;
    static inline platform::UiRenderer* ui = nullptr;
    MemoryPreferenceStore preferences;
    platform::FakeDevice device;
    platform::FakeClock clock{0.05};
    std::unique_ptr<Scene> scene;
    std::unique_ptr<platform::ui2d::Canvas> canvas;
    std::unique_ptr<platform::ComponentHost> host;
    BoardView* view = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_P(BoardFramingRender, GameViewWithCountsGhostsConfirmCapsuleAndCaption) {
    view->SetGameView(true, true, 72, 32);
    view->AttachOverlay(canvas->Root(), false);
    BoardSnapshot s = *view->CurrentSnapshot();
    s.FirstDie = 3;
    s.SecondDie = 5;
    s.CurrentPlayerIndex = 0;
    s.InputEnabled = true;
    s.SelectedPoint = 0;
    s.MoveTargets = {{3, {3}}, {8, {3, 5}}};
    s.DieStates = {BoardDieState::Fresh, BoardDieState::Fresh};
    s.CanConfirm = true;
    s.Presentation = nullptr;
    view->SetSnapshot(std::make_shared<const BoardSnapshot>(s));
    Frame();
    view->ShowBoardCaption(UiText::Raw("Olga played 5-3"), 5);
    Draw(Name("framing_game"));

    // The side-panel framing at 480 x 270: k = 270 / 720 and the board left of the 90-pixel panel.
    const PixelRect board = view->BoardScreenRect();
    EXPECT_NEAR(board.Width, 984 * 0.375f, 0.01f);
    EXPECT_LE(board.X + board.Width, Width - Height / 3.0f + 0.01f);

    BoardOverlay& overlay = *view->Overlay();
    ASSERT_TRUE(overlay.ConfirmCapsule()->ActiveSelf());
    ASSERT_TRUE(overlay.Ghost(8)->ActiveSelf());
    ASSERT_TRUE(overlay.Count(0).GetNode().ActiveSelf());
    // The confirm capsule's outline is drawn in the move-mark colour around the dice.
    const auto capsule = overlay.ConfirmCapsule()->ScreenRect();
    PixelRect dice;
    ASSERT_TRUE(view->TryGetDiceScreenBounds(dice));
    EXPECT_LT(capsule.X, dice.X);
    EXPECT_GT(capsule.X + capsule.Width, dice.X + dice.Width);
    const Pixel mark = Flat(UiTheme::Palette().MoveMark());
    const float midY = capsule.Y + capsule.Height / 2;
    int nearMark = 0;
    for (float x = capsule.X - 1; x < capsule.X + 4; x += 1)
        nearMark += At(x, midY).Distance(mark) < 60 ? 1 : 0;
    EXPECT_GT(nearMark, 0) << "no capsule outline at its left edge";
    // The caption box covers the board with its own colour.
    const auto box = overlay.Caption()->GetNode().ScreenRect();
    // Left of the text, inside the capsule's round end.
    EXPECT_LT(At(box.X + 2.5f, box.Y + box.Height / 2).Distance(mark), 60);
}

TEST_P(BoardFramingRender, ArtViewAndHomeShowcase) {
    view->SetArtView(true);
    Draw(Name("framing_art"), false);
    PixelRect body;
    ASSERT_TRUE(view->TryGetBoardScreenBounds(body));
    // The board fits the art rectangle (4 % and 5 % margins) within the 6 % field-of-view margin.
    EXPECT_GT(body.X, 0);
    EXPECT_LT(body.X + body.Width, Width);
    EXPECT_GT(body.Y, 0);
    EXPECT_LT(body.Y + body.Height, Height);

    view->SetArtView(false);
    const PixelRect home{220, 20, 240, 230};
    view->SetHomeShowcaseView(home, false);
    view->AttachOverlay(canvas->Root(), true);
    Draw(Name("framing_home"));
    // The wall stands left of its slanted line, the ground right of it.
    const UiPalette& palette = ThemeCatalog::GetUi(GetParam());
    const Pixel wall = At(10, Height / 2.0f);
    const Pixel ground = At(view->HomeWallScreenX(5) + 6, 5);
    EXPECT_LT(wall.Distance(Flat(palette.Wall())), wall.Distance(Flat(palette.Table())) + 1);
    EXPECT_GT(wall.Distance(ground), 20);
    // The body is centred in the home rectangle.
    const PixelRect framed = view->BoardScreenRect();
    EXPECT_NEAR(framed.X + framed.Width / 2, 340, 1.5f);
    EXPECT_NEAR(framed.Y + framed.Height / 2, 135, 1.5f);
}

TEST_P(BoardFramingRender, HomeSunHoldsThePlayerStatus) {
    // The board kept to the bottom left, clear of the sun in the top right corner.
    view->SetHomeShowcaseView(PixelRect{0, 0, 160, 120}, false);
    Draw(Name("framing_home_sun"), false);
    const float k = Height / 720.0f;
    const float D = Width / k;
    // Home sets the account text from 16 units inside the sun's left edge, the status down to 139
    // units from the top: a circle of radius 300 about (D - 160, 70). Its pixels there must be the
    // sun's, not the stage's (whose colour the dark looks share with the text).
    const Pixel sun = At((D - 100) * k, Height - 60 * k);
    const Pixel stage = At((D - 640) * k, Height - 60 * k);
    ASSERT_GT(sun.Distance(stage), 20);
    for (const float y : {67.0f, 100.0f, 139.0f}) {
        const float edge = D - 160 - std::sqrt(300.0f * 300.0f - (y - 70) * (y - 70));
        const Pixel inside = At((edge + 20) * k, Height - y * k);
        EXPECT_LT(inside.Distance(sun), inside.Distance(stage)) << "design height " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, BoardFramingRender, ::testing::Values(BoardSkin::Prism, BoardSkin::Solstice),
                         [](const auto& info) {
                             return info.param == BoardSkin::Prism ? "Prism" : "Solstice";
                         });

}  // namespace
}  // namespace velmo
