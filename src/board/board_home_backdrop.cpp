#include "board/board_home_backdrop.h"

#include "platform/gfx/shader.h"

namespace velmo {
namespace {

constexpr const char* Vertex = R"(
out vec2 v_Uv;
void main() {
    v_Uv = a_Uv;
    gl_Position = velmo_ViewProjection * (velmo_Model * vec4(a_Position, 1.0));
}
)";

// Everything is placed in screen pixels: the quad only carries the ground plane's depth. Left of the
// slanted line (from the bottom x to the top x) stands the wall, shaded from its colour to its end
// colour towards the top, with a soft shadow cast on the ground beside its edge; the sun is a disc
// near the top right with its own gradient and, on the Solstice board, a warm halo.
constexpr const char* Fragment = R"(
in vec2 v_Uv;
uniform vec4 _GroundColor;
uniform vec4 _WallColor;
uniform vec4 _WallEndColor;
uniform vec4 _SunColor;
uniform vec4 _SunEndColor;
uniform vec4 _ShadowColor;
uniform float _ShadowStrength;
uniform float _IsSolstice;
uniform vec4 _ScreenGeometry;
uniform vec4 _SunGeometry;
void main() {
    vec2 p = gl_FragCoord.xy;
    float h = max(_ScreenGeometry.y, 1.0);
    float k = max(_SunGeometry.w, 0.001);
    float v = clamp(p.y / h, 0.0, 1.0);
    float wallX = mix(_ScreenGeometry.w, _ScreenGeometry.z, v);
    float d = p.x - wallX;
    vec3 ground = _GroundColor.rgb;
    float shadow = _ShadowStrength * exp(-max(d, 0.0) / (90.0 * k)) * step(0.0, d);
    ground = mix(ground, _ShadowColor.rgb, clamp(shadow, 0.0, 1.0));
    vec3 wall = mix(_WallColor.rgb, _WallEndColor.rgb, v);
    float edge = clamp(0.5 - d, 0.0, 1.0);
    vec3 color = mix(ground, wall, edge);
    vec2 toSun = p - _SunGeometry.xy;
    // The third value is the disc's radius: Home sets the player's name and status inside it.
    float radius = _SunGeometry.z;
    float r = length(toSun);
    float disc = clamp(radius - r + 0.5, 0.0, 1.0);
    vec3 sun = mix(_SunColor.rgb, _SunEndColor.rgb, clamp(0.5 - toSun.y / max(radius * 2.0, 1.0), 0.0, 1.0));
    float halo = _IsSolstice * 0.22 * exp(-max(r - radius, 0.0) / (40.0 * k)) * (1.0 - disc);
    color = mix(color, _SunColor.rgb, halo);
    color = mix(color, sun, disc);
    velmo_FragColor = vec4(color, 1.0);
}
)";

}  // namespace

platform::gfx::ShaderSource HomeBackdropShaderSource() {
    platform::gfx::ShaderSource s;
    s.Name = HomeBackdropShader;
    s.Vertex = Vertex;
    s.Fragment = Fragment;
    s.Queue = platform::gfx::ShaderQueue::Opaque;
    s.CastsShadows = false;
    return s;
}

void AddHomeBackdropShader(platform::gfx::ShaderLibrary& library) {
    library.Add(HomeBackdropShaderSource());
}

}  // namespace velmo
