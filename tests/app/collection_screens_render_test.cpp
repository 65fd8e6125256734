// The collection screen on each slot, the full-screen board preview and the profile wearing an avatar
// and a season badge, on the app object against the test backend over loopback, drawn through SDL's
// offscreen driver (the board's 3D scene under the 2D layer) in both languages; the PNGs stay in the
// build tree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/season_routes.h"
#include "backend/test_backend.h"
#include "board/board_view.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/gfx/camera.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/scroll_view.h"
#include "platform/window/desktop_window.h"
#include "screens/settings/collection_probe.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/collection_section_view.h"
#include "services/season_records.h"
#include "services/velmo_api_client.h"
#include "shell/app_fixture.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/text_action.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

// One size serves the device, the window, the camera and the read-back. They have to agree,
// because the pixel index is computed from Width.
constexpr int Width = 640;
constexpr int Height = 360;

// Draws real pictures of the app, once for each language. The pictures need a window and two
// renderers besides the backend, and most checks in the test read the screen's state, while the
// brightness comparison reads the pixels.
class CollectionScreensRender : public AppFixture,
                                public ::testing::WithParamInterface<UiLanguage>,
                                protected CollectionProbe {
protected:
    velmo::CollectionScreen& Collection() const override { return VelmoScreens::Of(*app).Collection(); }
    VelmoApiClient* Client() override { return app->Services().Api().Get(); }
    void Frame() override { AppFixture::Frame(); }
    void SetUp() override {
        // SDL picks its video driver when video starts, so the variable has to be set before the
        // window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        device.Width = Width;
        device.Height = Height;
        // The safe area equals the full window, so no inset moves the layout.
        device.Safe = {0, 0, Width, Height};
        backend::RegisterSeasonRoutes(server, book);
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})";
        AppFixture::SetUp();
        if (IsSkipped()) return;
        // Set before Create, so the screens are built in the tested language from the start.
        GameLocale::SetLanguage(GetParam());
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "collection", .Width = Width, .Height = Height, .Hidden = true}, error);
        // A failed ASSERT ends SetUp here. GoogleTest then skips the test body but still runs
        // TearDown, which therefore has to cope with an app that was never created.
        ASSERT_NE(window, nullptr) << error;
        // Both renderers need the graphics context that comes with the window, so they are
        // initialised after it.
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        ASSERT_TRUE(board.Initialize(scene.Shaders(), error)) << error;
        Create();
        Frame();
        Frame();
    }
    void TearDown() override {
        AppFixture::TearDown();
        server.Stop();
        // The language is shared by the whole process. Without this reset, tests that run after
        // the Russian instance would see Russian texts.
        GameLocale::SetLanguage(UiLanguage::English);
    }

    // Draws the board and the interface layer and keeps the picture.
    void Draw(const std::string& name) {
        // Twenty frames let entrances and look changes settle, so the picture is not taken halfway
        // through a transition.
        for (int i = 0; i < 20; ++i) Frame();
        // Magenta makes an area that nothing has drawn on stand out in the saved picture.
        renderer.Clear(1, 0, 1, 1);
        // Without a board view or its camera, only the interface is drawn. When there is one, it
        // goes first because the interface lies on top of it.
        if (auto* view = app->Services().Board().Get(); view && view->ViewCamera()) {
            view->ViewCamera()->SetPixelSize(Width, Height);
            board.Render(scene, *view->ViewCamera(), Width, Height);
        }
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        // The pixels stay in the member after the file is written, so MiddleBrightness measures
        // the picture drawn last.
        pixels = platform::ReadFramebuffer(Width, Height);
        const std::string language = GetParam() == UiLanguage::English ? "en" : "ru";
        // The language suffix keeps the two instances from overwriting each other's files, for
        // example collection_boards_en.png and collection_boards_ru.png.
        ASSERT_TRUE(platform::WritePng(
            std::string(VELMO_TEST_OUTPUT_ROOT) + "/collection_" + name + "_" + language + ".png", Width,
            Height, pixels));
    }
    // Mean brightness (0..255) of the picture's middle third.
    double MiddleBrightness() const {
        // At 640 by 360 this covers rows 120 to 239 and columns 213 to 425, which is 25560 pixels.
        // Each counts as the plain mean of red, green and blue, so 30, 60, 90 gives 60; alpha is
        // left out.
        double sum = 0;
        int n = 0;
        for (int y = Height / 3; y < 2 * Height / 3; ++y)
            for (int x = Width / 3; x < 2 * Width / 3; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4;
                sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
                ++n;
            }
        return sum / n;
    }

    backend::TestBackend server;
    backend::SeasonBook book;
    // Members are destroyed in reverse order, so the window, declared before both renderers,
    // outlives them.
    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    platform::gfx::SceneRenderer board;
    std::vector<std::uint8_t> pixels;
};

TEST_P(CollectionScreensRender, EverySlotAndTheBoardPreview) {
    bool signedIn = false;
    // The callback sets signedIn whatever result it is given, so the wait also asks for an account
    // id. That id is needed at once as the key of the award.
    auto call = app->Services().Api()->EnsureGuest([&signedIn](bool, ApiErrorText) { signedIn = true; });
    ASSERT_TRUE(RunUntil([&] { return signedIn && !AccountId().empty(); }));
    // The server is already running and its routes use the book, so the award is added inside
    // Exclusive. It has to be there before the badge slot is opened.
    server.Exclusive([&] {
        SeasonAwardReply award;
        award.seasonId = 4;
        award.cosmeticId = std::string("season-4-gold");
        award.league = std::string("gold");
        award.status = std::string("granted");
        award.grantedAt = std::string("2026-11-02T10:00:00Z");
        award.artEdition = std::string("solar");
        book.awards[AccountId()] = {award};
    });

    Collection().ShowCollectionScreen(false, false);
    Collection().ChooseCosmetic("high-contrast");
    ASSERT_NE(Collection().collectionView.Get(), nullptr);
    EXPECT_TRUE(Collection().collectionView->boardPreview->GetNode().ActiveSelf());
    EXPECT_NEAR(Collection().collectionView->previewAspect, 1.6f,
                0.01f);  // the "contrast" picture is 320 by 200
    Draw("boards");

    // On the board in use, its state and every action the pane offers show without scrolling.
    Collection().ChooseCosmetic("solstice");
    // The choice has just changed the pane's content, so the rectangles compared below need a
    // fresh layout.
    canvas.ForceLayout();
    {
        CollectionSectionView& view = *Collection().collectionView.Get();
        // Climbs from the status line through the scrolled content to the viewport that clips it.
        platform::ui2d::Node* viewport = view.statusLine->GetNode().Parent()->Parent();
        ASSERT_NE(viewport, nullptr);
        const auto shown = viewport->ScreenRect();
        // Tests all four sides with half a pixel of tolerance, so fractional layout positions do
        // not fail the check.
        const auto inside = [](const platform::ui2d::Rect& outer, const platform::ui2d::Rect& inner) {
            return inner.XMin() >= outer.XMin() - 0.5f && inner.XMax() <= outer.XMax() + 0.5f &&
                   inner.YMin() >= outer.YMin() - 0.5f && inner.YMax() <= outer.YMax() + 0.5f;
        };
        EXPECT_EQ(view.statusLine->Text(), L::T("cosmetics.applied").Resolve());
        // These three belong to the scrolling pane and must fit its viewport. The apply and
        // examine buttons are measured against the whole window instead.
        for (platform::ui2d::Node* node :
             {&view.title->GetNode(), &view.statusLine->GetNode(), &view.collectionButton->Rect()}) {
            EXPECT_TRUE(node->ActiveInHierarchy()) << node->Name();
            EXPECT_TRUE(inside(shown, node->ScreenRect())) << node->Name();
        }
        const platform::ui2d::Rect screen{0, 0, float(Width), float(Height)};
        for (platform::ui2d::Node* node : {&view.applyButton->Rect(), &view.inspectButton->Rect()})
            EXPECT_TRUE(inside(screen, node->ScreenRect())) << node->Name();
        // The status line says more than the disabled button alone.
        EXPECT_FALSE(view.applyButton->Interactable());
    }
    Draw("boards_in_use");
    Collection().ChangeCollectionSlot(CosmeticSlot::Checkers, false);
    Draw("checkers");
    Collection().ChangeCollectionSlot(CosmeticSlot::Dice, false);
    Collection().ChooseCosmetic("dice-obsidian");
    Draw("dice");
    Collection().ChangeCollectionSlot(CosmeticSlot::Avatar, false);
    Collection().ChooseCosmetic("avatar-orbit");
    // Applied, not just previewed, because the profile at the end must still wear this avatar
    // after the collection is left. The same goes for the badge below.
    Collection().ApplySelectedCosmetic();
    EXPECT_TRUE(Collection().collectionView->artwork->GetNode().ActiveSelf());
    Draw("avatars");
    Collection().ChangeCollectionSlot(CosmeticSlot::Badge, false);
    // The badge granted above comes from the server, so the list is complete only after a reply.
    // Choosing earlier could miss the season badge.
    ASSERT_TRUE(RunUntil([&] { return Collection().collectionChoices.size() == 2; }));
    Collection().ChooseCosmetic("season-4-gold");
    Collection().ApplySelectedCosmetic();
    Draw("badges");

    // The full-screen preview shows the previewed board: obsidian is darker than solstice.
    Collection().ChangeCollectionSlot(CosmeticSlot::Board, false);
    Collection().ChooseCosmetic("solstice");
    Collection().PreviewSelectedCosmetic();
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::BoardPreview);
    Draw("board_preview_solstice");
    // Kept now because the next Draw replaces the pixels it is computed from.
    const double light = MiddleBrightness();
    // Passing on the current return-to-game state reopens the collection without changing where it
    // leads back to.
    Collection().ShowCollectionScreen(app->Section().Back().ReturnToGame(), false);
    Collection().ChooseCosmetic("obsidian");
    Collection().PreviewSelectedCosmetic();
    Draw("board_preview");
    // Asks for a gap of more than 20 levels out of 255, so small drawing differences cannot pass
    // as another board: against 111, a mean of 90 passes and 92 fails.
    EXPECT_LT(MiddleBrightness() + 20, light);
    ASSERT_NE(app->Frame().ScreenRoot()->Find("Preview name"), nullptr);

    // Back from the preview of the list's last board, the list still shows that board.
    Collection().ShowCollectionScreen(app->Section().Back().ReturnToGame(), false);
    {
        platform::ui2d::ScrollView* list = Collection().collectionView->listScroll.Get();
        ASSERT_NE(list, nullptr);
        canvas.ForceLayout();
        list->SetPosition(list->MaxPosition());
        // Proves that the list really scrolls at this size; otherwise the comparison below would
        // hold with both positions at 0.
        ASSERT_GT(list->Position(), 0);
        Collection().ChooseCosmetic(Collection().collectionChoices.back().Id);
        // Read after the choice, which may itself move the list.
        const float scrolled = list->Position();
        Collection().PreviewSelectedCosmetic();
        Collection().ShowCollectionScreen(app->Section().Back().ReturnToGame(), false);
        // The view is fetched again because list points into the one shown before the preview,
        // which may have been replaced.
        ASSERT_NE(Collection().collectionView->listScroll.Get(), nullptr);
        EXPECT_FLOAT_EQ(Collection().collectionView->listScroll->Position(), scrolled);
    }
    Draw("boards_back_from_preview");

    // The profile wears the saved avatar and badge.
    Collection().ShowCollectionScreen(app->Section().Back().ReturnToGame(), false);
    Collection().ReturnFromCollection();
    app->Nav().ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/me") >= 1; }));
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Profile);
    std::vector<platform::ui2d::Node*> found;
    // A std::function, because the lambda has to call itself by name to go down through the
    // children.
    std::function<void(platform::ui2d::Node&)> walk = [&](platform::ui2d::Node& node) {
        if (node.Name() == "Profile avatar" || node.Name() == "Equipped season badge" ||
            node.Name() == "Choose avatar")
            found.push_back(&node);
        for (int i = 0; i < node.ChildCount(); ++i) walk(node.Child(i));
    };
    walk(app->Frame().CurrentScreenRoot()->Rect());
    // Three names are searched for, so a missing node or an extra copy changes the count.
    ASSERT_EQ(found.size(), 3u);
    for (auto* node : found) EXPECT_TRUE(node->ActiveInHierarchy()) << node->Name();
    Draw("profile");
}

// The last argument names the instances English and Russian instead of 0 and 1, so a failed run
// tells which language it was.
INSTANTIATE_TEST_SUITE_P(Languages, CollectionScreensRender,
                         ::testing::Values(UiLanguage::English, UiLanguage::Russian), [](const auto& info) {
                             return info.param == UiLanguage::English ? "English" : "Russian";
                         });

}  // namespace
}  // namespace velmo::testing
