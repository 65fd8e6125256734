// Reactions on the game screen of an online match against the local backend's house opponent
// (127.0.0.1, ephemeral port): the HUD's entry opens the picker, a tapped phrase is sent and shows
// in the own banner, the house's reaction arrives by the poll in the opponent's banner, the phrase's
// countdown holds its row, and a tap beside the panel closes it. Drawn through SDL's offscreen
// driver; the PNGs of the picker and of the banners stay in the build tree (screens/).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/reaction_routes.h"
#include "backend/test_backend.h"
#include "game/match_social_controller.h"
#include "game/reaction_banner.h"
#include "game/reaction_picker.h"
#include "game/social_preferences.h"
#include "game_screen_fixture.h"
#include "localisation/game_locale.h"
#include "nlohmann/json.hpp"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/text_action.h"

namespace velmo::testing {
namespace {

constexpr int Width = 640;
constexpr int Height = 360;

class ReactionsOnScreen : public GameScreenFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "reactions", .Width = Width, .Height = Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        backend::RegisterMatchRoutes(server, store);
        // The backend's cool-downs run on the app's fake clock, mirrored for the server's thread.
        reactions =
            std::make_unique<backend::ReactionRoutes>(server, store, [this] { return backendMs.load(); });
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                    nlohmann::json(server.SigningKeyPem()).dump() + "}";
        GameScreenFixture::SetUp();
        if (IsSkipped()) return;
        GameLocale::SetLanguage(UiLanguage::English);
        bool done = false, ok = false;
        app->Services().Api()->EnsureGuest([&](bool success, ApiErrorText) {
            done = true;
            ok = success;
        });
        ASSERT_TRUE(RunUntil([&] { return done; }));
        ASSERT_TRUE(ok);
    }
    void TearDown() override {
        if (app) {
            app->Match().Clear();
            host.DestroyComponent(*app);
            app = nullptr;
        }
        server.Stop();
        GameScreenFixture::TearDown();
    }

    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            backendMs = clock.UtcNowUnixMs();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    void BeginAgainstHouse() {
        const std::string own = *app->Services().Api()->Account()->id;
        server.Exclusive([&] {
            house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner);
            matchId = store.Create(own, house, true, backend::MatchStore::DefaultSeatMilliseconds);
        });
        app->Match().Online()->Begin(*app->Services().Api(), matchId);
        app->Match().BindOnline();
        app->Nav().ShowGame();
        ASSERT_TRUE(RunUntil([&] {
            return Game().Reactions().matchSocial->CanSend() &&
                   !Game().Reactions().matchSocial->NeedsBaseline();
        }));
    }

    void Draw(const std::string& name) {
        renderer.Clear(0.1f, 0.3f, 0.2f, 1);  // the board's place
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(
            platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // Distinct colours in a box of pixels (x from the left, y from the top).
    std::size_t Colours(int x0, int y0, int x1, int y1) const {
        std::set<std::uint32_t> colours;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
                colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
            }
        return colours.size();
    }
    std::string Label(const std::string& name) {
        Node* node = Named(name);
        auto* label = node ? node->GetComponent<LocalizedTextLabel>() : nullptr;
        return label ? label->Text() : "<missing " + name + ">";
    }
    ReactionPicker* Picker() {
        Node* root = app->Panel().Open();
        return root ? root->GetComponent<ReactionPicker>() : nullptr;
    }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    std::unique_ptr<backend::ReactionRoutes> reactions;
    std::atomic<std::int64_t> backendMs{0};
    std::string house, matchId;
    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::vector<std::uint8_t> pixels;
};

TEST_F(ReactionsOnScreen, SentFromThePickerShownInBothBannersAndHeldByItsCountdown) {
    BeginAgainstHouse();
    ASSERT_NE(app->Match().Hud(), nullptr);
    ASSERT_NE(app->Match().Hud()->ReactionEntry(), nullptr);
    ASSERT_TRUE(Tap("Match reactions entry"));
    ASSERT_NE(Named("Match reactions"), nullptr);
    ReactionPicker* picker = Picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Interactable("Reaction hello"); }));

    // The rows as the packing says for this panel's viewport.
    Node* viewport = Named("Game panel viewport");
    ASSERT_NE(viewport, nullptr);
    const auto view = viewport->LocalRect();
    const auto arrangement =
        ReactionPicker::Arrange(view.Width, view.Height, app->Panel().PrecisionButtonHeight());
    EXPECT_EQ(picker->Packed(), arrangement.Packed);
    for (std::size_t i = 0; i < ReactionPicker::RowCount; ++i) {
        Node& row = picker->Row(i)->GetNode();
        EXPECT_EQ(row.Name(), "Reaction " + std::string(MatchSocialController::ReactionIds[i]));
        EXPECT_FLOAT_EQ(row.SizeDelta().x, arrangement.Cells[i].Width);
        EXPECT_FLOAT_EQ(row.SizeDelta().y, arrangement.Cells[i].Height);
    }
    EXPECT_EQ(picker->Row(0)->Label()->Text(), "Hello!");
    EXPECT_EQ(Label("Game panel title"), "Reactions");
    // The banners wait beside the panel, out of its way.
    EXPECT_EQ(app->Match().Hud()->ReactionLayer()->Parent(), app->Panel().Open());
    for (int i = 0; i < 10; ++i) Frame();
    Draw("reactions_picker");
    // The panel's half carries rows of text and symbols.
    EXPECT_GT(Colours(Width / 2, 0, Width, Height), 30u);

    // A tapped phrase goes out, the panel closes and the own banner says it.
    ASSERT_TRUE(Tap("Reaction hello"));
    ASSERT_TRUE(RunUntil([&] { return app->Panel().Open() == nullptr; }));
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/matches/" + matchId + "/reactions"), 1u);
    ReactionBanner* own = app->Match().Hud()->OwnReaction();
    ASSERT_TRUE(own->Showing());
    EXPECT_EQ(own->Phrase()->Text(), "Hello!");
    EXPECT_EQ(own->Speaker()->Text(), "You");
    EXPECT_EQ(app->Match().Hud()->ReactionLayer()->Parent(), app->Match().Hud()->Controls());
    // Moved back under the HUD, the bubble goes on sliding in.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FLOAT_EQ(own->Opacity(), 1);

    // The house answers; the next poll brings it to the opponent's banner.
    server.Exclusive([&] { reactions->Add(matchId, house, "good_luck"); });
    ReactionBanner* opponent = app->Match().Hud()->OpponentReaction();
    ASSERT_TRUE(RunUntil([&] { return opponent->Showing() && opponent->Opacity() == 1; }));
    EXPECT_EQ(opponent->Phrase()->Text(), "Good luck!");
    EXPECT_EQ(opponent->Speaker()->Text(), "House");
    Draw("reaction_banners");
    // Both bubbles stand out from the bare board at the top and the bottom centre.
    EXPECT_GT(Colours(Width / 2 - 60, 0, Width / 2 + 60, 40), 10u);
    EXPECT_GT(Colours(Width / 2 - 60, Height - 40, Width / 2 + 60, Height), 10u);

    // Opened again: "hello" shows its countdown and cannot be tapped; other phrases can once the
    // general wait is over.
    ASSERT_TRUE(Tap("Match reactions entry"));
    ASSERT_TRUE(RunUntil([&] { return Interactable("Reaction thanks"); }));
    picker = Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(Interactable("Reaction hello"));
    const int repeat = Game().Reactions().matchSocial->RepeatWait("hello");
    ASSERT_GT(repeat, 0);
    ASSERT_TRUE(RunUntil([&] { return !picker->Countdown(0)->Text().empty(); }));
    EXPECT_EQ(picker->Countdown(0)->Text().back(), 's');
    EXPECT_TRUE(picker->Countdown(1)->Text().empty());

    // A second phrase, and the panel opened again at once: the general wait holds every row and
    // says so on the status line, which clears when it ends.
    ASSERT_TRUE(Tap("Reaction thanks"));
    ASSERT_TRUE(RunUntil([&] { return app->Panel().Open() == nullptr; }));
    ASSERT_TRUE(Tap("Match reactions entry"));
    ASSERT_TRUE(RunUntil([&] { return Label("Game panel subtitle").rfind("Next reaction in ", 0) == 0; }));
    for (const char* row : {"Reaction hello", "Reaction good_luck", "Reaction nice_move", "Reaction thanks"})
        EXPECT_FALSE(Interactable(row)) << row;
    ASSERT_TRUE(RunUntil([&] { return Interactable("Reaction nice_move"); }));
    EXPECT_EQ(Label("Game panel subtitle"), "");
    EXPECT_FALSE(Interactable("Reaction thanks"));

    // A tap on the dimmed backdrop beside the panel closes it.
    ASSERT_TRUE(TapAt(20, Height / 2.0f));
    EXPECT_EQ(app->Panel().Open(), nullptr);
}

TEST_F(ReactionsOnScreen, TheSenderSeesItsOwnBannerThroughItsHoldEvenWithSlowFrames) {
    BeginAgainstHouse();
    ASSERT_TRUE(Tap("Match reactions entry"));
    ASSERT_TRUE(RunUntil([&] { return Interactable("Reaction nice_move"); }));
    ASSERT_TRUE(Tap("Reaction nice_move"));
    ASSERT_TRUE(RunUntil([&] { return app->Panel().Open() == nullptr; }));
    ReactionBanner* own = app->Match().Hud()->OwnReaction();
    // Frames a quarter of a second apart, as on a slow machine, while the send's reply and the
    // poll's echo of the same reaction come back.
    double since = 0;
    while (since < 4.75) {
        clock.Advance(0.25);
        since += 0.25 + 1.0 / 60;
        RunUntil([] { return true; });
        Frame();
        backendMs = clock.UtcNowUnixMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (since < 0.5) continue;
        ASSERT_TRUE(own->Showing()) << "gone " << since << " s after sending";
        EXPECT_FLOAT_EQ(own->Opacity(), 1) << since << " s after sending";
        EXPECT_EQ(own->Phrase()->Text(), L::T("social.reaction.nice_move").Resolve());
    }
    Draw("reaction_own_banner_held");
    EXPECT_GT(Colours(Width / 2 - 60, Height - 40, Width / 2 + 60, Height), 10u)
        << "the own bubble is not drawn";
    // And it goes once its hold is over.
    ASSERT_TRUE(RunUntil([&] {
        clock.Advance(0.1);
        return !own->Showing();
    }));
}

TEST_F(ReactionsOnScreen, SwitchedOffTheEntryAndTheBannersGo) {
    BeginAgainstHouse();
    server.Exclusive([&] { reactions->Add(matchId, house, "hello"); });
    ReactionBanner* opponent = app->Match().Hud()->OpponentReaction();
    ASSERT_TRUE(RunUntil([&] { return opponent->Showing(); }));
    SocialPreferences::SetReactionsEnabled(false);
    Frame();
    EXPECT_FALSE(opponent->Showing());
    EXPECT_EQ(Named("Match reactions entry"), nullptr);
    SocialPreferences::SetReactionsEnabled(true);
    Frame();
    EXPECT_NE(Named("Match reactions entry"), nullptr);
    EXPECT_FALSE(opponent->Showing());
}

TEST_F(ReactionsOnScreen, APanelOpenWhileTheMatchIsUnreachableSaysSoAndHoldsEveryRow) {
    BeginAgainstHouse();
    ASSERT_TRUE(Tap("Match reactions entry"));
    ASSERT_TRUE(RunUntil([&] { return Interactable("Reaction hello"); }));
    backend::ScriptedReply lost;
    lost.dropConnection = true;
    lost.times = -1;
    server.Script("GET", "/api/v1/matches/" + matchId + "/snapshot", lost);
    ASSERT_TRUE(RunUntil([&] { return app->Match().Online()->NeedsAttention(); }));
    ASSERT_TRUE(RunUntil([&] { return Label("Game panel subtitle") == "Reactions are unavailable now"; }));
    for (const std::string_view id : MatchSocialController::ReactionIds)
        EXPECT_FALSE(Interactable("Reaction " + std::string(id))) << id;
    bool answered = false;
    UiText refusal;
    Game().Reactions().matchSocial->Send("hello", [&](UiText text) {
        answered = true;
        refusal = std::move(text);
    });
    EXPECT_TRUE(answered);
    EXPECT_EQ(refusal.Key(), "social.reactions_unavailable");

    server.ClearScripts();
    ASSERT_TRUE(RunUntil([&] { return Interactable("Reaction hello"); }));
    EXPECT_EQ(Label("Game panel subtitle"), "");
}

}  // namespace
}  // namespace velmo::testing
