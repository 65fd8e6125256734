#include "platform/gfx_gl/renderer_shaders.h"

namespace velmo::platform::gfx::shaders {

const char* const CommonDeclarations = R"(precision highp float;
precision highp int;
uniform mat4 velmo_Model;
uniform mat4 velmo_ViewProjection;
uniform mat3 velmo_NormalMatrix;
uniform vec3 velmo_CameraPosition;
// xyz the camera's forward axis, w = 1 for an orthographic camera.
uniform vec4 velmo_CameraForward;
)";

const char* const VertexDeclarations = R"(layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
#ifdef VELMO_BAKE_TOP
uniform vec4 velmo_TopLightMap;
#endif
)";

const char* const FragmentDeclarations = R"(precision highp sampler2DShadow;
precision highp samplerCube;
#ifdef VELMO_TONE_MAP_IN_PASS
vec4 velmo_FragColor;
layout(location = 0) out vec4 velmo_ToneMappedColor;
#else
out vec4 velmo_FragColor;
#endif
uniform vec3 velmo_LightDirection;
uniform vec3 velmo_LightColor;
uniform float velmo_HasShadow;
uniform float velmo_ReceiveShadows;
uniform float velmo_ShadowStrength;
uniform float velmo_ShadowDepthBias;
uniform float velmo_ShadowNormalOffset;
uniform float velmo_ShadowTexel;
uniform int velmo_ShadowTaps;
uniform mat4 velmo_LightMatrix;
uniform sampler2DShadow velmo_ShadowMap;
uniform vec3 velmo_SH[9];
uniform float velmo_AmbientIntensity;
uniform samplerCube velmo_ReflectionCube;
uniform float velmo_HasReflection;
uniform float velmo_ReflectionIntensity;
uniform float velmo_ReflectionMips;
uniform float velmo_BoxProjection;
uniform vec3 velmo_ProbePosition;
uniform vec3 velmo_BoxMin;
uniform vec3 velmo_BoxMax;

vec3 VelmoSrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

vec3 VelmoKeyDirection() { return velmo_LightDirection; }

#ifdef VELMO_TONE_MAP_IN_PASS
// Tone mapped in their pass, the opaque objects leave the screen's 8-bit colour, not the scene's
// light: a read of it goes back through the tone curve's inverse, the scene's light at each of the
// 256 levels (interpolated between them), laid out as the curve's texture is (two channels' levels and
// the next ones in each texel, read unfiltered; highp, as the curve's).
uniform highp sampler2D velmo_ToneCurveInverse;
vec3 VelmoUntoneMap(vec3 c) {
    vec3 s = clamp(c, 0.0, 1.0) * 255.0;
    vec3 i = min(floor(s), 254.0);
    vec3 t = i * (1.0 / 256.0) + 0.5 / 256.0;
    vec4 rg = texture(velmo_ToneCurveInverse, t.rg);
    vec2 b = texture(velmo_ToneCurveInverse, t.bb).rg;
    return mix(vec3(rg.xz, b.x), vec3(rg.yw, b.y), s - i);
}
#endif
// The scene's light behind a transparent object, read from the opaque copy.
vec3 VelmoOpaqueRead(sampler2D opaque, vec2 uv) {
#ifdef VELMO_TONE_MAP_IN_PASS
    return VelmoUntoneMap(texture(opaque, uv).rgb);
#else
    return texture(opaque, uv).rgb;
#endif
}
vec3 VelmoKeyColor() { return velmo_LightColor; }

float VelmoShadow(vec3 worldPos, vec3 worldNormal) {
#ifdef VELMO_UNSHADOWED
    // Drawn where no shadow can reach: the lookups go at compile time.
    return 1.0;
#else
    if (velmo_HasShadow < 0.5 || velmo_ReceiveShadows < 0.5) return 1.0;
    // Offset along the normal, more where the light grazes the surface.
    float grazing = 1.0 - clamp(dot(worldNormal, velmo_LightDirection), 0.0, 1.0);
    vec3 p = worldPos + worldNormal * velmo_ShadowNormalOffset * (0.5 + grazing);
    vec4 light = velmo_LightMatrix * vec4(p, 1.0);
    vec3 c = light.xyz / light.w * 0.5 + 0.5;
    if (c.z >= 1.0 || c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0) return 1.0;
    c.z -= velmo_ShadowDepthBias;
#ifdef VELMO_ECONOMY
    // The Economy level's map is filtered over 2 x 2 taps, as far apart as the outer taps of the grid
    // the light asks for (for the game's light, the map's own 2 x 2 grid: the same offsets and order as
    // the loop, so the same light to the bit). Written out, without the loop: a software rasteriser
    // runs a loop whose count is a uniform at least once, even beside a branch that returns first.
    float h = velmo_ShadowTexel * 0.5 * max(float(velmo_ShadowTaps - 1), 0.0);
    float taps = texture(velmo_ShadowMap, vec3(c.xy + vec2(-h, -h), c.z)) +
                 texture(velmo_ShadowMap, vec3(c.xy + vec2(h, -h), c.z)) +
                 texture(velmo_ShadowMap, vec3(c.xy + vec2(-h, h), c.z)) +
                 texture(velmo_ShadowMap, vec3(c.xy + vec2(h, h), c.z));
    return mix(1.0, taps * 0.25, velmo_ShadowStrength);
#else
    float sum = 0.0;
    float centre = float(velmo_ShadowTaps - 1) * 0.5;
    for (int y = 0; y < velmo_ShadowTaps; ++y)
        for (int x = 0; x < velmo_ShadowTaps; ++x)
            sum += texture(velmo_ShadowMap, vec3(c.xy + (vec2(float(x), float(y)) - centre) * velmo_ShadowTexel, c.z));
    float lit = sum / float(velmo_ShadowTaps * velmo_ShadowTaps);
    return mix(1.0, lit, velmo_ShadowStrength);
#endif
#endif
}

vec3 VelmoAmbient(vec3 n) {
    vec3 s = velmo_SH[0] * 0.282095
           + velmo_SH[1] * (0.488603 * n.y) + velmo_SH[2] * (0.488603 * n.z) + velmo_SH[3] * (0.488603 * n.x)
           + velmo_SH[4] * (1.092548 * n.x * n.y) + velmo_SH[5] * (1.092548 * n.y * n.z)
           + velmo_SH[6] * (0.315392 * (3.0 * n.z * n.z - 1.0)) + velmo_SH[7] * (1.092548 * n.x * n.z)
           + velmo_SH[8] * (0.546274 * (n.x * n.x - n.y * n.y));
    return max(s, vec3(0.0)) * velmo_AmbientIntensity;
}

// VelmoAmbient for a normal straight up, written without the terms that vanish there.
vec3 VelmoAmbientUp() {
    vec3 s = velmo_SH[0] * 0.282095 + velmo_SH[1] * 0.488603 - velmo_SH[6] * 0.315392 - velmo_SH[8] * 0.546274;
    return max(s, vec3(0.0)) * velmo_AmbientIntensity;
}

vec3 VelmoReflection(vec3 worldPos, vec3 direction, float roughness) {
    if (velmo_HasReflection < 0.5) return vec3(0.0);
    vec3 d = direction;
    if (velmo_BoxProjection > 0.5) {
        // Where the ray leaves the studio box, seen from the probe.
        vec3 safe = sign(d) * max(abs(d), vec3(1e-5)) + vec3(equal(d, vec3(0.0))) * 1e-5;
        vec3 toMax = (velmo_BoxMax - worldPos) / safe;
        vec3 toMin = (velmo_BoxMin - worldPos) / safe;
        vec3 far = max(toMax, toMin);
        float t = min(min(far.x, far.y), far.z);
        d = worldPos + direction * max(t, 0.0) - velmo_ProbePosition;
    }
    float lod = roughness * velmo_ReflectionMips;
#ifdef VELMO_NEAREST_ROUGH_MIP
    // A rough surface reads the blurred levels (the third on) from the nearest one alone: a level
    // that is whole makes the rasteriser sample one level instead of blending two.
    lod = lod >= 3.0 ? floor(lod + 0.5) : lod;
#endif
    return textureLod(velmo_ReflectionCube, d, lod).rgb * velmo_ReflectionIntensity;
}

// The direction to the viewer from a point of the world.
vec3 VelmoViewFrom(vec3 worldPos) {
    return velmo_CameraForward.w > 0.5 ? -velmo_CameraForward.xyz : normalize(velmo_CameraPosition - worldPos);
}
// A normal that faces away from the viewer turned just past the silhouette towards it.
vec3 VelmoFacing(vec3 n, vec3 v) {
    return dot(n, v) < 0.0 ? normalize(n - v * dot(n, v) * 1.01) : n;
}
// The key light's specular lobe (D V F pi) for a reflectance f0 at roughness a (perceptual squared).
vec3 VelmoKeyLobe(vec3 f0, float a, float nl, float nv, float nh, float lh) {
    const float PI = 3.14159265;
    float a2 = a * a;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (PI * dd * dd + 1e-7);
    float k = a * 0.5;
    float V = 0.25 / ((nl * (1.0 - k) + k) * (nv * (1.0 - k) + k));
#ifdef VELMO_ECONOMY
    // The fifth power as products: a software rasteriser pays a logarithm and an exponential for pow.
    float m = 1.0 - lh;
    float m2 = m * m;
    vec3 F = f0 + (1.0 - f0) * (m2 * m2 * m);
#else
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - lh, 5.0);
#endif
    return D * V * F * PI;
}
// A fitted environment BRDF for the split-sum reflection.
vec3 VelmoEnvironmentBrdf(vec3 f0, float perceptual, float nv) {
    vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = perceptual * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

vec3 VelmoLit(vec3 albedo, float metallic, float smoothness, vec3 worldPos, vec3 n) {
    vec3 v = VelmoViewFrom(worldPos);
    n = VelmoFacing(n, v);
    float perceptual = clamp(1.0 - smoothness, 0.02, 1.0);
    float a = perceptual * perceptual;
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    vec3 diffuse = albedo * (1.0 - metallic);
    vec3 l = velmo_LightDirection;
    vec3 h = normalize(l + v);
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 1e-4);
    float nh = max(dot(n, h), 0.0);
    float lh = max(dot(l, h), 0.0);
    vec3 specular = VelmoKeyLobe(f0, a, nl, nv, nh, lh);
    vec3 direct = (diffuse + specular) * velmo_LightColor * nl * VelmoShadow(worldPos, n);
    vec3 ambient = diffuse * VelmoAmbient(n);
    vec3 env = VelmoReflection(worldPos, reflect(-v, n), perceptual);
    return direct + ambient + env * VelmoEnvironmentBrdf(f0, perceptual, nv);
}
)";

// The slow part of VelmoLit's light over a flat top of a dielectric (metallic 0) at the Economy
// level, and the light of such a top from it: VelmoTopLightTerms gives the environment's reflection
// times its BRDF in rgb and the specular lobe's factor (D V F pi) in a, which VelmoLitTop adds to the
// direct, shadowed and ambient light of the pixel as VelmoLit does. The top faces straight up and is
// seen from above, so VelmoLitTop takes its normal as up: the key light's angle and the ambient light
// are the same at every pixel, and no view direction is needed.
const char* const TopLightFunctions = R"(
#ifdef VELMO_TOP_LIGHT
uniform sampler2D velmo_TopLight;
uniform vec4 velmo_TopLightMap;
vec4 VelmoTopLightTerms(float smoothness, vec3 worldPos, vec3 n) {
    vec3 v = VelmoViewFrom(worldPos);
    n = VelmoFacing(n, v);
    float perceptual = clamp(1.0 - smoothness, 0.02, 1.0);
    float a = perceptual * perceptual;
    vec3 l = velmo_LightDirection;
    vec3 h = normalize(l + v);
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 1e-4);
    float nh = max(dot(n, h), 0.0);
    float lh = max(dot(l, h), 0.0);
    const vec3 f0 = vec3(0.04);
    vec3 env = VelmoReflection(worldPos, reflect(-v, n), perceptual);
    return vec4(env * VelmoEnvironmentBrdf(f0, perceptual, nv).x, VelmoKeyLobe(f0, a, nl, nv, nh, lh).x);
}
vec3 VelmoLitTop(vec3 albedo, vec3 worldPos, vec4 terms) {
    const vec3 up = vec3(0.0, 1.0, 0.0);
    float nl = max(velmo_LightDirection.y, 0.0);
    vec3 direct = (albedo + vec3(terms.a)) * velmo_LightColor * nl * VelmoShadow(worldPos, up);
    return direct + albedo * VelmoAmbientUp() + terms.rgb;
}
#endif
)";

const char* const DepthVertex = R"(layout(location = 0) in vec3 a_Position;
uniform mat4 velmo_Model;
uniform mat4 velmo_LightViewProjection;
void main() {
    gl_Position = velmo_LightViewProjection * (velmo_Model * vec4(a_Position, 1.0));
}
)";

const char* const DepthFragment = R"(precision mediump float;
void main() {}
)";

const char* const PostVertex = R"(out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Exposure, contrast in a logarithmic space around middle grey, the neutral filmic curve, then sRGB.
const char* const ToneMapFunctions = R"(uniform int velmo_ToneMapping;
uniform float velmo_Exposure;
uniform float velmo_Contrast;
uniform float velmo_LowDynamicRange;
float LinearToLogC(float x) {
    return x > 0.011361 ? 0.244161 * log2(5.555556 * x + 0.047996) * 0.30103 + 0.386036 : 5.301883 * x + 0.092819;
}
float LogCToLinear(float x) {
    return x > 0.1530054 ? (exp2(((x - 0.386036) / 0.244161) * 3.321928) - 0.047996) / 5.555556 : (x - 0.092819) / 5.301883;
}
vec3 Filmic(vec3 x) {
    const float a = 0.2, b = 0.29, c = 0.24, d = 0.272, e = 0.02, f = 0.3;
    return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f;
}
vec3 VelmoToneMap(vec3 color) {
    color = max(color, vec3(0.0));
    // A camera without high dynamic range clips the scene before grading, as an 8-bit target would.
    if (velmo_LowDynamicRange > 0.5) color = min(color, vec3(1.0));
    color *= exp2(velmo_Exposure);
    if (velmo_Contrast != 0.0) {
        float k = 1.0 + velmo_Contrast / 100.0;
        color = max(vec3(LogCToLinear((LinearToLogC(color.r) - 0.4135884) * k + 0.4135884),
                         LogCToLinear((LinearToLogC(color.g) - 0.4135884) * k + 0.4135884),
                         LogCToLinear((LinearToLogC(color.b) - 0.4135884) * k + 0.4135884)), vec3(0.0));
    }
    if (velmo_ToneMapping == 1) {
        float whiteScale = 1.0 / Filmic(vec3(5.3)).r;
        color = Filmic(color * whiteScale) * whiteScale;
    }
    color = clamp(color, 0.0, 1.0);
    return mix(color * 12.92, 1.055 * pow(color, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, color));
}
)";

// The same curve read from a texture of it (the Economy level), sampled over sqrt(x / (1 + x)) (all
// of [0, infinity) on [0, 1], along which the curve bends little): the curve before its final clamp,
// already in sRGB. Each texel holds two channels' values and the next ones along the curve (red's
// along the width, green's along the height), so that two unfiltered reads give both ends of the
// stretch for each of the three channels, interpolated here, each channel as a filtered read of the
// curve alone would. Two reads in place of the curve's logarithms, exponentials and powers, which a
// software rasteriser computes in full for every pixel, both sides of each branch included; unfiltered,
// as a filtered read costs this rasteriser about as much again as the interpolation it does. The
// sampler is highp: through a sampler of the default (low) precision, this rasteriser's unfiltered
// read gives nothing outside [0, 1] and rounds what it gives. A camera without high dynamic range
// reads no further than where the scene's 1 lies (velmo_ToneCurveLimit).
const char* const ToneCurveFunctions = R"(uniform highp sampler2D velmo_ToneCurve;
uniform float velmo_ToneCurveLimit;
vec3 VelmoToneMap(vec3 color) {
    vec3 u = min(sqrt(1.0 - 1.0 / (1.0 + max(color, vec3(0.0)))), vec3(velmo_ToneCurveLimit));
    vec3 s = u * (VELMO_TONE_CURVE_TEXELS - 1.0);
    vec3 i = min(floor(s), VELMO_TONE_CURVE_TEXELS - 2.0);
    vec3 t = i * (1.0 / VELMO_TONE_CURVE_TEXELS) + 0.5 / VELMO_TONE_CURVE_TEXELS;
    vec4 rg = texture(velmo_ToneCurve, t.rg);
    vec2 b = texture(velmo_ToneCurve, t.bb).rg;
    return clamp(mix(vec3(rg.xz, b.x), vec3(rg.yw, b.y), s - i), 0.0, 1.0);
}
)";

const char* const PostFragment = R"(precision highp float;
in vec2 v_Uv;
out vec4 fragColor;
uniform sampler2D velmo_Source;
)";

const char* const PostMain = R"(void main() {
    fragColor = vec4(VelmoToneMap(texture(velmo_Source, v_Uv).rgb), 1.0);
}
)";

// A material drawn at the Economy level writes the screen's colour itself: its own main runs under
// another name and the tone mapping follows it.
const char* const InPassPrologue = R"(#define main velmo_MaterialMain
)";

const char* const InPassEpilogue = R"(
#undef main
void main() {
    velmo_MaterialMain();
    velmo_ToneMappedColor = vec4(VelmoToneMap(velmo_FragColor.rgb), velmo_FragColor.a);
}
)";

// A blended material that does not read the opaque copy itself, tone mapped in its pass: blending
// must happen in the scene's light, so it is done here over the opaque picture at the pixel (the
// opaque copy, of which this object is the only blended one over it) and the result written whole.
const char* const InPassCompositeEpilogue = R"(
#undef main
uniform sampler2D velmo_OpaqueBehind;
void main() {
    velmo_MaterialMain();
    vec3 behind = VelmoUntoneMap(texelFetch(velmo_OpaqueBehind, ivec2(gl_FragCoord.xy), 0).rgb);
    float a = clamp(velmo_FragColor.a, 0.0, 1.0);
    velmo_ToneMappedColor = vec4(VelmoToneMap(mix(behind, velmo_FragColor.rgb, a)), 1.0);
}
)";

}  // namespace velmo::platform::gfx::shaders
