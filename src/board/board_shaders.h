#pragma once

#include <array>
#include <memory>
#include <string_view>
// The board's own shaders: soft matte ceramic with grain, clear optical glass that refracts and
// absorbs the opaque scene behind it, and the caustic glow that the glass frame throws on the stage.
// Their names and properties are what the board's materials set (board_material_spec.h).

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {
class ShaderLibrary;
struct ShaderSource;
}  // namespace velmo::platform::gfx

namespace velmo {

// The caustic's band starts this far inside the frame's outline as the fragment shifts it along the
// key light: no pixel closer to the frame's centre gets any of its light.
inline constexpr float CausticBandInside = 0.35f;
// Where the caustic fragment puts the frame's outline on the stage (x, z) for a key light towards
// `towardsLight` and a frame `frameHeight` high: shifted away from the light by half the height.
platform::gfx::Vec2 CausticShift(platform::gfx::Vec3 towardsLight, float frameHeight);

platform::gfx::ShaderSource MatteCeramicShaderSource();
platform::gfx::ShaderSource OpticalGlassShaderSource();
platform::gfx::ShaderSource ProjectedCausticShaderSource();

// Adds (or replaces) the three board shaders in a library, before the renderer compiles it.
void AddBoardShaders(platform::gfx::ShaderLibrary& library);

// The board's own shaders by name: every look draws with some of them (the glass and its caustic only
// in the glass look). A renderer told of them ahead (SceneRenderer::NoteShaderInUse) has their
// programs ready for whichever look the player picks.
std::array<std::string_view, 3> BoardShaderNames();

// The scene's whole library: the renderer's standard shaders, the three board shaders and the home
// backdrop. The app's scene is made with this one.
std::shared_ptr<platform::gfx::ShaderLibrary> MakeBoardShaderLibrary();

}  // namespace velmo
