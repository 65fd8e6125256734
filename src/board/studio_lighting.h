#pragma once
// The board's photo studio: the key light with soft shadows, two painted HDR environments, the
// box-projected reflection, the ambient probe, the tone mapping and the global values that the
// board's shaders read. Two presets: Prism and the one shared by every other skin.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {
class Camera;
class CubeMap;
class DirectionalLight;
class Node;
class Scene;
}  // namespace velmo::platform::gfx

namespace velmo {

enum class BoardSkin : std::int32_t;

class StudioLighting {
public:
    using Vec3 = platform::gfx::Vec3;
    // The skin values the studio tells apart (the rest share the Solstice studio).
    static constexpr BoardSkin PrismSkin = static_cast<BoardSkin>(0);
    static constexpr BoardSkin SolsticeSkin = static_cast<BoardSkin>(1);
    static constexpr int EnvironmentSize = 128;

    // Builds nothing yet; the objects go under `parent` (the board view's own node).
    StudioLighting(platform::gfx::Scene& scene, platform::gfx::Node& parent);
    // Releases both cube maps, the light and the probe objects.
    ~StudioLighting();
    StudioLighting(const StudioLighting&) = delete;
    StudioLighting& operator=(const StudioLighting&) = delete;

    // Builds the light, the reflection, the ambient set-up and the post-processing
    // once, switches post-processing on for `camera` and applies the Solstice preset.
    void Initialize(platform::gfx::Camera& camera);
    // Applies the preset of `skin` with the current gameplay variant and publishes the global values;
    // paints the preset's environment the first time it is needed.
    void SetTheme(BoardSkin skin);
    // Re-applies the preset when the variant changes.
    void SetGameplayMode(bool enabled);
    // A frame goes out with the current preset (the board view calls it once a frame, before the
    // frame is drawn). The environment in use is kept from now on, so that switching back to it paints
    // nothing again; one painted for a preset that was replaced before any frame showed it (the
    // board's starting look, when the player's own look follows at once) is let go.
    void FrameStarting();

    // A light source painted into an environment: a soft panel or a soft bounce, centred on a unit
    // direction.
    struct PaintedSource {
        bool Softbox;
        Vec3 Centre;
        float Width, Height, Intensity;
        Vec3 Colour;
    };
    // The sources painted into the Prism studio (`ruby`) or the shared one.
    static std::span<const PaintedSource> EnvironmentSources(bool ruby);
    static std::shared_ptr<platform::gfx::CubeMap> BuildEnvironment(bool ruby);
    // Brightness 0..1 of a rectangular soft panel centred on unit `center`, seen in `direction`.
    static float Softbox(Vec3 direction, Vec3 center, float width, float height);
    // Brightness 0..1 of a soft elliptical bounce.
    static float FloorBounce(Vec3 direction, Vec3 center, float width, float height);

    BoardSkin ActiveSkin() const { return activeSkin; }
    bool Gameplay() const { return gameplay; }
    platform::gfx::DirectionalLight* Key() const { return key; }
    // Null until a look has used it, and again once let go (FrameStarting).
    const std::shared_ptr<platform::gfx::CubeMap>& RubyEnvironment() const { return rubyEnvironment; }
    const std::shared_ptr<platform::gfx::CubeMap>& CeramicEnvironment() const { return ceramicEnvironment; }

private:
    platform::gfx::Scene* scene;
    platform::gfx::Node* parent;
    platform::gfx::Node* lightNode = nullptr;
    platform::gfx::Node* probeNode = nullptr;
    std::shared_ptr<platform::gfx::CubeMap> rubyEnvironment;
    std::shared_ptr<platform::gfx::CubeMap> ceramicEnvironment;
    bool rubyShown = false, ceramicShown = false;
    platform::gfx::DirectionalLight* key = nullptr;
    BoardSkin activeSkin = SolsticeSkin;
    bool gameplay = false;
};

}  // namespace velmo
