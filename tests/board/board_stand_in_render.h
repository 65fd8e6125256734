#pragma once
// The proofs that a cheaper mesh may stand in for one of the board's own (the checkers' far twin, the
// slabs' shadow twins) draw the game's board in a look at 1280x720, at the Economy level without the
// still image, once with the stand-in and once without: the still board, then every fourth frame of a
// checker flight off the head.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_test_snapshots.h"
#include "board/board_view.h"
#include "board_view_fixture.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/gfx/scene.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "ui/board_skin.h"
#include "ui/game_preferences.h"

namespace velmo {

// How far two pictures of the same size are apart: over every pixel, its channel furthest off.
struct PixelDifference {
    int Worst = 0;
    long long Differing = 0, OverOne = 0, Count = 0;
    void Add(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[i + c]) - int(b[i + c])));
            Worst = std::max(Worst, worst);
            Differing += worst > 0;
            OverOne += worst > 1;
            ++Count;
        }
    }
    double ShareDiffering() const { return static_cast<double>(Differing) / static_cast<double>(Count); }
    double ShareOverOne() const { return static_cast<double>(OverOne) / static_cast<double>(Count); }
};

class BoardStandInRender : public ::testing::TestWithParam<BoardSkin> {
public:
    static constexpr int Width = 1280;
    static constexpr int Height = 720;
    using Pixels = std::vector<std::uint8_t>;

protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
                     {.Title = "stand-in", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = BoardTestShaders();
        renderer = new platform::gfx::SceneRenderer();
        renderer->SetQuality(platform::gfx::RenderQuality::Economy);
        renderer->SetStillImageReuse(false);
        ASSERT_TRUE(renderer->Initialize(*shaders, error)) << error;
    }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
        delete window;
        window = nullptr;
        shaders.reset();
    }
    void SetUp() override {
        ASSERT_NE(renderer, nullptr);
        GameLocale::Initialize(UiLanguage::English, {}, false);
        GamePreferences::UseStore(&preferences);
        scene = std::make_unique<platform::gfx::Scene>(shaders);
        host = std::make_unique<platform::ComponentHost>(clock);
        view = StartGameBoard(*host, *scene, clock, GetParam(), Width, Height, position);
    }
    void TearDown() override {
        host.reset();
        scene.reset();
        GamePreferences::UseStore(nullptr);
    }

    Pixels Draw() {
        renderer->Render(*scene, *view->ViewCamera(), Width, Height);
        return platform::ReadFramebuffer(Width, Height);
    }
    // `draw(true)` draws the board with the stand-in, `draw(false)` without it (each checking what the
    // renderer says it drew for `picture`); `add` takes each pair, the stand-in's picture first. The
    // still board's pair and the flight's third are written to <base>_<picture>_<withName>.png and
    // <base>_<picture>_full.png.
    void CompareStillAndFlight(const std::function<Pixels(bool standIn, const std::string& picture)>& draw,
                               const std::function<void(const Pixels&, const Pixels&)>& add,
                               const std::string& base, const std::string& withName) {
        int pairs = 0;
        auto both = [&](const std::string& picture) {
            const Pixels with = draw(true, picture);
            const Pixels full = draw(false, picture);
            add(with, full);
            ++pairs;
            if (picture.empty()) return;
            const std::string name = std::string(VELMO_TEST_OUTPUT) + "/" + base + "_" + picture;
            EXPECT_TRUE(platform::WritePng(name + "_" + withName + ".png", Width, Height, with));
            EXPECT_TRUE(platform::WritePng(name + "_full.png", Width, Height, full));
        };
        both("still");
        testing::PublishedMove move;
        move.Revision = ++revision;
        move.Steps = {{1, 0, 5, 5}};
        position = testing::Publish(*position, move);
        view->SetSnapshot(position);
        host->Step();
        for (int frame = 0; view->IsAnimating() && frame < 600; ++frame) {
            if (frame % 4 == 0) both(frame == 8 ? "flight" : "");
            host->Step();
        }
        EXPECT_FALSE(view->IsAnimating());
        EXPECT_GE(pairs, 8) << "the flight drew fewer frames than it should";
    }

    static inline platform::DesktopWindow* window = nullptr;
    static inline std::shared_ptr<platform::gfx::ShaderLibrary> shaders;
    static inline platform::gfx::SceneRenderer* renderer = nullptr;
    platform::FakeClock clock{1.0 / 60.0};
    MemoryPreferenceStore preferences;
    std::unique_ptr<platform::gfx::Scene> scene;
    std::unique_ptr<platform::ComponentHost> host;
    BoardView* view = nullptr;
    BoardSnapshotPtr position;
    std::int64_t revision = 1;
};

inline std::string SkinName(const ::testing::TestParamInfo<BoardSkin>& info) {
    return std::to_string(static_cast<int>(info.param));
}

}  // namespace velmo
