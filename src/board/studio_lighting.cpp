/*
 * Lights the board scene: one shadowed key light, flat ambient colours, an ambient probe and a
 * reflection cube map painted in code. Initialize builds the nodes and fixed settings and ends in
 * SetTheme, which does the real work: it picks a preset, aims the key, and hands the scene and the
 * shader globals the matching environment. Environments are painted on first use and cached in two
 * members, so a later switch mostly copies values. SetGameplayMode flips a flag and runs SetTheme
 * again. FrameStarting drops a cached environment that was painted but has not been on screen.
 */
#include "board/studio_lighting.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/gfx/camera.h"
#include "platform/gfx/lighting.h"
#include "platform/gfx/node.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/texture.h"

namespace velmo {

using platform::gfx::Color;
using platform::gfx::CubeFace;
using platform::gfx::CubeMap;
using platform::gfx::NormalizedOrZero;
using platform::gfx::Vec3;
using platform::gfx::Vec4;

namespace {

// Filled by position in the two constants below, so a field added or moved here must be added or
// moved there too. The Gameplay values replace their plain counterparts while gameplay mode is on;
// both presets then use a steeper, weaker key.
struct Preset {
    float Pitch, GameplayPitch, Yaw;
    Color KeyColor;
    float Intensity, GameplayIntensity;
    Color Sky, Equator, Ground;
    Color Uniform, Up;
    float ReflectionIntensity;
};

constexpr Preset PrismPreset{40,
                             50,
                             -135,
                             {1, 0.84f, 0.82f, 1},
                             1.1f,
                             1,
                             {0.19f, 0.12f, 0.17f, 1},
                             {0.095f, 0.04f, 0.065f, 1},
                             {0.03f, 0.008f, 0.018f, 1},
                             {0.27f, 0.2f, 0.19f, 1},
                             {0.08f, 0.07f, 0.07f, 1},
                             1};
constexpr Preset SharedPreset{38,
                              52,
                              135,
                              {1, 0.97f, 0.94f, 1},
                              1.15f,
                              0.98f,
                              {0.23f, 0.25f, 0.31f, 1},
                              {0.12f, 0.105f, 0.095f, 1},
                              {0.065f, 0.045f, 0.035f, 1},
                              {0.31f, 0.285f, 0.255f, 1},
                              {0.05f, 0.056f, 0.06f, 1},
                              0.32f};

// The scene's reflection settings and the shader globals both read these three constants.
// Initialize repeats the position as a literal for the probe node, so change the two together.
constexpr Vec4 StudioPosition{0, 1, 0, 1};
constexpr Vec4 StudioBoxMin{-15, -8, -14, 0};
constexpr Vec4 StudioBoxMax{15, 16, 14, 0};

using Source = StudioLighting::PaintedSource;

// Centres are unit directions, which the panel maths relies on without normalising. Here the
// softboxes (true) sit above the horizon and the floor bounces (false) below it.
const Source PrismSources[] = {
    {true, {0.651926f, 0.6017779f, 0.46136305f}, 0.25f, 0.4f, 3.2f, {1, 0.68f, 0.46f}},
    {true, {-0.740704f, 0.28026637f, -0.6105803f}, 0.055f, 0.66f, 3.8f, {1, 0.83f, 0.66f}},
    {true, {0, 0.8411784f, 0.5407576f}, 0.72f, 0.045f, 2.6f, {1, 0.69f, 0.52f}},
    {false, {-0.35392123f, -0.67058766f, -0.6519602f}, 0.23f, 0.16f, 0.7f, {1, 0.22f, 0.15f}},
    {false, {0.4060174f, -0.6274814f, -0.6643921f}, 0.2f, 0.14f, 0.55f, {1, 0.12f, 0.25f}},
    {true, {-0.319936f, 0.679864f, 0.659868f}, 0.24f, 0.3f, 0.45f, {0.5f, 0.56f, 0.85f}},
};
const Source SolsticeSources[] = {
    {true, {-0.54838467f, 0.6480909f, 0.52844334f}, 0.3f, 0.4f, 0.75f, {1, 0.89f, 0.73f}},
};

// Equal ends answer 0 rather than dividing by zero.
float InverseLerp(float a, float b, float value) {
    if (a == b) return 0;
    return std::clamp((value - a) / (b - a), 0.0f, 1.0f);
}

float Smoothstep(float t) {
    return t * t * (3 - 2 * t);
}

// The panel's horizontal and vertical axes; R is zero when the centre points straight up or down.
void PanelAxes(platform::gfx::Vec3 center, platform::gfx::Vec3& r, platform::gfx::Vec3& u) {
    r = NormalizedOrZero(glm::cross(center, platform::gfx::Vec3{0, 1, 0}));
    // Unit length only if the centre is. When R is zero this is zero too, and the source then
    // covers the whole half of the sphere around its centre.
    u = glm::cross(r, center);
}

// Projects the direction onto the plane touching the sphere at the centre, so width and height are
// half extents measured as tangents. The light is full up to 72 % of each and fades to nothing at
// the edge: with width 0.25 it is full to x = 0.18, half at 0.215 and zero from 0.25.
float SoftboxOnAxes(Vec3 direction, Vec3 center, Vec3 r, Vec3 u, float width, float height) {
    float s = glm::dot(direction, center);
    // Directions at or behind the plane through the origin would divide by zero or light a
    // mirrored panel on the far side.
    if (s <= 0) return 0;
    float x = std::abs(glm::dot(direction, r)) / s;
    float y = std::abs(glm::dot(direction, u)) / s;
    float fx = Smoothstep(InverseLerp(0.72f * width, width, x));
    float fy = Smoothstep(InverseLerp(0.72f * height, height, y));
    return (1 - fx) * (1 - fy);
}

// The same projection with a Gaussian falloff instead of an edge: at x equal to the width the
// value is still exp(-1), about 0.37, so the glow reaches beyond its nominal size.
float FloorBounceOnAxes(Vec3 direction, Vec3 center, Vec3 r, Vec3 u, float width, float height) {
    float s = glm::dot(direction, center);
    if (s <= 0) return 0;
    float x = glm::dot(direction, r) / (s * width);
    float y = glm::dot(direction, u) / (s * height);
    return std::exp(-x * x - y * y);
}

// A source with its panel's axes worked out once for all the texels it lights.
struct SourceOnAxes {
    const Source* Panel;
    Vec3 R, U;
};

}  // namespace

// Keeps plain pointers and owns neither object. The scene must outlive this one, because the
// destructor still writes to it.
StudioLighting::StudioLighting(platform::gfx::Scene& scene, platform::gfx::Node& parent)
    : scene(&scene), parent(&parent) {}

StudioLighting::~StudioLighting() {
    // The light and probe nodes go with the parent when it is destroyed; release what the scene holds.
    if (scene->Reflection.Cube == rubyEnvironment || scene->Reflection.Cube == ceramicEnvironment)
        scene->Reflection.Cube.reset();
    auto studio = scene->GetGlobalTexture("_VelmoStudio");
    // Clears the global only if it is still one of our cubes, so a texture set by someone else
    // stays. The null test keeps an unset global from matching an environment that was never
    // painted.
    if (studio && (studio == rubyEnvironment || studio == ceramicEnvironment))
        scene->SetGlobalTexture("_VelmoStudio", nullptr);
    rubyEnvironment.reset();
    ceramicEnvironment.reset();
}

void StudioLighting::Initialize(platform::gfx::Camera& camera) {
    lightNode = &parent->CreateChild("Architectural sunlight");
    key = &lightNode->AddComponent<platform::gfx::DirectionalLight>();
    key->Shadows = true;
    key->ShadowStrength = 1;
    key->ShadowBias = 0.002f;
    key->ShadowNormalBias = 0.009f;
    key->SoftShadowTaps = 4;

    // The environments are painted when a look first needs them (SetTheme): a start on any board but
    // Prism never paints the Prism studio.

    probeNode = &parent->CreateChild("Studio environment reflections");
    probeNode->SetLocalPosition({0, 1, 0});
    // Custom mode: the probe shows a given cube map and never renders the scene. Its box, centred 3
    // above the probe and 30 x 24 x 28 large, is the studio box of the global values.
    scene->Reflection.BoxProjection = true;
    scene->Reflection.ProbePosition = Vec3(StudioPosition);
    scene->Reflection.BoxMin = Vec3(StudioBoxMin);
    scene->Reflection.BoxMax = Vec3(StudioBoxMax);
    scene->AmbientIntensity = 1;

    scene->PostProcess.Mode = platform::gfx::ToneMapping::Neutral;
    scene->PostProcess.PostExposure = 0;
    scene->PostProcess.Contrast = 4;
    camera.PostProcessing = true;

    // Comes last because it needs the key light made above; it also overwrites the shadow
    // strength.
    SetTheme(SolsticeSkin);
}

// Every skin but Prism shares one preset and one environment. Works without a key light too,
// skipping only the light's own values and its direction global.
void StudioLighting::SetTheme(BoardSkin skin) {
    activeSkin = skin;
    const Preset& p = skin == PrismSkin ? PrismPreset : SharedPreset;
    if (key) {
        key->GetNode().SetLocalRotation(
            platform::gfx::EulerDegrees(gameplay ? p.GameplayPitch : p.Pitch, p.Yaw, 0));
        key->LightColor = p.KeyColor;
        key->Intensity = gameplay ? p.GameplayIntensity : p.Intensity;
        key->ShadowStrength = gameplay ? 0.72f : 1.0f;
    }
    scene->AmbientSky = p.Sky;
    scene->AmbientEquator = p.Equator;
    scene->AmbientGround = p.Ground;
    platform::gfx::SphericalHarmonicsL2 probe;
    probe.Clear();
    probe.AddAmbientLight(p.Uniform);
    probe.AddDirectionalLight({0, 1, 0}, p.Up, 1);
    scene->AmbientProbe = probe;

    // A reference to the cache member, so the painting below is stored there. It is null before
    // the first use and again after FrameStarting has released it.
    auto& cube = skin == PrismSkin ? rubyEnvironment : ceramicEnvironment;
    if (!cube) cube = BuildEnvironment(skin == PrismSkin);
    scene->Reflection.Cube = cube;
    scene->Reflection.Intensity = p.ReflectionIntensity;

    scene->SetGlobalTexture("_VelmoStudio", cube);
    scene->SetGlobalVector("_VelmoStudioPosition", StudioPosition);
    scene->SetGlobalVector("_VelmoStudioBoxMin", StudioBoxMin);
    scene->SetGlobalVector("_VelmoStudioBoxMax", StudioBoxMax);
    // Must follow the rotation above, since the direction comes from the light's current
    // orientation.
    if (key) scene->SetGlobalVector("_VelmoKeyDirection", Vec4(key->TowardsLight(), 0));
}

void StudioLighting::SetGameplayMode(bool enabled) {
    if (enabled == gameplay) return;
    // Set before SetTheme, which reads it to choose between the two sets of key values.
    gameplay = enabled;
    SetTheme(activeSkin);
}

// Initialize always paints the shared environment, so a start on Prism holds both. If SetTheme
// chose Prism before the first frame, this call marks Prism shown and frees the other; going back
// later repaints it. Once both have been shown, both are kept and switching costs no painting.
void StudioLighting::FrameStarting() {
    const bool ruby = activeSkin == PrismSkin;
    (ruby ? rubyShown : ceramicShown) = true;
    if (ruby && !ceramicShown) ceramicEnvironment.reset();
    if (!ruby && !rubyShown) rubyEnvironment.reset();
}

std::shared_ptr<CubeMap> StudioLighting::BuildEnvironment(bool ruby) {
    constexpr int Size = EnvironmentSize;
    auto cube = std::make_shared<CubeMap>(Size, true);
    cube->Name = ruby ? "PRISM HDR studio" : "SOLSTICE HDR studio";
    cube->Filter = platform::gfx::TextureFilter::Trilinear;
    // Each face is painted on its own thread (the faces share nothing; the texels come out the same
    // as painted one by one), so the start waits for one face rather than six.
    std::vector<SourceOnAxes> sources;
    // The stored pointers stay valid because the span views static arrays, not a temporary copy.
    for (const auto& s : EnvironmentSources(ruby)) {
        SourceOnAxes& source = sources.emplace_back(SourceOnAxes{&s, {}, {}});
        PanelAxes(s.Centre, source.R, source.U);
    }
    auto paintFace = [&cube, &sources, ruby](CubeFace face) {
        for (int i = 0; i < Size; ++i)
            for (int j = 0; j < Size; ++j) {
                Vec3 direction = CubeMap::TexelDirection(face, j, i, Size);
                // Height as 0 to 1: 0 straight down, 0.5 at the horizon, 1 straight up. It blends
                // the background, for Prism from (0.018, 0.003, 0.009) to (0.11, 0.065, 0.08).
                float d = std::clamp(direction.y * 0.5f + 0.5f, 0.0f, 1.0f);
                Vec3 rgb = ruby ? Vec3{0.018f + 0.092f * d, 0.003f + 0.062f * d, 0.009f + 0.071f * d}
                                : Vec3{0.04f + 0.19f * d, 0.027f + 0.213f * d, 0.018f + 0.262f * d};
                // Gathers the sources' strength without their colour, on top of 1: the middle of
                // the single Solstice softbox gets 1.75.
                float alpha = 1;
                for (const auto& [s, r, u] : sources) {
                    float b = s->Softbox ? SoftboxOnAxes(direction, s->Centre, r, u, s->Width, s->Height)
                                         : FloorBounceOnAxes(direction, s->Centre, r, u, s->Width, s->Height);
                    rgb += s->Colour * (s->Intensity * b);
                    alpha += s->Intensity * b;
                }
                cube->SetPixel(face, j, i, Color(rgb, alpha));
            }
    };
    std::vector<std::thread> painters;
    // Starts at 1 because the calling thread paints PositiveX itself, which relies on that face
    // having the value 0.
    for (int f = 1; f < 6; ++f) painters.emplace_back(paintFace, static_cast<CubeFace>(f));
    paintFace(CubeFace::PositiveX);
    // The painters hold references to locals of this function and write into the cube, so all must
    // finish before Apply and before the return.
    for (auto& painter : painters) painter.join();
    cube->Apply(true);
    return cube;
}

// Gives the same value as the painter for one source, but works out the axes on every call.
float StudioLighting::Softbox(Vec3 direction, Vec3 center, float width, float height) {
    Vec3 r, u;
    PanelAxes(center, r, u);
    return SoftboxOnAxes(direction, center, r, u, width, height);
}

float StudioLighting::FloorBounce(Vec3 direction, Vec3 center, float width, float height) {
    Vec3 r, u;
    PanelAxes(center, r, u);
    return FloorBounceOnAxes(direction, center, r, u, width, height);
}

std::span<const StudioLighting::PaintedSource> StudioLighting::EnvironmentSources(bool ruby) {
    if (ruby) return PrismSources;
    return SolsticeSources;
}

}  // namespace velmo
