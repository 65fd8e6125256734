// The save notice on the game screen of an offline game, drawn through SDL's offscreen driver: a
// folder where the save belongs makes every save fail, the notice says so once in the player's
// language, and once the folder is gone the next move is saved and the notice says that too. The
// PNGs stay in the build tree (screens/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "game/save_notice_banner.h"
#include "game_screen_fixture.h"
#include "localisation/game_locale.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "rules/rules_engine.h"
#include "sessions/training_save.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {
namespace {

constexpr int Width = 640;
constexpr int Height = 360;

class SaveNoticeRender : public GameScreenFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "save notice", .Width = Width, .Height = Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        // A folder stands where the save file belongs.
        std::filesystem::create_directories(data.Path() / TrainingSaveFile::FileName / "inside");
        GameScreenFixture::SetUp();
    }
    void TearDown() override {
        GameLocale::SetLanguage(UiLanguage::English);
        GameScreenFixture::TearDown();
    }

    // Lets the writer finish and the session take the outcome on the next frame.
    void SaveSettles() {
        app->Match().Training()->FlushSave();
        Frame();
    }
    void Draw(const std::string& name) {
        Frame();
        renderer.Clear(0.1f, 0.3f, 0.2f, 1);
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // Distinct colours in the top band where the notice sits, away from the HUD column.
    std::size_t TopColours() const {
        std::set<std::uint32_t> colours;
        for (int y = 0; y < 50; ++y)
            for (int x = Width / 4; x < Width / 2; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4;
                colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
            }
        return colours.size();
    }
    std::string Title() { return app->Match().Hud()->SaveNotice()->TitleLabel()->Text(); }
    std::string Detail() { return app->Match().Hud()->SaveNotice()->DetailLabel()->Text(); }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::vector<std::uint8_t> pixels;
};

TEST_F(SaveNoticeRender, TheFailureIsToldOnceAndTheRecoveryAfterIt) {
    StartLocal(BotDifficulty::Intermediate, true);
    SaveNoticeBanner* banner = app->Match().Hud()->SaveNotice();
    ASSERT_NE(banner, nullptr);
    SaveSettles();
    ASSERT_TRUE(banner->Showing());
    for (int i = 0; i < 20; ++i) Step(0.02);
    EXPECT_FLOAT_EQ(banner->Opacity(), 1);
    EXPECT_EQ(Title(), "This game isn’t being saved");
    EXPECT_EQ(Detail(), "Another file or folder is where the save belongs. We’ll try again with the next move.");
    Draw("save_notice_failed_en");
    const std::size_t shown = TopColours();

    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(Title(), "Партия не сохраняется");
    Draw("save_notice_failed_ru");

    // It holds for a while and goes; further failures say nothing more.
    for (int i = 0; i < 60 && banner->Showing(); ++i) Step(0.25);
    EXPECT_FALSE(banner->Showing());
    Draw("save_notice_gone");
    EXPECT_GT(shown, TopColours()) << "the notice drew over the top of the screen";
    GameLocale::SetLanguage(UiLanguage::English);
    Settle();
    const auto turns =
        RulesEngine::GetLegalTurns(app->Match().Training()->State(), app->Match().Training()->Dice());
    ASSERT_FALSE(turns->empty());
    const CheckerMove step = (*turns)[0].Steps().front();
    ASSERT_TRUE(app->Match().Training()->MoveFromTo(step.From(), step.To()));
    SaveSettles();
    EXPECT_FALSE(banner->Showing());

    // The place is free again: the next change is saved and the player hears so.
    std::filesystem::remove_all(data.Path() / TrainingSaveFile::FileName);
    app->Match().Training()->Undo();
    SaveSettles();
    ASSERT_TRUE(banner->Showing());
    for (int i = 0; i < 20; ++i) Step(0.02);
    EXPECT_EQ(Title(), "This game is being saved again");
    EXPECT_TRUE(std::filesystem::is_regular_file(data.Path() / TrainingSaveFile::FileName));
    Draw("save_notice_restored_en");
}

}  // namespace
}  // namespace velmo::testing
