// The result card of a won game against the computer drawn through SDL's offscreen driver, in English
// and in Russian, with the victory fragments falling behind it. The PNGs stay in the build tree
// (screens/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "ui/localized_text_label.h"
#include "result_card_fixture.h"

namespace velmo::testing {
namespace {

constexpr int Width = 640;
constexpr int Height = 360;

class ResultCardRender : public ResultCardGame {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "result", .Width = Width, .Height = Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        ResultCardGame::SetUp();
    }
    void TearDown() override {
        GameLocale::SetLanguage(UiLanguage::English);
        ResultCardGame::TearDown();
    }
    void Draw(const std::string& name) {
        renderer.Clear(0.1f, 0.3f, 0.2f, 1);  // the board's place: the card draws over it
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    std::size_t Colours(int x0, int x1) const {
        std::set<std::uint32_t> colours;
        for (int y = 0; y < Height; y += 2)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
                colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
            }
        return colours.size();
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::vector<std::uint8_t> pixels;
};

TEST_F(ResultCardRender, AWonGameInBothLanguages) {
    GamePreferences::SetPrecisionInput(true);
    Resume(true, 4, 425);
    FinishWithTaps();
    ASSERT_NE(Named("Match result"), nullptr);
    for (int i = 0; i < 20; ++i) Step(1.0 / 60);  // into the fall, the card fully in
    GameLocale::SetLanguage(UiLanguage::English);
    Frame();
    Draw("result_card_en");
    const std::string english = TextOf("Result title");
    EXPECT_EQ(english, "Victory");
    // The card on the right carries texts and actions: far more colours than the bare green.
    EXPECT_GT(Colours(Width / 2, Width), 40u);

    GameLocale::SetLanguage(UiLanguage::Russian);
    Frame();
    Draw("result_card_ru");
    EXPECT_EQ(TextOf("Result title"), L::T("result.victory").Resolve(UiLanguage::Russian));
    EXPECT_EQ(TextOf("Result remaining label"), L::T("result.opponent_pips").Resolve(UiLanguage::Russian));
    EXPECT_GT(Colours(Width / 2, Width), 40u);

    // The primary capsule reads "New ranked game" after a ranked game: the longest text the card
    // puts there keeps inside the capsule, whole words only, in both languages.
    for (UiLanguage language : {UiLanguage::Russian, UiLanguage::English}) {
        GameLocale::SetLanguage(language);
        Node* play = Named("Play again");
        ASSERT_NE(play, nullptr);
        std::vector<LocalizedTextLabel*> labels;
        play->GetComponentsInChildren(labels, false);
        ASSERT_EQ(labels.size(), 1u);
        L::Set(*labels[0], L::T("section.ranked_action"));
        Frame();
        canvas.ForceLayout();
        const auto box = labels[0]->GetNode().LocalRect();
        const auto& laid = labels[0]->Layout();
        EXPECT_LE(laid.Width, box.Width + 0.5f);
        EXPECT_LE(laid.Height, box.Height + 0.5f);
        EXPECT_FALSE(platform::BreaksInsideWord(labels[0]->Shaped(), laid));
        Draw(std::string("result_card_ranked_action_") + (language == UiLanguage::English ? "en" : "ru"));
    }
}

}  // namespace
}  // namespace velmo::testing
