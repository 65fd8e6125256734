#include "board/board_shaders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/board_home_backdrop.h"
#include "board/board_material_spec.h"
#include "platform/gfx/material.h"
#include "platform/gfx/shader.h"

namespace velmo {
namespace {

// Every board shader passes the world position, normal and texture coordinates on; the glass also
// needs its position in the mesh's own frame, where its volume is described.
constexpr const char* SharedVertex = R"(
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec3 v_ObjectPos;
void main() {
    vec4 world = velmo_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = velmo_NormalMatrix * a_Normal;
    v_Uv = a_Uv;
    v_ObjectPos = a_Position;
#ifdef VELMO_BAKE_TOP
    // The top laid flat over the texture of its light.
    gl_Position = vec4((world.xz * velmo_TopLightMap.xy + velmo_TopLightMap.zw) * 2.0 - 1.0, 0.0, 1.0);
#else
    gl_Position = velmo_ViewProjection * world;
#endif
}
)";

// Value noise on a lattice: cheap, stable under motion, and smooth enough to differentiate for the
// grain's bump.
constexpr const char* NoiseFunctions = R"(
float boardHash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float boardNoise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(boardHash(i + vec3(0, 0, 0)), boardHash(i + vec3(1, 0, 0)), f.x),
                   mix(boardHash(i + vec3(0, 1, 0)), boardHash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(boardHash(i + vec3(0, 0, 1)), boardHash(i + vec3(1, 0, 1)), f.x),
                   mix(boardHash(i + vec3(0, 1, 1)), boardHash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float boardGrain(vec3 p) {
    return boardNoise(p) * 0.62 + boardNoise(p * 2.63 + 11.0) * 0.38;
}
// Signed distance to a rounded rectangle of half extents h and corner radius r (negative inside).
float boardRoundedRect(vec2 p, vec2 h, float r) {
    vec2 q = abs(p) - h + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
)";

// Matte ceramic: a fired, unglazed body. The albedo is mottled by a fine grain and the same grain
// dents the normal, so highlights break up the way they do on bisque; the reflectance scales a soft
// glaze sheen. As the studio stage the surface also carries the sweep's glow, strongest behind the
// board and fading towards the edges of the floor.
constexpr const char* CeramicFragment = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec3 v_ObjectPos;
uniform vec4 _BaseColor;
uniform float _Smoothness;
uniform float _Grain;
uniform float _Reflectance;
uniform float _GrainScale;
uniform float _BumpStrength;
uniform float _StudioStage;
uniform vec4 _StageGlow;
// The sweep's glow over the stage: strongest behind the board, fading towards the floor's edges.
float boardStageSweep(vec3 worldPos) {
    vec2 q = (worldPos.xz - vec2(1.5, 6.0)) / vec2(17.0, 13.0);
    return exp(-dot(q, q) * 2.2);
}
void main() {
    vec3 n = normalize(v_Normal);
    // About a quarter of the scale per world unit keeps the grain a few pixels wide on a phone.
    vec3 p = v_WorldPos * (_GrainScale * 0.25);
    float g = boardGrain(p);
#ifndef VELMO_ECONOMY
    // The grain's bump: three more grain samples for its slope. At the Economy level it is left out:
    // the dents it gives the highlights stay under a level of 255 on all but a few pixels of a frame,
    // and the samples are most of the noise a pixel costs on a software rasteriser.
    const float e = 0.35;
    vec3 gradient = vec3(boardGrain(p + vec3(e, 0, 0)) - g, boardGrain(p + vec3(0, e, 0)) - g,
                         boardGrain(p + vec3(0, 0, e)) - g) / e;
    gradient -= n * dot(gradient, n);
    n = normalize(n - gradient * (_BumpStrength * clamp(_Grain * 6.0, 0.0, 1.0) * 0.35));
#endif

    vec3 albedo = _BaseColor.rgb * (1.0 + (g - 0.5) * 2.2 * _Grain);
    // Ceramic stays dielectric; a higher reflectance reads as a slightly wetter glaze.
    float smoothness = clamp(_Smoothness + _Reflectance * 0.12, 0.0, 1.0);
#if defined(VELMO_BAKE_TOP)
    // The stage's slow light, drawn once over its top: the reflection, the specular lobe and the glow.
    if (n.y < 0.999) discard;
    vec4 terms = VelmoTopLightTerms(smoothness, v_WorldPos, n);
    if (_StudioStage > 0.0) terms.rgb += _StageGlow.rgb * (0.42 * boardStageSweep(v_WorldPos) * _StudioStage);
    velmo_FragColor = terms;
#elif defined(VELMO_TOP_LIGHT)
    // Only the stage's flat top takes the keyword (its bevelled rim is an object of its own).
    vec4 terms = texture(velmo_TopLight, v_WorldPos.xz * velmo_TopLightMap.xy + velmo_TopLightMap.zw);
    velmo_FragColor = vec4(VelmoLitTop(albedo, v_WorldPos, terms), _BaseColor.a);
#else
    vec3 color = VelmoLit(albedo, 0.0, smoothness, v_WorldPos, n);

    if (_StudioStage > 0.0)
        color = mix(color, color + _StageGlow.rgb * 0.42, boardStageSweep(v_WorldPos) * _StudioStage);
    velmo_FragColor = vec4(color, _BaseColor.a);
#endif
}
)";

// Optical glass: the opaque scene copy behind the surface is sampled through a refracted offset and
// absorbed along the path through the solid (Beer-Lambert on the tint's complement), so thick rims
// glow deep and thin edges stay clear. The path length is marched through the solid that the
// material describes: a checker's cylinder or the frame's rounded ring with its opening. Over that
// come the studio's reflection with a Fresnel term and a warm edge light at grazing angles.
//
// A checker is a small cast puck, not a pane: light scatters in its dense tint, so most of what
// leaves its face is its own colour, lit like a body, and the board behind only shows through the
// share that the density lets pass. Its rounded rim takes the edge colour as a keyline, so the
// piece keeps its colour and outline over any point, light or dark.
constexpr const char* GlassFragment = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec3 v_ObjectPos;
uniform vec4 _BaseColor;
uniform vec4 _EdgeColor;
uniform float _Smoothness;
uniform vec4 _VolumeBounds;
uniform vec4 _InnerBounds;
uniform float _Shape;
uniform float _Density;
uniform float _IOR;
uniform float _Roughness;
uniform sampler2D _CameraOpaqueTexture;

// How strongly a checker's tint scatters and absorbs per unit of density and thickness, how much of
// the key light glows inside it, and how bright its rim keyline is.
const float CheckerScatter = 0.8;
const float CheckerAbsorption = 1.5;
const float CheckerGlow = 0.5;
const float CheckerRimLight = 0.9;

// The samples of the path's march through the solid.
const int GlassSteps = 24;

// Which solid the glass is: fixed when the material names it by keyword, so that a program marches
// one solid only (a software rasteriser runs both sides of a branch on a uniform); else the uniform.
bool glassIsChecker() {
#if defined(_CHECKER_SOLID)
    return true;
#elif defined(_FRAME_SOLID)
    return false;
#else
    return _Shape > 0.5;
#endif
}

float glassInside(vec3 p) {
    if (glassIsChecker()) {
        // Checker: radius x, height y, resting on y = 0.
        float side = length(p.xz) - _VolumeBounds.x;
        float caps = abs(p.y - _VolumeBounds.y * 0.5) - _VolumeBounds.y * 0.5;
        return max(side, caps);
    }
    // Frame: outer half extents (x, z), height y, corner w; opening half extents (x, y), corner z.
    float outer = boardRoundedRect(p.xz, _VolumeBounds.xz, _VolumeBounds.w);
    float opening = boardRoundedRect(p.xz, _InnerBounds.xy, _InnerBounds.z);
    float caps = abs(p.y - _VolumeBounds.y * 0.5) - _VolumeBounds.y * 0.5;
    return max(max(outer, -opening), caps);
}

#ifdef VELMO_ECONOMY
// The path from a point of the surface along `dir` until the ray leaves the solid, at most `reach`,
// found without a march. The checker's cylinder has a closed form: the ray's span between the side's
// two crossings and the caps' two planes. In the frame's ring the ray leaves through a cap, the outer
// side or into the opening before it could cross the opening (far wider than the reach), so its path
// ends at the nearest of the caps' planes, the outer outline's crossing and the opening's.
float glassSampled(float enter, float leave, float reach) {
    // What the full level's march of GlassSteps samples at the middles of its steps counts of the
    // span [enter, leave], so both levels see the same thickness.
    float dt = reach / float(GlassSteps);
    float first = max(ceil(enter / dt - 0.5), 0.0);
    float last = min(floor(leave / dt - 0.5), float(GlassSteps - 1));
    return max(last - first + 1.0, 0.0) * dt;
}

// Where a ray in the plane (o + d t) crosses a rounded rectangle's outline (half extents h, corner
// radius r, centred): where it crosses the rectangle's side, or, where that lies beyond a corner's
// centre on both axes, on that corner's arc; a ray that meets the rectangle in a corner's piece
// outside the arc and misses the arc never meets the rounded one.
vec2 glassAxisSpan(float o, float d, float h) {
    if (abs(d) < 1e-8) return abs(o) <= h ? vec2(-1e9, 1e9) : vec2(1e9, -1e9);
    vec2 t = (vec2(-h, h) - o) / d;
    return vec2(min(t.x, t.y), max(t.x, t.y));
}
// The crossings (near, far) with the circle of the corner whose piece holds `e`, the corners' centres
// at +-`centre`; an empty span (near above far) where the ray misses it.
vec2 glassCornerCrossings(vec2 o, vec2 d, vec2 e, vec2 centre, float r) {
    vec2 q = o - sign(e) * centre;
    float a = dot(d, d), b = dot(q, d), c = dot(q, q) - r * r;
    float disc = b * b - a * c;
    if (disc < 0.0 || a <= 1e-12) return vec2(1e9, -1e9);
    float root = sqrt(disc);
    return vec2(-b - root, -b + root) / a;
}
// Leaving from inside: the far crossing.
float glassRoundedRectExit(vec2 o, vec2 d, vec2 h, float r) {
    float t = min(glassAxisSpan(o.x, d.x, h.x).y, glassAxisSpan(o.y, d.y, h.y).y);
    vec2 e = o + d * t;
    vec2 centre = h - vec2(r);
    if (abs(e.x) > centre.x && abs(e.y) > centre.y) {
        vec2 arc = glassCornerCrossings(o, d, e, centre, r);
        if (arc.x <= arc.y) t = arc.y;
    }
    return t;
}
// Coming from outside: the first crossing at or after t0 (1e9 for none).
float glassRoundedRectEntry(vec2 o, vec2 d, vec2 h, float r, float t0) {
    vec2 x = glassAxisSpan(o.x, d.x, h.x), y = glassAxisSpan(o.y, d.y, h.y);
    float near = max(max(x.x, y.x), t0), far = min(x.y, y.y);
    if (near > far) return 1e9;
    vec2 e = o + d * near;
    vec2 centre = h - vec2(r);
    if (abs(e.x) > centre.x && abs(e.y) > centre.y) {
        vec2 arc = glassCornerCrossings(o, d, e, centre, r);
        if (arc.x > arc.y || arc.y < t0) return 1e9;
        near = max(arc.x, t0);
    }
    return near;
}

float glassPath(vec3 origin, vec3 dir, float reach) {
    if (glassIsChecker()) {
        float r = _VolumeBounds.x, h = _VolumeBounds.y;
        float a = dot(dir.xz, dir.xz), b = dot(origin.xz, dir.xz), c = dot(origin.xz, origin.xz) - r * r;
        float disc = b * b - a * c;
        if (disc < 0.0) return 0.0;
        float root = sqrt(disc);
        float enter = 0.0, leave = reach;
        if (a > 1e-8) {
            enter = max(enter, (-b - root) / a);
            leave = min(leave, (-b + root) / a);
        } else if (c > 0.0) {
            return 0.0;
        }
        if (abs(dir.y) > 1e-6) {
            float t0 = -origin.y / dir.y, t1 = (h - origin.y) / dir.y;
            enter = max(enter, min(t0, t1));
            leave = min(leave, max(t0, t1));
        } else if (origin.y < 0.0 || origin.y > h) {
            return 0.0;
        }
        return glassSampled(enter, leave, reach);
    }
    // The distance to the ring's walls is at most the true one outside, so each step lands at most
    // on a wall: onto the ring where the ray starts just off a bevel.
    float t = 0.5 * reach / float(GlassSteps);
    float d = glassInside(origin + dir * t);
    for (int i = 0; i < 3 && d > 0.0 && t < reach; ++i) {
        t += d + 1e-3;
        d = glassInside(origin + dir * t);
    }
    if (d > 0.0) return 0.0;
    // Inside, the ray leaves by the nearest of a cap, the outer wall and the opening's wall.
    float leave = reach;
    if (dir.y > 1e-8) leave = min(leave, (_VolumeBounds.y - origin.y) / dir.y);
    if (dir.y < -1e-8) leave = min(leave, -origin.y / dir.y);
    leave = min(leave, glassRoundedRectExit(origin.xz, dir.xz, _VolumeBounds.xz, _VolumeBounds.w));
    leave = min(leave, glassRoundedRectEntry(origin.xz, dir.xz, _InnerBounds.xy, _InnerBounds.z, t));
    return glassSampled(t, leave, reach);
}

// The studio's light on the glass's surface as VelmoLit gives it for a dielectric without a body
// colour (its specular lobe and its reflection), with the key light's shadow given by the caller.
vec3 glassShine(float smoothness, vec3 worldPos, vec3 n, float shadow) {
    vec3 v = VelmoViewFrom(worldPos);
    n = VelmoFacing(n, v);
    float perceptual = clamp(1.0 - smoothness, 0.02, 1.0);
    vec3 l = velmo_LightDirection;
    vec3 h = normalize(l + v);
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 1e-4);
    float nh = max(dot(n, h), 0.0);
    float lh = max(dot(l, h), 0.0);
    const vec3 f0 = vec3(0.04);
    vec3 direct = VelmoKeyLobe(f0, perceptual * perceptual, nl, nv, nh, lh) * velmo_LightColor * nl * shadow;
    vec3 env = VelmoReflection(worldPos, reflect(-v, n), perceptual);
    return direct + env * VelmoEnvironmentBrdf(f0, perceptual, nv);
}
#endif

void main() {
    vec3 n = normalize(v_Normal);
    vec3 view = velmo_CameraForward.w > 0.5 ? normalize(velmo_CameraForward.xyz)
                                           : normalize(v_WorldPos - velmo_CameraPosition);
    float cosine = clamp(dot(-view, n), 0.0, 1.0);

    // Path length through the solid, marched in the mesh's frame.
#ifdef VELMO_ECONOMY
    // The normal matrix is the inverse of the model's turn and scale, transposed: the view goes into
    // the mesh's frame without inverting the model at every pixel.
    vec3 dir = normalize(view * velmo_NormalMatrix);
#else
    mat4 toObject = inverse(velmo_Model);
    vec3 dir = normalize((toObject * vec4(view, 0.0)).xyz);
#endif
    float reach = glassIsChecker() ? 2.0 * _VolumeBounds.x + _VolumeBounds.y : 2.6;
#ifdef VELMO_ECONOMY
    float path = max(glassPath(v_ObjectPos, dir, reach), 0.04);
#else
    const int Steps = GlassSteps;
    float dt = reach / float(Steps);
    float path = 0.0;
    vec3 p = v_ObjectPos + dir * (dt * 0.5);
    for (int i = 0; i < Steps; ++i) {
        if (glassInside(p) < 0.0) path += dt;
        p += dir * dt;
    }
    path = max(path, 0.04);
#endif

    // Refraction shifts the copy of the scene behind the glass.
    vec3 bent = refract(view, n, 1.0 / max(_IOR, 1.0001));
    vec2 size = vec2(textureSize(_CameraOpaqueTexture, 0));
    vec2 uv = gl_FragCoord.xy / size;
    vec2 bend = (bent - view).xy;
#ifdef VELMO_ECONOMY
    // A surface that faces the viewer bends the ray by at most the grazing angle's turn, which is
    // sqrt(2 (1 - 1 / IOR)) between the two unit vectors; only an interpolated normal turned away
    // from the viewer folds the ray back further, and there the Fresnel term below is 1 and keeps
    // nothing of the read. Held to that turn, the read stays near its pixel without changing one,
    // and a picture kept from an earlier frame blends the glass again only close to what changed.
    float turn = sqrt(2.0 * (1.0 - 1.0 / max(_IOR, 1.0001)));
    bend = clamp(bend, vec2(-turn), vec2(turn));
#endif
    vec2 shift = bend * (0.035 + 0.02 * path) * (1.0 + _Roughness);
    vec3 behind = VelmoOpaqueRead(_CameraOpaqueTexture, clamp(uv + shift, vec2(0.0), vec2(1.0)));

    vec3 absorbed = exp(-_Density * path * 1.3 * (vec3(1.0) - clamp(_BaseColor.rgb, 0.0, 1.0)));
    // Light scattered inside the solid: the tint glows where the key light enters.
    float lit = clamp(dot(n, VelmoKeyDirection()), 0.0, 1.0) * 0.6 + 0.4;
    vec3 tint = _BaseColor.rgb * (1.0 - exp(-_Density * path * 0.6)) * VelmoKeyColor() * lit * 0.22;

    float f0 = pow((_IOR - 1.0) / (_IOR + 1.0), 2.0);
    float fresnel = f0 + (1.0 - f0) * pow(1.0 - cosine, 5.0);
#if defined(VELMO_ECONOMY) && !defined(VELMO_GLASS_SHADOWED_SHINE)
    // At the Economy level a checker's shadow serves its body and its shine (VelmoLit would look it
    // up again with a normal that differs only where it faces away from the viewer). The frame's
    // shine goes without it: what falls on the frame (a tray's shadow, a thrown die's) dims only the
    // key light's narrow lobe on clear glass, which stays within a level of the picture there.
    float shadow = glassIsChecker() ? VelmoShadow(v_WorldPos, n) : 1.0;
    vec3 shine = glassShine(_Smoothness * (1.0 - _Roughness), v_WorldPos, n, shadow);
#else
    vec3 shine = VelmoLit(vec3(0.0), 0.0, _Smoothness * (1.0 - _Roughness), v_WorldPos, n);
#endif

    float key = clamp(dot(n, VelmoKeyDirection()) * 0.5 + 0.5, 0.0, 1.0);
    vec3 edge = _EdgeColor.rgb * pow(1.0 - cosine, 3.0) * (0.25 + 0.55 * key);

    vec3 color = behind * absorbed * (1.0 - fresnel) + tint + shine + edge;
    if (glassIsChecker()) {
        // Thickness in heights of the puck: about 1 straight through the face, more through the rim.
        float thickness = path / max(_VolumeBounds.y, 1e-3);
        float scatter = 1.0 - exp(-_Density * thickness * CheckerScatter);
        // Lit like a body, plus the glow of key light that entered through the rim and scattered.
#if defined(VELMO_ECONOMY) && !defined(VELMO_GLASS_SHADOWED_SHINE)
        float bodyShadow = shadow;
#else
        float bodyShadow = VelmoShadow(v_WorldPos, n);
#endif
        vec3 body = _BaseColor.rgb * (VelmoKeyColor() * (clamp(dot(n, VelmoKeyDirection()), 0.0, 1.0) *
                                                         bodyShadow + CheckerGlow) +
                                      VelmoAmbient(n));
        // The rim: where the profile turns away from the viewer, a band of the edge colour.
        float rim = smoothstep(0.25, 0.75, 1.0 - cosine) * (0.55 + 0.45 * key);
        // What does pass through is absorbed more deeply than in a pane, so the board behind the
        // puck shows as a darker, bent image of itself in the puck's own hue.
        vec3 passed = exp(-_Density * thickness * CheckerAbsorption *
                          (vec3(1.0) - clamp(_BaseColor.rgb, 0.0, 1.0)));
        vec3 inside = mix(behind * passed, body, scatter);
        color = mix(inside * (1.0 - fresnel), _EdgeColor.rgb * CheckerRimLight, rim) + shine;
    }
    velmo_FragColor = vec4(color, 1.0);
}
)";

// The light that the glass frame focuses on the stage: a soft band just outside the frame's shadow,
// pushed away from the key light by the frame's height, rippled like light through a lens.
constexpr const char* CausticFragment = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec3 v_ObjectPos;
uniform vec4 _BaseColor;
uniform vec4 _FrameBounds;
uniform float _Intensity;
// The stage's light the caustic adds under which a pixel keeps what it holds: a quarter of a level
// of linear light, which stays under half a level of the screen's colour on the stage's darker
// shades too, where the tone curve climbs faster.
const float CausticUnseen = 0.25 / 255.0;
void main() {
    vec3 key = VelmoKeyDirection();
    vec2 away = key.y > 0.05 ? -key.xz / key.y : vec2(0.0);
    // Where the rim's light lands: the frame shifted by half its height along the light (as
    // CausticShift; the band's inner edge is CausticBandInside, and the light plane is a ring without
    // what lies inside it).
    vec2 q = v_WorldPos.xz - away * (_FrameBounds.w * 0.5);
    float d = boardRoundedRect(q, _FrameBounds.xy, _FrameBounds.z);
    float band = smoothstep(-0.35, 0.15, d) * exp(-max(d, 0.0) * 1.35);
    vec3 light = _BaseColor.rgb * _Intensity;
#ifndef VELMO_CAUSTIC_EVERY_PIXEL
    // The ripple is at most 1: where even the brightest ripple would add under CausticUnseen of
    // light to the stage, the pixel keeps what it holds, and goes before the noise (and, composited,
    // before the read of the picture behind and the tone mapping; a block of pixels all gone is
    // skipped whole).
    if (clamp(band * _BaseColor.a * _Intensity, 0.0, 1.0) * max(max(light.r, light.g), light.b) <
        CausticUnseen)
        discard;
#endif
    float ripple = 0.55 + 0.45 * boardNoise(vec3(q * 2.3, 0.0)) * (0.6 + 0.4 * sin(d * 9.0));
    float glow = clamp(band * ripple, 0.0, 1.0);
    velmo_FragColor = vec4(light, clamp(glow * _BaseColor.a * _Intensity, 0.0, 1.0));
}
)";

// How far the glass fragment reads the opaque copy from its pixel, as a share of the target's size,
// when the refracted and the viewing directions are at most `turn` apart in any axis: the solid is
// the one the fragment marches (its keyword first, then "_Shape"), and the path through it is at most
// the march's reach (and never under the fragment's floor of 0.04).
float GlassReadReach(const platform::gfx::Material& material, float turn) {
    const glm::vec4 bounds = material.GetVector("_VolumeBounds");
    const bool checker =
        material.IsKeywordEnabled(std::string(CheckerSolidKeyword)) ||
        (!material.IsKeywordEnabled(std::string(FrameSolidKeyword)) && material.GetFloat("_Shape") > 0.5f);
    const float reach = checker ? 2.0f * bounds.x + bounds.y : 2.6f;
    return turn * (0.035f + 0.02f * std::max(reach, 0.04f)) *
           (1.0f + std::abs(material.GetFloat("_Roughness")));
}

platform::gfx::ShaderSource Make(std::string_view name, const char* fragment,
                                 platform::gfx::ShaderQueue queue, bool shadows) {
    platform::gfx::ShaderSource s;
    s.Name = std::string(name);
    s.Vertex = SharedVertex;
    s.Fragment = std::string(NoiseFunctions) + fragment;
    s.Queue = queue;
    s.CastsShadows = shadows;
    return s;
}

}  // namespace

platform::gfx::Vec2 CausticShift(platform::gfx::Vec3 towardsLight, float frameHeight) {
    if (!(towardsLight.y > 0.05f)) return {0, 0};
    return -platform::gfx::Vec2{towardsLight.x, towardsLight.z} / towardsLight.y * (frameHeight * 0.5f);
}

platform::gfx::ShaderSource MatteCeramicShaderSource() {
    auto source = Make(MatteCeramicShader, CeramicFragment, platform::gfx::ShaderQueue::Opaque, true);
    // The stage: flat, far larger than the screen, and lit slowly across but for its shadow and grain.
    source.Keywords = {std::string(StageTopKeyword)};
    source.TopLightKeyword = std::string(StageTopKeyword);
    return source;
}

platform::gfx::ShaderSource OpticalGlassShaderSource() {
    // Drawn after the opaque copy is taken; it writes full alpha because it composites the scene
    // behind it itself.
    auto source = Make(OpticalGlassShader, GlassFragment, platform::gfx::ShaderQueue::Transparent, true);
    source.Keywords = {std::string(CheckerSolidKeyword), std::string(FrameSolidKeyword)};
    // The refracted shift of the fragment above, at its largest: bent and view are unit vectors (at
    // most 2 apart in any axis) and the marched path is at most the march's reach.
    source.OpaqueReach = [](const platform::gfx::Material& material) {
        return GlassReadReach(material, 2.0f);
    };
    // The Economy variant holds the two within the grazing turn in each axis.
    source.EconomyOpaqueReach = [](const platform::gfx::Material& material) {
        const float eta = 1.0f / std::max(material.GetFloat("_IOR"), 1.0001f);
        return GlassReadReach(material, std::sqrt(2.0f * (1.0f - eta)));
    };
    return source;
}

platform::gfx::ShaderSource ProjectedCausticShaderSource() {
    return Make(ProjectedCausticShader, CausticFragment, platform::gfx::ShaderQueue::Transparent, false);
}

std::array<std::string_view, 3> BoardShaderNames() {
    return {MatteCeramicShader, OpticalGlassShader, ProjectedCausticShader};
}

void AddBoardShaders(platform::gfx::ShaderLibrary& library) {
    library.Add(MatteCeramicShaderSource());
    library.Add(OpticalGlassShaderSource());
    library.Add(ProjectedCausticShaderSource());
}

std::shared_ptr<platform::gfx::ShaderLibrary> MakeBoardShaderLibrary() {
    auto library = std::make_shared<platform::gfx::ShaderLibrary>();
    AddBoardShaders(*library);
    AddHomeBackdropShader(*library);
    return library;
}

}  // namespace velmo
