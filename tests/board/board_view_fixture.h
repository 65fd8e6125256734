#pragma once
// A board view on a scene whose shader library holds the board's own shaders. No GPU needed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_shaders.h"
#include "board/board_test_snapshots.h"
#include "board/board_view.h"
#include "platform/core/component_host.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/shader.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"

namespace velmo {

// A library with the standard shaders and, when asked, the board's three.
inline std::shared_ptr<platform::gfx::ShaderLibrary> BoardTestShaders(bool ceramic = true,
                                                                      bool optical = true,
                                                                      bool caustic = true) {
    auto library = std::make_shared<platform::gfx::ShaderLibrary>();
    if (ceramic) library->Add(MatteCeramicShaderSource());
    if (optical) library->Add(OpticalGlassShaderSource());
    if (caustic) library->Add(ProjectedCausticShaderSource());
    return library;
}

// A board view added to `host` on `scene`, in the look of `skin`, framed for the game in a window of
// width x height, showing the starting position (left in `position`) once twenty steps have run.
inline BoardView* StartGameBoard(platform::ComponentHost& host, platform::gfx::Scene& scene,
                                 const platform::IClock& clock, BoardSkin skin, int width, int height,
                                 BoardSnapshotPtr& position) {
    BoardView* view =
        host.AddComponent(std::make_unique<BoardView>(BoardViewPlatform{.Scene = &scene, .Clock = &clock}))
            .Get();
    view->Initialize();
    view->ViewCamera()->SetPixelSize(width, height);
    view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin)));
    view->SetPerspective(0, false);
    view->SetGameView(true, false, 72, 32);
    testing::PublishedMove reset;
    reset.Kind = BoardPresentationKind::Reset;
    position = testing::Publish(BoardSnapshot::Initial(), reset);
    view->SetSnapshot(position);
    for (int i = 0; i < 20; ++i) host.Step();
    return view;
}

class BoardViewFixture : public ::testing::Test {
protected:
    explicit BoardViewFixture(std::shared_ptr<platform::gfx::ShaderLibrary> shaders = BoardTestShaders())
        : scene(std::move(shaders)) {}

    void SetUp() override {
        view = std::make_unique<BoardView>(BoardViewPlatform{.Scene = &scene});
        view->Initialize();
    }

    platform::gfx::Node& Find(const std::string& name) {
        platform::gfx::Node* node = scene.Root().FindDescendant(name);
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }
    platform::gfx::MeshRenderer& RendererOf(const std::string& name) {
        auto* renderer = Find(name).GetComponent<platform::gfx::MeshRenderer>();
        EXPECT_NE(renderer, nullptr) << name;
        return *renderer;
    }

    platform::gfx::Scene scene;
    std::unique_ptr<BoardView> view;
};

}  // namespace velmo
