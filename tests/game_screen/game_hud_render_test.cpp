// The HUD of a game against the computer drawn through SDL's offscreen driver: in English, in
// Russian, and with the panel on the left. The PNGs stay in the build tree (screens/).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "app/velmo_screens.h"
#include "game_screen_fixture.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "sessions/match_view_data.h"
#include "shell/look_keeper.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"

namespace velmo::testing {
namespace {

constexpr int Width = 640;
constexpr int Height = 360;

class GameHudRender : public GameScreenFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create({.Title = "hud", .Width = Width, .Height = Height, .Hidden = true},
                                                 error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        GameScreenFixture::SetUp();
    }
    void TearDown() override {
        GameLocale::SetLanguage(UiLanguage::English);
        GameScreenFixture::TearDown();
    }

    void Draw(const std::string& name) {
        for (int i = 0; i < 20; ++i) Frame();
        renderer.Clear(0.1f, 0.3f, 0.2f, 1);  // the board's place: the HUD draws over it
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // Distinct colours in a band of columns (pixels from the left), rows read from the top.
    std::size_t Colours(int x0, int x1) const {
        std::set<std::uint32_t> colours;
        for (int y = 0; y < Height; y += 2)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
                colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
            }
        return colours.size();
    }
    std::string Turn() { return app->Match().Hud()->TurnLine()->Text(); }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::vector<std::uint8_t> pixels;
};

TEST_F(GameHudRender, BothLanguagesAndThePanelOnTheLeft) {
    StartLocal(BotDifficulty::Intermediate, false);
    Settle();
    GameLocale::SetLanguage(UiLanguage::English);
    Draw("game_hud_en");
    const std::string english = Turn();
    const std::size_t right = Colours(Width - 100, Width), middle = Colours(Width / 2 - 50, Width / 2 + 50);
    EXPECT_GT(right, middle);  // the column carries text, swatches and the puck

    GameLocale::SetLanguage(UiLanguage::Russian);
    Draw("game_hud_ru");
    EXPECT_NE(Turn(), english);
    const int ownPips = MatchViewData::PipCount(app->Match().ActiveMatch()->Snapshot().get(), 0);
    EXPECT_EQ(app->Match().Hud()->OwnPipWord()->Text(),
              L::T(GameHud::PipWordKey(ownPips)).Resolve(UiLanguage::Russian));
    EXPECT_EQ(app->Match().Hud()->OwnPips()->Text(),
              "<mspace=0.72em>" + std::to_string(ownPips) + "</mspace>");

    GameLocale::SetLanguage(UiLanguage::English);
    GamePreferences::SetPanelLeft(true);
    Draw("game_hud_left");
    EXPECT_GT(Colours(0, 100), Colours(Width - 100, Width));
}

TEST_F(GameHudRender, BothSwatchesStandOutFromThePanelInEveryLook) {
    StartLocal(BotDifficulty::Intermediate, false);
    Settle();
    for (BoardSkin skin : {BoardSkin::Solstice, BoardSkin::Obsidian, BoardSkin::Prism, BoardSkin::HighContrast}) {
        SCOPED_TRACE(static_cast<int>(skin));
        app->Looks().PresentSkin(skin);
        Settle();
        Draw(std::string("game_hud_swatches_") + std::to_string(static_cast<int>(skin)));
        canvas.ForceLayout();
        for (Disc* swatch : {app->Match().Hud()->OwnSwatch(), app->Match().Hud()->OpponentSwatch()}) {
            ASSERT_NE(swatch, nullptr);
            // The disc's centre against the panel a little left of its rim (rows from the top).
            const auto rect = swatch->GetNode().ScreenRect();
            const auto pixel = [&](float x, float y) {
                const int px = static_cast<int>(x), py = Height - 1 - static_cast<int>(y);
                const std::size_t i = (static_cast<std::size_t>(py) * Width + static_cast<std::size_t>(px)) * 4;
                return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
            };
            const float cy = rect.Y + rect.Height / 2;
            const auto centre = pixel(rect.X + rect.Width / 2, cy);
            const auto panel = pixel(rect.X - rect.Width / 2, cy);
            const int apart = std::abs(centre[0] - panel[0]) + std::abs(centre[1] - panel[1]) +
                              std::abs(centre[2] - panel[2]);
            EXPECT_GT(apart, 90) << swatch->GetNode().Name() << ": the swatch fills with the panel's colour";
        }
    }
}

// The turn line stays in its column, inside the HUD's outer edge, whatever it says: the two-player
// lines are the longest in English, the computer game's in Russian.
TEST_F(GameHudRender, TheTurnLineStaysInItsColumn) {
    for (const bool hotseat : {true, false}) {
        StartLocal(BotDifficulty::Intermediate, hotseat);
        Settle();
        for (const UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
            GameLocale::SetLanguage(language);
            Frame();
            LocalizedTextLabel* line = app->Match().Hud()->TurnLine();
            ASSERT_NE(line, nullptr);
            SCOPED_TRACE(line->Text());
            Draw(std::string("game_hud_turn_") + (hotseat ? "shared_" : "computer_") +
                 (language == UiLanguage::English ? "en" : "ru"));
            // In the HUD's design units, from its left edge.
            const Node& node = line->GetNode();
            const float left = node.AnchoredPosition().x - node.SizeDelta().x * node.Pivot().x;
            const float end = left + line->PreferredWidth();
            EXPECT_LE(end, left + GameHud::ColumnWidth + 0.01f);
            EXPECT_LE(end, GameHud::DesignWidth - 12 + 0.01f);
        }
    }
}

}  // namespace
}  // namespace velmo::testing
