// The GL renderer on SDL's offscreen driver: start-up failures name the shader, GPU copies go when their
// meshes and textures go, line strips and the opaque copy draw, keywords pick their variant.
#include "platform/gfx_gl/scene_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "common/errors.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/lighting.h"
#include "platform/gfx/line_strip.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/texture.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"

namespace velmo::platform::gfx {
namespace {

constexpr int Width = 160;
constexpr int Height = 120;

std::shared_ptr<Mesh> Quad(float size) {
    auto mesh = std::make_shared<Mesh>("Quad");
    mesh->SetPositions({{-size, 0, -size}, {-size, 0, size}, {size, 0, size}, {size, 0, -size}});
    mesh->SetIndices({0, 1, 2, 0, 2, 3});  // clockwise seen from above
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// An orthographic camera looking straight down on the origin from 10 units up, 4 units across.
Camera& AddTopDownCamera(Scene& scene, Color background) {
    auto& node = scene.Root().CreateChild("Camera");
    node.SetLocalPosition({0, 10, 0});
    node.SetLocalRotation(LookRotation({0, -1, 0}, {0, 0, 1}));
    auto& camera = node.AddComponent<Camera>();
    camera.Orthographic = true;
    camera.OrthographicSize = 2;
    camera.NearClip = 0.1f;
    camera.FarClip = 20;
    camera.BackgroundColor = background;
    return camera;
}

// A key light from above, a little to one side.
void AddKeyLight(Scene& scene) {
    auto& node = scene.Root().CreateChild("Light");
    node.SetLocalRotation(LookRotation(glm::normalize(Vec3{0.3f, -1, 0.4f}), {0, 0, 1}));
    node.AddComponent<DirectionalLight>().Intensity = 2.5f;
}

class SceneRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window =
            DesktopWindow::Create({.Title = "gfx", .Width = Width, .Height = Height, .Hidden = true}, error)
                .release();
        ASSERT_NE(window, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        camera = &AddTopDownCamera(scene, {0, 0, 0, 1});
    }
    std::array<int, 3> Draw(SceneRenderer& renderer, const char* name) {
        renderer.Render(scene, *camera, Width, Height);
        pixels = ReadFramebuffer(Width, Height);
        EXPECT_TRUE(WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
        return At(Width / 2, Height / 2);
    }
    std::array<int, 3> At(int x, int y) const {
        const auto* p = &pixels[(static_cast<std::size_t>(Height - 1 - y) * Width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    MeshRenderer& AddQuad(const char* shader, Color color) {
        auto& node = scene.Root().CreateChild("Quad");
        auto& renderer = node.AddComponent<MeshRenderer>(Quad(1));
        renderer.SharedMaterial = std::make_shared<Material>(scene.FindShader(shader));
        renderer.SharedMaterial->SetColor("_BaseColor", color);
        return renderer;
    }

    static inline DesktopWindow* window = nullptr;
    Scene scene;
    Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_F(SceneRendererTest, AShaderThatDoesNotCompileIsNamed) {
    ShaderLibrary library;
    ShaderSource broken;
    broken.Name = "Velmo/Broken";
    broken.Vertex = "void main() { gl_Position = vec4(0.0); }";
    broken.Fragment = "void main() { velmo_FragColor = undefinedThing; }";
    library.Add(broken);
    SceneRenderer renderer;
    std::string error;
    EXPECT_FALSE(renderer.Initialize(library, error));
    EXPECT_NE(error.find("\"Velmo/Broken\""), std::string::npos) << error;
    EXPECT_FALSE(renderer.Initialized());
}

TEST_F(SceneRendererTest, UnlitColourLinesKeywordsAndHandleRelease) {
    SceneRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Initialize(scene.Shaders(), error)) << error;
    int idle = renderer.LiveGlHandles();
    // An unlit quad shows its colour exactly (no tone mapping without post-processing).
    auto& quad = AddQuad(ShaderLibrary::StandardUnlit, {1, 0.5f, 0, 1});
    auto centre = Draw(renderer, "gfx_unlit");
    EXPECT_NEAR(centre[0], 255, 1);
    EXPECT_NEAR(centre[1], 128, 2);
    EXPECT_NEAR(centre[2], 0, 1);
    EXPECT_EQ(renderer.LiveResourceHandles(), 3);  // vertex array, vertices, indices

    // The lit shader's emission keyword selects its variant: a black lit quad glows.
    auto lit = std::make_shared<Material>(scene.FindShader(ShaderLibrary::StandardLit));
    lit->SetColor("_BaseColor", {0, 0, 0, 1});
    lit->SetColor("_EmissionColor", {0, 0.5f, 0, 1});
    quad.SharedMaterial = lit;
    EXPECT_LT(Draw(renderer, "gfx_lit_dark")[1], 20);
    lit->EnableKeyword("_EMISSION");
    EXPECT_NEAR(Draw(renderer, "gfx_lit_emission")[1], 128, 3);

    // A line strip across the view, drawn over the quad.
    auto& lineNode = scene.Root().CreateChild("Line");
    auto& line = lineNode.AddComponent<LineStrip>();
    line.Points = {{-2, 1, 0}, {2, 1, 0}};
    line.StartWidth = line.EndWidth = 0.4f;
    line.SharedMaterial = std::make_shared<Material>(scene.FindShader(ShaderLibrary::StandardUnlit));
    line.SharedMaterial->SetColor("_BaseColor", {0, 0, 1, 1});
    auto withLine = Draw(renderer, "gfx_line");
    EXPECT_GT(withLine[2], 250);
    EXPECT_EQ(At(Width / 2, Height / 2 + 30)[2], 0);

    // Letting the mesh go releases its GPU copy at the next frame.
    quad.GetNode().Destroy();
    lineNode.Destroy();
    Draw(renderer, "gfx_empty");
    EXPECT_EQ(renderer.LiveResourceHandles(), 0);
    // The scene target and the still image (framebuffer, colour, depth each) and the tone-mapped
    // still picture (framebuffer, colour) stay for the next frame; no material sampled the opaque copy
    // and nothing moved over the still image, so neither the copy, the still casters' shadow map nor
    // the target for a part tone mapped again was made.
    EXPECT_EQ(renderer.LiveGlHandles(), idle + 8);
}

TEST_F(SceneRendererTest, CubeMapReflectionAndOpaqueCopy) {
    SceneRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Initialize(scene.Shaders(), error)) << error;
    // A mirror facing the camera reflects the environment straight back up: paint +y bright green.
    auto cube = std::make_shared<CubeMap>(8, true);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                cube->SetPixel(static_cast<CubeFace>(f), x, y,
                               f == 2 ? Color{0, 1, 0, 1} : Color{0, 0, 0, 1});
    cube->Apply(true);
    scene.Reflection.Cube = cube;
    scene.Reflection.BoxProjection = false;
    auto& mirror = AddQuad(ShaderLibrary::StandardLit, {1, 1, 1, 1});
    mirror.SharedMaterial->SetFloat("_Metallic", 1);
    mirror.SharedMaterial->SetFloat("_Smoothness", 1);
    auto reflected = Draw(renderer, "gfx_mirror");
    EXPECT_GT(reflected[1], 200);
    EXPECT_LT(reflected[0], 30);
    camera->RequiresOpaqueTexture = true;
    EXPECT_EQ(Draw(renderer, "gfx_mirror_copy"), reflected);
    EXPECT_EQ(renderer.LiveResourceHandles(), 4);
    scene.Reflection.Cube.reset();
    cube.reset();
    Draw(renderer, "gfx_mirror_gone");
    EXPECT_EQ(renderer.LiveResourceHandles(), 3);
}

TEST_F(SceneRendererTest, UploadedPixelsAreLetGoWhenAsked) {
    // The game's renderer keeps no CPU copy of what it uploaded; the picture stays the same, and the
    // texture says plainly that its pixels are gone rather than handing out empty ones.
    auto paint = [] {
        auto cube = std::make_shared<CubeMap>(8, true);
        for (int f = 0; f < 6; ++f)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    cube->SetPixel(static_cast<CubeFace>(f), x, y,
                                   f == 2 ? Color{0, 1, 0, 1} : Color{0, 0, 0, 1});
        cube->Apply(true);
        return cube;
    };
    scene.Reflection.BoxProjection = false;
    auto& mirror = AddQuad(ShaderLibrary::StandardLit, {1, 1, 1, 1});
    mirror.SharedMaterial->SetFloat("_Metallic", 1);
    mirror.SharedMaterial->SetFloat("_Smoothness", 1);
    std::string error;

    SceneRenderer keeping;
    ASSERT_TRUE(keeping.Initialize(scene.Shaders(), error)) << error;
    scene.Reflection.Cube = paint();
    const auto kept = Draw(keeping, "gfx_mirror_kept_pixels");
    EXPECT_TRUE(scene.Reflection.Cube->Readable());

    SceneRenderer releasing;
    releasing.SetReleaseUploadedPixels(true);
    ASSERT_TRUE(releasing.Initialize(scene.Shaders(), error)) << error;
    auto cube = paint();
    const std::size_t painted = cube->PixelBytes();
    EXPECT_GT(painted, 6u * 8 * 8 * 4 * sizeof(float));
    scene.Reflection.Cube = cube;
    EXPECT_EQ(Draw(releasing, "gfx_mirror_released_pixels"), kept);
    EXPECT_FALSE(cube->Readable());
    EXPECT_EQ(cube->PixelBytes(), 0u);
    EXPECT_EQ(cube->MipCount(), 4);
    EXPECT_THROW(cube->GetPixel(CubeFace::PositiveY, 0, 0), velmo::InvalidOperationError);
    EXPECT_THROW(cube->Apply(false), velmo::InvalidOperationError);
    // Drawn again from the GPU copy.
    EXPECT_EQ(Draw(releasing, "gfx_mirror_released_pixels_again"), kept);
    // A renderer that never had it draws without the reflection instead of failing.
    SceneRenderer late;
    ASSERT_TRUE(late.Initialize(scene.Shaders(), error)) << error;
    const auto without = Draw(late, "gfx_mirror_late_renderer");
    EXPECT_LT(without[1], kept[1]);
}

// A floor with a marker on it and a tile floating above that casts its shadow on the floor, lit from
// the side. Frames drawn over the still image equal frames drawn whole after each kind of change:
// only the tile moves (the image is reused), it stands still (it joins the image, drawn again where
// it is), a still object's colour changes (it joins the moving set) or it goes (the image is drawn
// again where it was), the camera or the light moves (the image is drawn again whole).
TEST_F(SceneRendererTest, FramesOverTheStillImageEqualWholeFrames) {
    std::string error;
    SceneRenderer reused, whole;
    whole.SetStillImageReuse(false);
    ASSERT_TRUE(reused.Initialize(scene.Shaders(), error)) << error;
    ASSERT_TRUE(whole.Initialize(scene.Shaders(), error)) << error;
    auto& lightNode = scene.Root().CreateChild("Light");
    lightNode.SetLocalRotation(LookRotation(glm::normalize(Vec3{0.5f, -1, 0.3f}), {0, 0, 1}));
    auto& light = lightNode.AddComponent<DirectionalLight>();
    light.ShadowVolume = Bounds::FromMinMax({-2, -0.1f, -2}, {2, 1.5f, 2});
    auto& floor = AddQuad(ShaderLibrary::StandardLit, {0.8f, 0.8f, 0.8f, 1});
    floor.GetNode().SetLocalScale(Vec3{2});
    auto& marker = AddQuad(ShaderLibrary::StandardLit, {0.9f, 0.2f, 0.1f, 1});
    marker.GetNode().SetLocalPosition({1.2f, 0.01f, 1.0f});
    marker.GetNode().SetLocalScale(Vec3{0.3f});
    auto& tile = AddQuad(ShaderLibrary::StandardLit, {0.2f, 0.4f, 0.9f, 1});
    tile.GetNode().SetLocalPosition({-0.5f, 0.8f, 0});
    tile.GetNode().SetLocalScale(Vec3{0.25f});

    enum class Expect { Whole, Built, Reused };
    struct Change {
        const char* What;
        std::function<void()> Apply;
        Expect Drawn;
    };
    float x = -0.5f;
    const Change changes[] = {
        {"first frame", [] {}, Expect::Whole},
        {"the tile moves",
         [&] {
             tile.GetNode().SetLocalPosition({x += 0.2f, 0.8f, 0});
         },
         Expect::Built},
        {"it moves on",
         [&] {
             tile.GetNode().SetLocalPosition({x += 0.2f, 0.8f, 0.1f});
         },
         Expect::Reused},
        {"its shadow reaches the marker",
         [&] {
             tile.GetNode().SetLocalPosition({x = 0.6f, 0.8f, 0.8f});
         },
         Expect::Reused},
        {"the tile stands still and joins the image", [] {}, Expect::Built},
        {"nothing changes", [] {}, Expect::Reused},
        {"the marker's colour changes",
         [&] {
             marker.SharedMaterial->SetColor("_BaseColor", {0.1f, 0.9f, 0.2f, 1});
         },
         Expect::Built},
        {"the tile moves again",
         [&] {
             tile.GetNode().SetLocalPosition({x -= 0.3f, 0.8f, 0.8f});
         },
         Expect::Built},
        {"the marker goes", [&] { marker.GetNode().SetActive(false); }, Expect::Built},
        {"the same frame again", [] {}, Expect::Reused},
        {"the marker is back", [&] { marker.GetNode().SetActive(true); }, Expect::Built},
        {"the camera moves",
         [&] {
             camera->GetNode().SetLocalPosition({0.1f, 10, 0});
         },
         Expect::Whole},
        {"the tile moves",
         [&] {
             tile.GetNode().SetLocalPosition({x -= 0.3f, 0.8f, 0.5f});
         },
         Expect::Built},
        {"the light turns",
         [&] {
             lightNode.SetLocalRotation(LookRotation(glm::normalize(Vec3{-0.4f, -1, 0.2f}), {0, 0, 1}));
         },
         Expect::Whole},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.What);
        change.Apply();
        reused.Render(scene, *camera, Width, Height);
        const auto fast = ReadFramebuffer(Width, Height);
        const RenderStats stats = reused.LastStats();
        whole.Render(scene, *camera, Width, Height);
        const auto slow = ReadFramebuffer(Width, Height);
        EXPECT_FALSE(whole.LastStats().StillImageUsed);
        // A whole frame is kept as a still image with nothing moving.
        EXPECT_EQ(stats.StillImageUsed, change.Drawn != Expect::Whole);
        EXPECT_EQ(stats.StillImageBuilt, change.Drawn != Expect::Reused);
        if (change.Drawn == Expect::Reused && stats.MovingObjects > 0) {
            EXPECT_EQ(stats.MovingObjects, 1);
            EXPECT_GT(stats.ReshadedPixels, 0);
            EXPECT_LT(stats.ReshadedPixels, Width * Height / 2);
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < fast.size(); ++i) differing += fast[i] != slow[i];
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_TRUE(WritePng(std::string(VELMO_TEST_OUTPUT) + "/gfx_still_image.png", Width, Height,
                         pixels = ReadFramebuffer(Width, Height)));
}

// Two objects change in one frame (a die dims as the checker it played takes off); one comes to rest
// while the other goes on moving. After two frames at rest the first goes back into the still image,
// and the frames after draw again only around the one that moves; every picture is the whole frame's.
TEST_F(SceneRendererTest, AMoverThatComesToRestJoinsTheStillImageWhileOthersMove) {
    std::string error;
    SceneRenderer reused, whole;
    whole.SetStillImageReuse(false);
    ASSERT_TRUE(reused.Initialize(scene.Shaders(), error)) << error;
    ASSERT_TRUE(whole.Initialize(scene.Shaders(), error)) << error;
    auto& lightNode = scene.Root().CreateChild("Light");
    lightNode.SetLocalRotation(LookRotation(glm::normalize(Vec3{0.5f, -1, 0.3f}), {0, 0, 1}));
    auto& light = lightNode.AddComponent<DirectionalLight>();
    light.ShadowVolume = Bounds::FromMinMax({-2, -0.1f, -2}, {2, 1.5f, 2});
    auto& floor = AddQuad(ShaderLibrary::StandardLit, {0.8f, 0.8f, 0.8f, 1});
    floor.GetNode().SetLocalScale(Vec3{2});
    for (int i = 0; i < 3; ++i) {
        auto& still =
            AddQuad(ShaderLibrary::StandardLit, {0.3f, 0.3f + 0.2f * static_cast<float>(i), 0.3f, 1});
        still.GetNode().SetLocalPosition({-1.4f + 0.5f * static_cast<float>(i), 0.01f, -1.3f});
        still.GetNode().SetLocalScale(Vec3{0.2f});
    }
    auto& die = AddQuad(ShaderLibrary::StandardLit, {0.9f, 0.9f, 0.9f, 1});
    die.GetNode().SetLocalPosition({1.3f, 0.3f, 1.2f});
    die.GetNode().SetLocalScale(Vec3{0.2f});
    auto& checker = AddQuad(ShaderLibrary::StandardLit, {0.2f, 0.4f, 0.9f, 1});
    checker.GetNode().SetLocalPosition({-1.2f, 0.6f, 0.2f});
    checker.GetNode().SetLocalScale(Vec3{0.2f});

    enum class Expect { Whole, Built, Reused };
    struct Step {
        const char* What;
        bool DieDims;
        bool CheckerMoves;
        Expect Drawn;
        int Moving;
    };
    const Step steps[] = {
        {"first frame", false, false, Expect::Whole, 0},
        {"the die dims as the checker takes off", true, true, Expect::Built, 2},
        {"the checker flies, the die has rested one frame", false, true, Expect::Reused, 2},
        {"the die has rested two frames and joins the image", false, true, Expect::Built, 1},
        {"the checker flies on alone", false, true, Expect::Reused, 1},
        {"and on", false, true, Expect::Reused, 1},
        {"the checker lands and joins too", false, false, Expect::Built, 0},
        {"nothing changes", false, false, Expect::Reused, 0},
    };
    float x = -1.2f;
    long long reshadedWithTheDie = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        if (step.DieDims) die.SharedMaterial->SetColor("_BaseColor", {0.5f, 0.5f, 0.5f, 1});
        if (step.CheckerMoves) checker.GetNode().SetLocalPosition({x += 0.3f, 0.6f, 0.2f});
        reused.Render(scene, *camera, Width, Height);
        const auto fast = ReadFramebuffer(Width, Height);
        const RenderStats stats = reused.LastStats();
        whole.Render(scene, *camera, Width, Height);
        const auto slow = ReadFramebuffer(Width, Height);
        EXPECT_EQ(stats.StillImageUsed, step.Drawn != Expect::Whole);
        EXPECT_EQ(stats.StillImageBuilt, step.Drawn != Expect::Reused);
        if (step.Drawn != Expect::Whole) {
            EXPECT_EQ(stats.MovingObjects, step.Moving);
        }
        if (step.Drawn == Expect::Reused && step.Moving == 2) reshadedWithTheDie = stats.ReshadedPixels;
        // Without the die the region drawn again is the checker's alone, well apart from the die.
        if (step.Drawn == Expect::Reused && step.Moving == 1) {
            EXPECT_GT(stats.ReshadedPixels, 0);
            EXPECT_LT(stats.ReshadedPixels, reshadedWithTheDie);
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < fast.size(); ++i) differing += fast[i] != slow[i];
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_TRUE(WritePng(std::string(VELMO_TEST_OUTPUT) + "/gfx_still_image_resting_mover.png", Width, Height,
                         pixels = ReadFramebuffer(Width, Height)));
}

// At the Economy level the in-pass programs can wait for after the first frame: until they are
// compiled frames keep the separate tone-mapping pass, afterwards the materials tone map themselves,
// and the picture is the same within a level of 255.
TEST_F(SceneRendererTest, DeferredInPassProgramsTakeOverWithTheSamePicture) {
    std::string error;
    SceneRenderer renderer;
    renderer.SetQuality(RenderQuality::Economy);
    renderer.SetDeferInPassPrograms(true);
    ASSERT_TRUE(renderer.Initialize(scene.Shaders(), error)) << error;
    EXPECT_TRUE(renderer.HasDeferredPrograms());
    camera->PostProcessing = true;
    scene.PostProcess.Mode = ToneMapping::Neutral;
    scene.PostProcess.Contrast = 20;
    scene.PostProcess.PostExposure = 0.5f;
    AddKeyLight(scene);
    AddQuad(ShaderLibrary::StandardLit, {0.9f, 0.5f, 0.2f, 1}).GetNode().SetLocalScale(Vec3{1.5f});
    camera->BackgroundColor = {0.2f, 0.3f, 0.5f, 1};

    renderer.Render(scene, *camera, Width, Height);
    const auto separate = ReadFramebuffer(Width, Height);
    EXPECT_FALSE(renderer.LastStats().ToneMappedInPass);
    renderer.CompileDeferredPrograms();
    EXPECT_FALSE(renderer.HasDeferredPrograms());
    renderer.Render(scene, *camera, Width, Height);
    const auto inPass = ReadFramebuffer(Width, Height);
    EXPECT_TRUE(renderer.LastStats().ToneMappedInPass);
    int worst = 0;
    for (std::size_t i = 0; i < inPass.size(); ++i)
        worst = std::max(worst, std::abs(inPass[i] - separate[i]));
    EXPECT_LE(worst, 1);
    // The background and the lit quad are both on screen, not black.
    pixels = inPass;
    EXPECT_GT(At(2, 2)[2], 60);
    EXPECT_GT(At(Width / 2, Height / 2)[0], 100);
    EXPECT_TRUE(
        WritePng(std::string(VELMO_TEST_OUTPUT) + "/gfx_tone_map_in_pass.png", Width, Height, inPass));
}

// Programs compiled on first use: a frame compiles only what it draws with, the rest wait for
// CompileDeferredPrograms, and the pictures are those of a renderer that compiled everything at start,
// before and after the in-pass programs take over.
TEST_F(SceneRendererTest, ProgramsCompiledOnFirstUseDrawTheSamePicture) {
    AddKeyLight(scene);
    AddQuad(ShaderLibrary::StandardLit, {0.9f, 0.5f, 0.2f, 1}).GetNode().SetLocalScale(Vec3{1.5f});
    camera->BackgroundColor = {0.2f, 0.3f, 0.5f, 1};
    std::string error;
    SceneRenderer eager, lazy;
    for (SceneRenderer* renderer : {&eager, &lazy}) {
        renderer->SetQuality(RenderQuality::Economy);
        renderer->SetDeferInPassPrograms(true);
    }
    lazy.SetCompileOnFirstUse(true);
    ASSERT_TRUE(eager.Initialize(scene.Shaders(), error)) << error;
    ASSERT_TRUE(lazy.Initialize(scene.Shaders(), error)) << error;
    EXPECT_EQ(lazy.CompiledPrograms(), 0);
    EXPECT_TRUE(lazy.HasDeferredPrograms());
    const int all = eager.CompiledPrograms();

    for (const bool inPass : {false, true}) {
        SCOPED_TRACE(inPass);
        if (inPass) {
            eager.CompileDeferredPrograms();
            lazy.CompileDeferredPrograms();
            EXPECT_FALSE(lazy.HasDeferredPrograms());
            // Every keyword variant and its in-pass twin, as the eager renderer has them.
            EXPECT_EQ(lazy.CompiledPrograms(), eager.CompiledPrograms());
            EXPECT_GT(eager.CompiledPrograms(), all);
        }
        Draw(eager, "gfx_compiled_at_start");
        const auto expected = pixels;
        Draw(lazy, inPass ? "gfx_compiled_on_first_use_in_pass" : "gfx_compiled_on_first_use");
        EXPECT_EQ(lazy.LastStats().ToneMappedInPass, inPass);
        EXPECT_EQ(eager.LastStats().ToneMappedInPass, inPass);
        if (!inPass) {
            // The lit quad's own program alone: no other shader, no keyword variant.
            EXPECT_EQ(lazy.CompiledPrograms(), 1);
            EXPECT_TRUE(lazy.HasDeferredPrograms());
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != expected[i];
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(At(Width / 2, Height / 2)[0], 100);
    }

    // A program that fails when its time comes is dropped and named: nothing is left waiting, nothing
    // draws with it, and the caller learns which one failed.
    ShaderLibrary library;
    ShaderSource broken;
    broken.Name = "Velmo/Broken";
    broken.Vertex = "void main() { gl_Position = vec4(0.0); }";
    broken.Fragment = "void main() { velmo_FragColor = undefinedThing; }";
    library.Add(broken);
    SceneRenderer later;
    later.SetCompileOnFirstUse(true);
    ASSERT_TRUE(later.Initialize(library, error)) << error;
    EXPECT_TRUE(later.HasDeferredPrograms());
    EXPECT_EQ(later.ShaderFailure(), "");
    later.CompileDeferredPrograms();
    EXPECT_FALSE(later.HasDeferredPrograms());
    EXPECT_NE(later.ShaderFailure().find("Velmo/Broken"), std::string::npos) << later.ShaderFailure();
    // The library's standard shaders compile as they would without the broken one.
    const ShaderLibrary standard;
    SceneRenderer reference;
    ASSERT_TRUE(reference.Initialize(standard, error)) << error;
    EXPECT_EQ(later.CompiledPrograms(), reference.CompiledPrograms());
}

// At the Economy level with programs compiled on first use, a first frame of opaque objects compiles
// the in-pass programs alone and tone maps in its pass: its targets are 8-bit (no half-float image is
// made), and its picture is the one of a renderer that compiled everything at start. A later frame
// that needs the separate pass compiles the plain program then and draws its picture too.
TEST_F(SceneRendererTest, AFirstFrameCompiledOnFirstUseTonesMapsInItsPass) {
    AddKeyLight(scene);
    AddQuad(ShaderLibrary::StandardLit, {0.9f, 0.5f, 0.2f, 1}).GetNode().SetLocalScale(Vec3{1.5f});
    camera->BackgroundColor = {0.2f, 0.3f, 0.5f, 1};
    camera->PostProcessing = true;
    camera->AllowHdr = true;
    scene.PostProcess.Mode = ToneMapping::Neutral;
    std::string error;
    SceneRenderer eager, lazy, separate;
    for (SceneRenderer* renderer : {&eager, &lazy, &separate}) renderer->SetQuality(RenderQuality::Economy);
    lazy.SetCompileOnFirstUse(true);
    separate.SetToneMapInPass(false);
    for (SceneRenderer* renderer : {&eager, &lazy, &separate})
        ASSERT_TRUE(renderer->Initialize(scene.Shaders(), error)) << error;

    Draw(separate, "gfx_first_frame_separate_pass");
    Draw(eager, "gfx_first_frame_compiled_at_start");
    const auto expected = pixels;
    Draw(lazy, "gfx_first_frame_compiled_on_first_use");
    EXPECT_TRUE(eager.LastStats().ToneMappedInPass);
    EXPECT_TRUE(lazy.LastStats().ToneMappedInPass);
    EXPECT_FALSE(separate.LastStats().ToneMappedInPass);
    // The lit quad's in-pass program alone: not its plain twin, nor the tone-mapping pass's program.
    EXPECT_EQ(lazy.CompiledPrograms(), 1);
    EXPECT_FALSE(lazy.ToneMappingCompiled());
    EXPECT_TRUE(eager.ToneMappingCompiled());
    EXPECT_EQ(lazy.TargetBytes(), eager.TargetBytes());
    // The still image (8-bit colour and depth) and the shadow map (16-bit depth) alone: the frame goes
    // out from the still image, so no scene target is made for it.
    const long long shadowMap = static_cast<long long>(lazy.ShadowMapSize()) * lazy.ShadowMapSize() * 2;
    EXPECT_EQ(lazy.TargetBytes(), static_cast<long long>(Width) * Height * 8 + shadowMap);
    // The separate pass's targets: a scene target, and half-float colour where this machine renders to it.
    EXPECT_LT(lazy.TargetBytes(), separate.TargetBytes());
    EXPECT_EQ(pixels, expected);
    EXPECT_GT(At(Width / 2, Height / 2)[0], 100);
    EXPECT_GT(At(2, 2)[2], 60);

    // The separate pass from now on: the plain program and the tone-mapping pass's are compiled for
    // it, and the picture is the separate pass's.
    for (SceneRenderer* renderer : {&eager, &lazy}) renderer->SetToneMapInPass(false);
    Draw(eager, "gfx_later_frame_compiled_at_start");
    const auto plain = pixels;
    Draw(lazy, "gfx_later_frame_compiled_on_first_use");
    EXPECT_FALSE(lazy.LastStats().ToneMappedInPass);
    EXPECT_EQ(lazy.CompiledPrograms(), 2);
    EXPECT_TRUE(lazy.ToneMappingCompiled());
    EXPECT_EQ(lazy.LastStats().DrawsByShader.at(ShaderLibrary::StandardLit), 1);
    EXPECT_EQ(pixels, plain);
}

// The idle compile of the shaders in use: the other keyword variants and twins of the shaders a frame
// drew with, and of a material noted for later frames, and no other shader's; a later frame that turns
// a keyword on compiles nothing, and draws what a renderer that compiled everything at start draws.
TEST_F(SceneRendererTest, TheIdleCompileTakesTheShadersInUseAndLeavesTheRest) {
    AddKeyLight(scene);
    auto& quad = AddQuad(ShaderLibrary::StandardLit, {0.9f, 0.5f, 0.2f, 1});
    std::string error;
    SceneRenderer eager, lazy;
    for (SceneRenderer* renderer : {&eager, &lazy}) renderer->SetQuality(RenderQuality::Economy);
    lazy.SetCompileOnFirstUse(true);
    ASSERT_TRUE(eager.Initialize(scene.Shaders(), error)) << error;
    ASSERT_TRUE(lazy.Initialize(scene.Shaders(), error)) << error;
    const int all = eager.CompiledPrograms();
    EXPECT_FALSE(lazy.HasDeferredProgramsInUse());

    Draw(lazy, "gfx_in_use_first_frame");
    EXPECT_EQ(lazy.CompiledPrograms(), 1);
    EXPECT_TRUE(lazy.HasDeferredProgramsInUse());
    lazy.CompileDeferredProgramsInUse();
    EXPECT_FALSE(lazy.HasDeferredProgramsInUse());
    // The unlit shader was not drawn with: it still waits.
    EXPECT_TRUE(lazy.HasDeferredPrograms());
    const int inUse = lazy.CompiledPrograms();
    EXPECT_GT(inUse, 1);
    EXPECT_LT(inUse, all);

    quad.SharedMaterial->SetColor("_EmissionColor", {0, 0.5f, 0, 1});
    quad.SharedMaterial->EnableKeyword("_EMISSION");
    Draw(eager, "gfx_in_use_emission_compiled_at_start");
    const auto expected = pixels;
    Draw(lazy, "gfx_in_use_emission");
    EXPECT_EQ(lazy.CompiledPrograms(), inUse);
    EXPECT_EQ(pixels, expected);

    // A material noted for later frames brings its shader's programs in.
    const Material unlit(scene.FindShader(ShaderLibrary::StandardUnlit));
    lazy.NoteMaterialInUse(unlit);
    EXPECT_TRUE(lazy.HasDeferredProgramsInUse());
    lazy.CompileDeferredProgramsInUse();
    EXPECT_FALSE(lazy.HasDeferredPrograms());
    EXPECT_EQ(lazy.CompiledPrograms(), all);
}

// A whole picture given to the GL in parts (a few triangles each, so that the shadow map and the
// picture take many) is the picture given whole, to the bit; a frame drawn over the still image and
// the Full level keep one part.
TEST_F(SceneRendererTest, AWholePictureGivenInPartsIsTheSamePicture) {
    AddKeyLight(scene);
    AddQuad(ShaderLibrary::StandardLit, {0.9f, 0.5f, 0.2f, 1}).GetNode().SetLocalScale(Vec3{2.5f});
    for (int i = 0; i < 36; ++i) {
        auto& node = AddQuad(ShaderLibrary::StandardLit, {0.2f, 0.6f, 0.9f, 1}).GetNode();
        node.SetLocalPosition(
            {-1.5f + 0.6f * static_cast<float>(i % 6), 0.4f, -1.5f + 0.6f * static_cast<float>(i / 6)});
        node.SetLocalScale(Vec3{0.15f});
    }
    camera->BackgroundColor = {0.2f, 0.3f, 0.5f, 1};
    Node* mover = scene.Root().Children().back().get();
    const Vec3 start = mover->LocalPosition();
    std::string error;
    std::vector<std::uint8_t> whole, moved;
    for (const int part : {0, 7}) {
        SCOPED_TRACE(part);
        mover->SetLocalPosition(start);
        SceneRenderer renderer;
        renderer.SetQuality(RenderQuality::Economy);
        renderer.SetPartTriangles(part);
        ASSERT_TRUE(renderer.Initialize(scene.Shaders(), error)) << error;
        Draw(renderer, part ? "gfx_picture_in_parts" : "gfx_picture_whole");
        EXPECT_TRUE(renderer.LastStats().ShadowMapRendered);
        const auto first = pixels;
        const int parts = renderer.LastStats().PictureParts;
        // One quad moves: the frame is drawn over the still image, in one part.
        mover->SetLocalPosition(start + Vec3{0.2f, 0, 0.2f});
        Draw(renderer, part ? "gfx_picture_in_parts_moved" : "gfx_picture_whole_moved");
        EXPECT_TRUE(renderer.LastStats().StillImageUsed);
        EXPECT_EQ(renderer.LastStats().PictureParts, 0);
        if (part == 0) {
            EXPECT_EQ(parts, 0);
            whole = first;
            moved = pixels;
            continue;
        }
        // 74 triangles into the shadow map and as many into the picture, 7 a part.
        EXPECT_GE(parts, 18);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != moved[i];
        EXPECT_EQ(differing, 0u);
        differing = 0;
        for (std::size_t i = 0; i < first.size(); ++i) differing += first[i] != whole[i];
        EXPECT_EQ(differing, 0u);
    }
    // Both colours and a shadow on screen: not an empty picture.
    pixels = whole;
    EXPECT_GT(At(2, 2)[2], 60);
    SceneRenderer full;
    full.SetQuality(RenderQuality::Full);
    ASSERT_TRUE(full.Initialize(scene.Shaders(), error)) << error;
    Draw(full, "gfx_picture_full");
    EXPECT_EQ(full.LastStats().PictureParts, 0);
}

// A material whose program fails on first use is not drawn, whichever of its two programs the frame
// tried, and the failure is named; the other objects draw as before.
TEST_F(SceneRendererTest, AnOpaqueProgramThatFailsOnFirstUseLeavesTheFrame) {
    auto library = std::make_shared<ShaderLibrary>();
    ShaderSource broken;
    broken.Name = "Velmo/Broken";
    broken.CastsShadows = true;
    broken.Vertex = "void main() { gl_Position = vec4(0.0); }";
    broken.Fragment = "void main() { velmo_FragColor = undefinedThing; }";
    library->Add(broken);
    Scene own(library);
    auto& view = AddTopDownCamera(own, {0, 0, 0, 1});
    AddKeyLight(own);
    auto add = [&own](const char* shader, Vec3 at) {
        auto& node = own.Root().CreateChild("Quad");
        node.SetLocalPosition(at);
        node.SetLocalScale(Vec3{0.5f});
        auto& renderer = node.AddComponent<MeshRenderer>(Quad(1));
        renderer.SharedMaterial = std::make_shared<Material>(own.FindShader(shader));
        renderer.SharedMaterial->SetColor("_BaseColor", {0.9f, 0.5f, 0.2f, 1});
    };
    add(ShaderLibrary::StandardLit, {0, 0, 0});
    add("Velmo/Broken", {1.5f, 0, 0});
    add("Velmo/Broken", {-1.5f, 0, 0});

    for (const bool inPass : {true, false}) {
        SCOPED_TRACE(inPass);
        SceneRenderer renderer;
        renderer.SetQuality(RenderQuality::Economy);
        renderer.SetCompileOnFirstUse(true);
        renderer.SetToneMapInPass(inPass);
        std::string error;
        ASSERT_TRUE(renderer.Initialize(own.Shaders(), error)) << error;
        for (int frame = 0; frame < 2; ++frame) {
            renderer.Render(own, view, Width, Height);
            EXPECT_NE(renderer.ShaderFailure().find("Velmo/Broken"), std::string::npos)
                << renderer.ShaderFailure();
            EXPECT_EQ(renderer.LastStats().DrawsByShader.count("Velmo/Broken"), 0u);
            if (frame == 0) {
                EXPECT_EQ(renderer.LastStats().DrawsByShader.at(ShaderLibrary::StandardLit), 1);
            }
            // The lit quad alone casts into the map, fitted to it from the first frame on.
            EXPECT_EQ(renderer.LastStats().ShadowCasters, frame == 0 ? 1 : 0);
        }
        pixels = ReadFramebuffer(Width, Height);
        EXPECT_GT(At(Width / 2, Height / 2)[0], 100);
        for (const int x : {Width / 2 - 45, Width / 2 + 45})
            EXPECT_EQ(At(x, Height / 2), (std::array<int, 3>{0, 0, 0})) << x;
    }
}

// At the Economy level a frame with blended objects tone maps in the material pass as well: a blended
// material that reads the opaque copy (through VelmoOpaqueRead, which undoes the curve on the 8-bit
// picture) writes its pixel whole, one that does not is composited over the opaque picture in the
// scene's light. The picture is that of the separate pass within a level of 255, under a curve with
// contrast and exposure; a bright, half-covering blend done over 8-bit colours instead, or a read of
// the copy taken as light, is several levels off. Two such composited objects (the second would be
// composited over the picture without the first) keep the separate pass.
TEST_F(SceneRendererTest, BlendedObjectsToneMappedInTheirPassKeepThePicture) {
    auto library = std::make_shared<ShaderLibrary>();
    const std::string vertex =
        "void main() { gl_Position = velmo_ViewProjection * velmo_Model * vec4(a_Position, 1.0); }";
    ShaderSource veil;
    veil.Name = "Velmo/Test Veil";
    veil.Queue = ShaderQueue::Transparent;
    veil.CastsShadows = false;
    veil.Vertex = vertex;
    veil.Fragment = "uniform vec4 _BaseColor;\nvoid main() { velmo_FragColor = _BaseColor; }";
    library->Add(veil);
    ShaderSource pane;
    pane.Name = "Velmo/Test Pane";
    pane.Queue = ShaderQueue::Transparent;
    pane.CastsShadows = false;
    pane.Vertex = vertex;
    pane.Fragment = R"(uniform sampler2D _CameraOpaqueTexture;
void main() {
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraOpaqueTexture, 0));
    velmo_FragColor = vec4(VelmoOpaqueRead(_CameraOpaqueTexture, uv) * vec3(0.6, 0.9, 0.4) + vec3(0.02), 1.0);
}
)";
    pane.OpaqueReach = [](const Material&) { return 0.0f; };
    library->Add(pane);
    Scene own(library);
    auto& view = AddTopDownCamera(own, {0.2f, 0.3f, 0.5f, 1});
    view.PostProcessing = true;
    view.RequiresOpaqueTexture = true;
    own.PostProcess.Mode = ToneMapping::Neutral;
    own.PostProcess.Contrast = 20;
    own.PostProcess.PostExposure = 0.5f;
    AddKeyLight(own);
    auto add = [&own](const char* shader, Vec3 at, float scale, Color color) -> Node& {
        auto& node = own.Root().CreateChild("Quad");
        node.SetLocalPosition(at);
        node.SetLocalScale(Vec3{scale});
        auto& renderer = node.AddComponent<MeshRenderer>(Quad(1));
        renderer.SharedMaterial = std::make_shared<Material>(own.FindShader(shader));
        renderer.SharedMaterial->SetColor("_BaseColor", color);
        return node;
    };
    add(ShaderLibrary::StandardLit, {0, 0, 0}, 1.5f, {0.9f, 0.5f, 0.2f, 1});
    // A bright veil over the lit quad's left side and the background, a pane over its right side.
    add("Velmo/Test Veil", {-1.2f, 0.5f, 0}, 0.9f, {1.8f, 1.6f, 0.9f, 0.45f});
    add("Velmo/Test Pane", {1.0f, 1.0f, 0.3f}, 0.8f, {1, 1, 1, 1});

    auto renderer = [&](bool inPass) {
        auto made = std::make_unique<SceneRenderer>();
        made->SetQuality(RenderQuality::Economy);
        made->SetToneMapInPass(inPass);
        std::string error;
        EXPECT_TRUE(made->Initialize(own.Shaders(), error)) << error;
        return made;
    };
    auto inPass = renderer(true), separate = renderer(false);
    auto draw = [&](SceneRenderer& with, const std::string& name) {
        with.Render(own, view, Width, Height);
        auto drawn = ReadFramebuffer(Width, Height);
        EXPECT_TRUE(WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, drawn));
        return drawn;
    };
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        if (second) add("Velmo/Test Veil", {-0.6f, 0.6f, -0.3f}, 0.7f, {0.2f, 0.9f, 1.2f, 0.5f});
        const std::string name = second ? "gfx_blended_two_veils" : "gfx_blended";
        const auto mapped = draw(*inPass, name + "_in_pass");
        EXPECT_EQ(inPass->LastStats().ToneMappedInPass, !second);
        const auto apart = draw(*separate, name + "_separate");
        EXPECT_FALSE(separate->LastStats().ToneMappedInPass);
        int worst = 0;
        for (std::size_t i = 0; i < mapped.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(mapped[i] - apart[i]));
        EXPECT_LE(worst, 1);
        // The veil, the pane and the quad under them are all on screen.
        pixels = mapped;
        EXPECT_GT(At(Width / 2 - 50, Height / 2)[0], 200);
        EXPECT_GT(At(Width / 2 + 40, Height / 2 + 6)[1], 30);
    }
}

}  // namespace
}  // namespace velmo::platform::gfx
