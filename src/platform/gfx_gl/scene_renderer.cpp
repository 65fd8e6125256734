#include "platform/gfx_gl/scene_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/packing.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/log.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/half_float.h"
#include "platform/gfx/line_strip.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"
#include "platform/gfx_gl/renderer_shaders.h"
#include "platform/gl/gl_program.h"

namespace velmo::platform::gfx {

namespace {

constexpr int FullShadowMapSize = 2048;
constexpr int EconomyShadowMapSize = 1024;
// A whole picture's parts at the Economy level (SetPartTriangles): the board's triangles in about ten
// parts, of which two may wait to be drawn while the next is given.
constexpr int EconomyPartTriangles = 16000;
constexpr std::size_t PartsInFlight = 2;
constexpr GLuint64 PartWaitNanoseconds = 1'000'000'000;
// The key bit of a program that tone maps in its own pass (keyword variants use the low eight).
constexpr unsigned InPassVariant = 1u << 8;
// The key bit of the program that draws a flat top's slow light into its texture.
constexpr unsigned TopBakeVariant = 1u << 9;
// The key bit of a flat top's program without shadow lookups, for the part of the screen where no
// caster's shadow can fall on it (Economy).
constexpr unsigned UnshadowedVariant = 1u << 10;
constexpr int ShadowUnit = 0, ReflectionUnit = 1, OpaqueUnit = 2, TopLightUnit = 3, ToneCurveUnit = 4,
              ToneCurveInverseUnit = 5, FirstMaterialUnit = 6;
// The longer side of a flat top's light texture, in texels (the light it holds changes slowly).
constexpr int TopLightTexels = 256;
// The tone curve's texture at the Economy level (SetToneCurveTexture): texels along each side, over
// sqrt(x / (1 + x)).
constexpr int ToneCurveTexels = 128;
// The tone curve's inverse (Economy): one texel for each level of an 8-bit channel, along each side.
constexpr int ToneCurveLevels = 256;

using Clock = std::chrono::steady_clock;

// One channel of the tone-mapping shader's curve for `post` (exposure, contrast, the neutral curve),
// before its final clamp to [0, 1], sRGB-encoded past 1 as below it and held under 4 (a level that
// clamps to 1 all the same), and below 0 where contrast takes the darkest light under black (the
// shader's curve holds it at 0 there): read from a texture and clamped there, it keeps both of the
// clamp's corners, which texels interpolated across them would round off.
float ToneCurveBeforeClamp(const PostProcessSettings& post, float x) {
    auto logC = [](float v) {
        return v > 0.011361f ? 0.244161f * std::log2(5.555556f * v + 0.047996f) * 0.30103f + 0.386036f
                             : 5.301883f * v + 0.092819f;
    };
    auto linear = [](float v) {
        return v > 0.1530054f ? (std::exp2(((v - 0.386036f) / 0.244161f) * 3.321928f) - 0.047996f) / 5.555556f
                              : (v - 0.092819f) / 5.301883f;
    };
    auto filmic = [](float v) {
        constexpr float a = 0.2f, b = 0.29f, c = 0.24f, d = 0.272f, e = 0.02f, f = 0.3f;
        return (v * (a * v + c * b) + d * e) / (v * (a * v + b) + d * f) - e / f;
    };
    float c = std::max(x, 0.0f) * std::exp2(post.PostExposure);
    if (post.Contrast != 0) {
        const float k = 1 + post.Contrast / 100.0f;
        c = linear((logC(c) - 0.4135884f) * k + 0.4135884f);
    }
    if (post.Mode == ToneMapping::Neutral) {
        const float whiteScale = 1 / filmic(5.3f);
        c = filmic(c * whiteScale) * whiteScale;
    }
    c = std::min(c, 4.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// The scene's light that the tone curve for `post` takes to `level` of 255: the least that reaches
// the level's middle, found by halving on the curve (which never falls); 0 below the curve's foot and
// the curve's top where it ends under the level. A camera that clips the scene at 1 first leaves no
// level above the one 1 reaches, and the same light below it, so one inverse serves both.
float ToneCurveInverse(const PostProcessSettings& post, int level) {
    const float target = static_cast<float>(level) / static_cast<float>(ToneCurveLevels - 1);
    constexpr float top = 64.0f;
    auto mapped = [&](float x) {
        return std::clamp(ToneCurveBeforeClamp(post, std::min(x, top)), 0.0f, 1.0f);
    };
    if (mapped(0) >= target) return 0;
    if (mapped(top) < target) return top;
    float lo = 0, hi = top;
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        (mapped(mid) >= target ? hi : lo) = mid;
    }
    return hi;
}

// A curve's table of `n` values as the texture the shaders read it from (ToneCurveFunctions,
// VelmoUntoneMap): n x n texels of four channels, the one at (x, y) holding the values at x and x + 1
// and those at y and y + 1, so that one unfiltered read finds both ends of the stretch on which two
// channels lie and the shader interpolates between them itself, as a filtered read would (a filtered
// read takes four texels and weighs them, which a software rasteriser pays for at every pixel).
std::vector<float> CurvePairTexels(const std::vector<float>& table) {
    const std::size_t n = table.size();
    auto next = [&](std::size_t i) { return table[std::min(i + 1, n - 1)]; };
    std::vector<float> texels(n * n * 4);
    for (std::size_t y = 0; y < n; ++y)
        for (std::size_t x = 0; x < n; ++x) {
            float* texel = &texels[(y * n + x) * 4];
            texel[0] = table[x];
            texel[1] = next(x);
            texel[2] = table[y];
            texel[3] = next(y);
        }
    return texels;
}

float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
Vec4 ColorToLinear(Color c) {
    return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a};
}

struct UniformInfo {
    GLint Location = -1;
    GLenum Type = 0;
    GLint Size = 1;
};

struct Program {
    GLuint Id = 0;
    std::string Name;
    std::unordered_map<std::string, UniformInfo> Uniforms;
    bool Transparent = false;
    bool CastsShadows = true;
    // Where the program comes in the library (each keyword variant after its shader): draws sort by it,
    // so that two renderers of one library draw a scene in the same order.
    int Order = 0;
    // The keyword mask, with InPassVariant for an in-pass program: with the name, the program's key.
    unsigned Mask = 0;
    // The same material tone mapping in its own pass (Economy), or none.
    const Program* InPass = nullptr;
    // A blended in-pass program that does not read the opaque copy: its pass composites it over the
    // opaque picture at its pixel (shaders::InPassCompositeEpilogue).
    bool Composited = false;
    // How far from its pixel the shader reads the opaque copy (ShaderSource::OpaqueReach).
    std::function<float(const Material&)> OpaqueReach;
    // For a variant that reads a flat top's light (ShaderSource::TopLightKeyword, Economy): the program
    // that draws that light, and the same program without shadow lookups (compiled once a frame has
    // wanted it).
    const Program* TopBake = nullptr;
    const Program* Unshadowed = nullptr;

    void Collect() {
        GLint count = 0;
        glGetProgramiv(Id, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[256];
            GLsizei length = 0;
            UniformInfo info;
            glGetActiveUniform(Id, i, sizeof name, &length, &info.Size, &info.Type, name);
            std::string key(name, length);
            if (auto bracket = key.find('['); bracket != std::string::npos) key.resize(bracket);
            info.Location = glGetUniformLocation(Id, name);
            Uniforms[key] = info;
        }
    }
    const UniformInfo* Find(const std::string& name) const {
        auto it = Uniforms.find(name);
        return it == Uniforms.end() ? nullptr : &it->second;
    }
    GLint Location(const std::string& name) const {
        auto* u = Find(name);
        return u ? u->Location : -1;
    }
};

bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_2D_SHADOW;
}

void SetVectorUniform(const UniformInfo& u, Vec4 v) {
    switch (u.Type) {
        case GL_FLOAT:
            glUniform1f(u.Location, v.x);
            break;
        case GL_FLOAT_VEC2:
            glUniform2f(u.Location, v.x, v.y);
            break;
        case GL_FLOAT_VEC3:
            glUniform3f(u.Location, v.x, v.y, v.z);
            break;
        case GL_FLOAT_VEC4:
            glUniform4f(u.Location, v.x, v.y, v.z, v.w);
            break;
        case GL_INT:
        case GL_BOOL:
            glUniform1i(u.Location, static_cast<int>(v.x));
            break;
        default:
            break;
    }
}

struct GpuMesh {
    std::weak_ptr<Mesh> Source;
    std::uint64_t Version = 0;
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    GLsizei IndexCount = 0;
};

struct GpuTexture {
    std::weak_ptr<Texture> Source;
    std::uint64_t Version = 0;
    GLuint Id = 0;
    GLenum Target = GL_TEXTURE_2D;
    int Mips = 1;
};

// A screen rectangle of pixels [X0, X1) x [Y0, Y1); empty when either side is not positive.
struct Rect {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(X1 - X0) * (Y1 - Y0); }
    void Add(const Rect& r) {
        if (r.Empty()) return;
        if (Empty()) {
            *this = r;
            return;
        }
        X0 = std::min(X0, r.X0), Y0 = std::min(Y0, r.Y0);
        X1 = std::max(X1, r.X1), Y1 = std::max(Y1, r.Y1);
    }
    Rect Meet(const Rect& r) const {
        return {std::max(X0, r.X0), std::max(Y0, r.Y0), std::min(X1, r.X1), std::min(Y1, r.Y1)};
    }
    Rect Grown(int dx, int dy) const { return Empty() ? *this : Rect{X0 - dx, Y0 - dy, X1 + dx, Y1 + dy}; }
    bool operator==(const Rect&) const = default;
};

// A few screen rectangles that never overlap, so that what is drawn into each of them meets every pixel
// once (blending included). A rectangle that is added joins the ones it overlaps or comes near, and
// those whose common box is little larger than the two: what moves far apart (the checker in the air,
// the stack it left, the dice) is drawn again each in its own part of the screen, what moves together
// in one part. Each part costs a pass over the objects that meet it, so there are a few at most.
class RectSet {
public:
    static constexpr int MaxParts = 4;
    // Closer than this (in pixels), two parts are drawn as one.
    static constexpr int Gap = 24;

    RectSet() = default;
    explicit RectSet(const Rect& r) { Add(r); }

    void Add(Rect r) {
        if (r.Empty()) return;
        for (std::size_t i = 0; i < parts.size();) {
            if (!Joins(parts[i], r)) {
                ++i;
                continue;
            }
            r = Box(parts[i], r);
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        }
        parts.push_back(r);
        if (parts.size() <= MaxParts) return;
        // Too many: the two whose box adds the fewest pixels become one.
        std::size_t a = 0, b = 1;
        long long best = -1;
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                const long long extra = Box(parts[i], parts[j]).Area() - parts[i].Area() - parts[j].Area();
                if (best < 0 || extra < best) best = extra, a = i, b = j;
            }
        const Rect joined = Box(parts[a], parts[b]);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(b));
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(a));
        Add(joined);
    }
    void Add(const RectSet& other) {
        for (const Rect& r : other.parts) Add(r);
    }
    // Each part cut to `r` (they still do not overlap).
    RectSet Meet(const Rect& r) const {
        RectSet cut;
        for (const Rect& p : parts)
            if (const Rect m = p.Meet(r); !m.Empty()) cut.parts.push_back(m);
        return cut;
    }
    bool Empty() const { return parts.empty(); }
    long long Area() const {
        long long area = 0;
        for (const Rect& p : parts) area += p.Area();
        return area;
    }
    const std::vector<Rect>& Parts() const { return parts; }

private:
    static Rect Box(const Rect& a, const Rect& b) {
        return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
    }
    static bool Joins(const Rect& a, const Rect& b) {
        if (!a.Grown(Gap, Gap).Meet(b).Empty()) return true;
        return Box(a, b).Area() * 4 <= (a.Area() + b.Area()) * 5;
    }
    std::vector<Rect> parts;
};

// One prepared draw: everything the GL pass needs, computed on the CPU first.
struct DrawItem {
    const Program* ProgramOf = nullptr;
    const Material* MaterialOf = nullptr;
    std::shared_ptr<Mesh> MeshOf;
    Mat4 Model{1};
    glm::mat3 Normal{1};
    bool Receive = true;
    float Depth = 0;
    // The renderer component that asked for the draw, and whether it is drawn over the still image.
    const void* Owner = nullptr;
    bool Moving = false;
    Bounds World;
    // Whether the depth pre-pass draws it: not when its triangles are many for the pixels it covers.
    bool PrePass = true;
    // The pixels it may cover (computed for a frame over the still image).
    Rect Screen;
};

// What a frame draws of one opaque object or shadow caster: when every field is as it was, the object
// looks as it did.
struct ObjectKey {
    const Program* ProgramOf = nullptr;
    const Mesh* MeshOf = nullptr;
    std::uint64_t MeshVersion = 0;
    const Material* MaterialOf = nullptr;
    std::uint64_t MaterialVersion = 0;
    std::uint64_t TextureVersions = 0;
    Mat4 Model{1};
    bool Receive = true;
    bool Casts = false;
    bool Drawn = false;
    // Follows from the mesh and the placement; kept to find where the object was.
    Vec3 WorldMin{0}, WorldMax{0};
    friend bool operator==(const ObjectKey&, const ObjectKey&) = default;
};

// A transparent object as a frame draws it, and the pixels it may cover.
struct GlassEntry {
    ObjectKey Key;
    Rect Screen;
    // How far (in pixels, each axis) it reads the opaque copy away from its own pixel; -1 for not at all.
    int ReachX = -1, ReachY = -1;
};

struct LineItem {
    const Program* ProgramOf = nullptr;
    const Material* MaterialOf = nullptr;
    std::vector<Vec3> Triangles;
};

}  // namespace

struct SceneRenderer::State {
    bool initialized = false;
    bool floatTargets = false;
    std::map<std::pair<std::string, unsigned>, Program> programs;
    std::vector<std::weak_ptr<const Shader>> shaders;
    Program depth, post;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    GLuint shadowFbo = 0, shadowTexture = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint opaqueFbo = 0, opaqueColor = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint emptyVao = 0;
    int targetWidth = 0, targetHeight = 0;
    RenderStats stats;
    std::optional<RenderQuality> quality;
    bool releaseUploadedPixels = false;
    int shadowMapSize = FullShadowMapSize;
    GLenum shadowFormat = GL_DEPTH_COMPONENT24;
    // What the shadow map holds: the light's matrix and every caster's mesh, version and placement.
    // A frame with the same key reuses the map.
    std::vector<std::uint32_t> shadowKey, nextShadowKey;
    bool shadowValid = false;
    // Whether the map was drawn in a frame with nothing moving (a whole picture of the board at rest).
    bool shadowSettled = false;
    // The map before it, kept when a board at rest gave way to another at rest with other casters (a
    // look of another family: its frame and ground lie elsewhere), so that going back draws neither.
    // Made the first time that happens; a frame whose key is the kept one's swaps the two.
    GLuint keptShadowFbo = 0, keptShadowTexture = 0;
    std::vector<std::uint32_t> keptShadowKey;
    bool keptShadowValid = false;
    bool keepLookBefore = true;

    std::vector<DrawItem> opaque, transparent, casters;
    std::vector<LineItem> lines;

    // The slow light of each flat top drawn with it (ShaderSource::TopLightKeyword), by its renderer
    // component: the texture over the top's box, the map from world x, z to it, and what it was drawn
    // from (the camera's place, the light, the environment, the object and its material). Gone with
    // its object.
    struct TopLight {
        GLuint Fbo = 0, Texture = 0;
        int Width = 0, Height = 0;
        glm::vec4 Map{0};
        std::vector<std::uint32_t> Key;
        bool Drawn = false;
    };
    std::unordered_map<const void*, TopLight> topLights;
    // The light each top had before its last change (the look before), kept until its top goes.
    std::unordered_map<const void*, TopLight> topLightsBefore;
    std::vector<std::uint32_t> nextTopLightKey;
    static void Release(TopLight& light) {
        if (light.Fbo) glDeleteFramebuffers(1, &light.Fbo);
        if (light.Texture) glDeleteTextures(1, &light.Texture);
        light.Fbo = light.Texture = 0;
    }
    // Whether `light` (of the top `owner`) holds what `key` draws, taking it back from the light
    // before when that one does. Otherwise what it holds becomes the light before (when kept) and
    // `light` is left with the texture to draw into (none, or the older one).
    bool TopLightHolds(const void* owner, TopLight& light, const std::vector<std::uint32_t>& key) {
        if (light.Fbo && light.Key == key) return true;
        if (!keepLookBefore || !light.Fbo) return false;
        TopLight& before = topLightsBefore[owner];
        std::swap(light, before);
        light.Drawn = true;
        return light.Fbo && light.Key == key;
    }
    void ReleaseTopLight(const void* owner) {
        if (auto it = topLights.find(owner); it != topLights.end()) {
            Release(it->second);
            topLights.erase(it);
        }
        if (auto it = topLightsBefore.find(owner); it != topLightsBefore.end()) {
            Release(it->second);
            topLightsBefore.erase(it);
        }
    }

    // The still image: the opaque objects that did not move, drawn once with the shadows of the casters
    // that did not move, colour and depth, at the scene target's size.
    GLuint stillFbo = 0, stillColor = 0, stillDepth = 0;
    // The shadow map of the casters that did not move, which a frame over the still image starts from.
    GLuint stillShadowFbo = 0, stillShadowTexture = 0;
    // What that map holds (the light's matrix and each still caster's mesh, version and placement): a
    // still image drawn again in part keeps it while the casters outside the moving set stay the same.
    std::vector<std::uint32_t> stillShadowKey, nextStillShadowKey;
    bool stillShadowValid = false;
    bool stillEnabled = true;
    // The still picture as it reaches the screen: the still image with the transparent objects that
    // did not move blended over it and tone mapped, 8-bit, at the scene target's size. A frame in which
    // something moves copies it and blends and tone maps again only where the movers are, where the
    // opaque scene changed under glass that refracts it, and where the set of still transparent objects
    // changed (which also mends the picture there).
    GLuint finalFbo = 0, finalColor = 0;
    // The part tone mapped again over it, before it goes to the framebuffer. The tone mapping pass
    // always writes an 8-bit target of its own that is then copied, so that a picture made in parts
    // and one made whole round their colours alike whatever the framebuffer is.
    GLuint mappedFbo = 0, mappedColor = 0;
    bool finalValid = false;
    std::vector<std::uint32_t> finalKey;
    std::unordered_map<const void*, GlassEntry> finalGlass, glassNow, glassLast;
    bool toneMapInPass = true;
    // The tone curve read from a texture at the Economy level (SetToneCurveTexture), and the settings
    // it was drawn for: the mode, exposure, contrast and whether the camera clips the scene first.
    bool toneCurveTexture = true;
    bool unshadowedTops = true;
    bool toneCurveRead = false;
    GLuint toneCurve = 0;
    bool toneCurveFilled = false;
    // The tone curve's inverse for the frame's settings (Economy), for the blended objects tone mapped
    // in their pass: they read the opaque picture in 8 bits after its tone mapping.
    GLuint toneCurveInverse = 0;
    bool toneCurveInverseFilled = false;
    std::array<float, 3> toneCurveInverseKey{};
    // Whether a curve's texture filled for `key`'s settings must be filled again for `post`'s; it
    // then takes them.
    static bool CurveStale(const PostProcessSettings& post, bool& filled, std::array<float, 3>& key) {
        const std::array<float, 3> now{static_cast<float>(post.Mode), post.PostExposure, post.Contrast};
        if (filled && now == key) return false;
        key = now;
        filled = true;
        return true;
    }
    // A table's CurvePairTexels into `texture`, as many texels a side as the table has values.
    static void UploadCurvePairs(GLuint texture, GLenum format, const std::vector<float>& table) {
        const auto side = static_cast<GLsizei>(table.size());
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, format, side, side, 0, GL_RGBA, GL_FLOAT,
                     CurvePairTexels(table).data());
    }
    void EnsureToneCurveInverse(const PostProcessSettings& post) {
        if (!CurveStale(post, toneCurveInverseFilled, toneCurveInverseKey)) return;
        // As the curve's texture (CurvePairTexels): ToneCurveLevels^2 texels of four half floats
        // (512 KiB), made with the first frame that tone maps glass in its pass.
        std::vector<float> levels(ToneCurveLevels);
        for (int i = 0; i < ToneCurveLevels; ++i) levels[i] = ToneCurveInverse(post, i);
        UploadCurvePairs(toneCurveInverse, GL_RGBA16F, levels);
    }
    // The tone curve's functions for the programs that tone map: read from the texture or computed.
    std::string ToneMapSource() const {
        return toneCurveRead ? "#define VELMO_TONE_CURVE_TEXELS " + std::to_string(ToneCurveTexels) + ".0\n" +
                                   shaders::ToneCurveFunctions
                             : std::string(shaders::ToneMapFunctions);
    }
    std::array<float, 3> toneCurveKey{};
    // The curve for the frame's settings (the mode, exposure and contrast), filled again when they
    // change (CurvePairTexels): ToneCurveTexels^2 texels of four floats (256 KiB), made with the
    // first frame that reads the curve. Half floats would round the curve by a tenth of a level.
    void EnsureToneCurve(const PostProcessSettings& post) {
        if (!CurveStale(post, toneCurveFilled, toneCurveKey)) return;
        std::vector<float> curve(ToneCurveTexels);
        for (int i = 0; i < ToneCurveTexels; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(ToneCurveTexels - 1);
            const float x = i == ToneCurveTexels - 1 ? 1e9f : u * u / (1 - u * u);
            curve[i] = ToneCurveBeforeClamp(post, x);
        }
        UploadCurvePairs(toneCurve, GL_RGBA32F, curve);
    }
    // Whole pictures (a shadow map or a still image drawn whole) go to the GL in parts of at most
    // `partTriangles` triangles, with at most PartsInFlight parts queued unfinished: a rasteriser that
    // bins a whole frame's triangles before it draws them (llvmpipe) then holds the bins of a few parts
    // at a time, not of the whole picture. 0: one part.
    std::optional<int> partTriangles;
    int partLimit = 0, binned = 0;
    bool inParts = false;
    std::vector<GLsync> parts;
    // Counts the triangles of a draw just issued; ends the part once it holds enough of them.
    void Issued(GLsizei indices) {
        if (!inParts || partLimit <= 0) return;
        binned += indices / 3;
        if (binned < partLimit) return;
        binned = 0;
        ++stats.PictureParts;
        parts.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        if (parts.size() <= PartsInFlight) return;
        glClientWaitSync(parts.front(), GL_SYNC_FLUSH_COMMANDS_BIT, PartWaitNanoseconds);
        glDeleteSync(parts.front());
        parts.erase(parts.begin());
    }
    void BeginParts() {
        inParts = true;
        binned = 0;
    }
    // The parts still queued are let go at the end of the frame: the next whole picture starts afresh.
    void DropParts() {
        inParts = false;
        for (GLsync part : parts) glDeleteSync(part);
        parts.clear();
    }
    // Unset: the pre-pass at the Economy level only.
    std::optional<bool> depthPrePass;
    bool nearestBlendedFirst = true;
    // In-pass programs left for after the first frame: the program's fields, its keyword mask and its
    // two sources.
    struct DeferredProgram {
        Program Made;
        unsigned Mask = 0;
        std::string Vertex, Fragment;
    };
    bool deferInPass = false;
    bool economyShading = true;
    bool nearestRoughMip = true;
    std::vector<DeferredProgram> deferred;
    // Material programs not compiled yet (SetCompileOnFirstUse): their two sources, by the program's key.
    // The program stands in `programs` with no id until a frame draws with it or the rest are compiled.
    bool compileOnFirstUse = false;
    std::string shaderFailure;
    std::map<std::pair<std::string, unsigned>, std::pair<std::string, std::string>> uncompiled;
    // The sources of the flat tops' programs without shadow lookups that wait, and those a frame has
    // wanted (drawn with their shadowed program): those are compiled by the idle compile.
    std::map<std::pair<std::string, unsigned>, std::pair<std::string, std::string>> unshadowedSources;
    std::set<std::pair<std::string, unsigned>> unshadowedWanted;
    // Compiles the wanted ones. One that fails is forgotten: its shadowed program draws everywhere.
    void CompileWantedUnshadowed() {
        for (const auto& key : unshadowedWanted) {
            auto pending = unshadowedSources.find(key);
            if (pending == unshadowedSources.end()) continue;
            std::string reason;
            const GLuint id = gl::LinkProgram(pending->second.first, pending->second.second, reason);
            unshadowedSources.erase(pending);
            Program& program = programs[key];
            if (!id) {
                Log::Error("The shader \"" + program.Name +
                           "\" does not compile without its shadows: " + reason);
                for (auto& [other, made] : programs)
                    if (made.Unshadowed == &program) made.Unshadowed = nullptr;
                programs.erase(key);
                continue;
            }
            program.Id = id;
            program.Collect();
        }
        unshadowedWanted.clear();
    }
    // Inside Render: the programs compiled now are the frame's (RenderStats::ProgramsCompiled).
    bool rendering = false;
    // The shaders frames have drawn with (CompileDeferredProgramsInUse).
    std::unordered_set<const Shader*> drawnShaders;
    std::unordered_set<std::string> drawnShaderNames;
    void Drawn(const Material& material) {
        const Shader* shader = material.GetShader().get();
        if (drawnShaders.insert(shader).second) drawnShaderNames.insert(shader->Name());
    }
    bool stillValid = false;
    // The frame's camera, light and scene-wide values, and its objects; the same for the still image
    // and for the last frame.
    std::vector<std::uint32_t> frameKey, stillKey, lastFrameKey;
    std::unordered_map<const void*, ObjectKey> objects, stillObjects, lastObjects;
    std::unordered_set<const void*> stillMoving, changed;

    // Whether the still image shows this frame's objects that are not drawn over it.
    bool StillMatches() const {
        std::size_t matched = 0;
        for (const auto& [owner, key] : objects) {
            if (stillMoving.contains(owner)) continue;
            auto it = stillObjects.find(owner);
            if (it == stillObjects.end() || !(it->second == key)) return false;
            ++matched;
        }
        return matched == stillObjects.size();
    }

    // Where the still image no longer holds: the objects that leave it (as they were drawn there) and
    // those that join it.
    std::vector<ObjectKey> leaving;
    std::vector<std::pair<const void*, ObjectKey>> joining;

    // Whether a mover stands as it stood in the last frame.
    bool Unchanged(const void* owner, const ObjectKey& key) const {
        auto it = lastObjects.find(owner);
        return it != lastObjects.end() && it->second == key;
    }
    // How many frames in a row each object has stood as it stands now (0: it changed this frame).
    std::unordered_map<const void*, int> resting, restingLast;
    void CountResting() {
        resting.clear();
        for (const auto& [owner, key] : objects) {
            int frames = 0;
            if (Unchanged(owner, key)) {
                auto it = restingLast.find(owner);
                frames = it == restingLast.end() ? 1 : it->second + 1;
            }
            resting.emplace(owner, frames);
        }
        std::swap(resting, restingLast);
    }
    int Resting(const void* owner) const {
        auto it = restingLast.find(owner);
        return it == restingLast.end() ? 0 : it->second;
    }
    // Whether a mover has stood still for `frames` frames (others may still move).
    bool MoverResting(int frames) const {
        return std::any_of(stillMoving.begin(), stillMoving.end(),
                           [&](const void* owner) { return Resting(owner) >= frames; });
    }

    // Whether every mover of this frame stands as in the last one (the motion is over).
    bool MoversSettled() const {
        bool any = false;
        for (const auto& [owner, key] : objects) {
            if (!stillMoving.contains(owner)) continue;
            if (!Unchanged(owner, key)) return false;
            any = true;
        }
        return any;
    }

    // Whether the still image can be kept by drawing part of it again: the objects that changed or
    // came join the moving set and those that changed or went leave the image; movers that have stood
    // still for `restingFrames` frames join it. Updates the moving set, the image's objects, `leaving`
    // and `joining` when it can.
    bool PlanPatch(int restingFrames = 1) {
        leaving.clear();
        joining.clear();
        changed.clear();
        std::size_t moving = 0;
        for (const auto& [owner, key] : objects) {
            if (stillMoving.contains(owner)) {
                if (Resting(owner) >= restingFrames)
                    joining.emplace_back(owner, key);
                else
                    ++moving;
                continue;
            }
            auto it = stillObjects.find(owner);
            if (it != stillObjects.end() && it->second == key) continue;
            changed.insert(owner);
            ++moving;
            if (it != stillObjects.end()) leaving.push_back(it->second);
        }
        if (moving * 2 > objects.size()) return false;
        for (const auto& [owner, key] : stillObjects)
            if (!objects.contains(owner)) leaving.push_back(key);
        for (auto it = stillObjects.begin(); it != stillObjects.end();)
            it = !objects.contains(it->first) || changed.contains(it->first) ? stillObjects.erase(it)
                                                                             : std::next(it);
        for (const auto& [owner, key] : joining) {
            stillMoving.erase(owner);
            stillObjects.emplace(owner, key);
        }
        for (const void* owner : changed) stillMoving.insert(owner);
        return true;
    }

    // A depth texture the shadow lookups compare against, and a framebuffer drawing into it alone (left
    // bound).
    static void MakeShadowMap(GLuint& fbo, GLuint& texture, GLenum format, int size) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, format, size, size);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    // Made before the frame takes its output framebuffer from the binding: that binding is kept.
    void EnsureKeptShadow() {
        if (keptShadowFbo) return;
        GLint drawn = 0, read = 0, texture = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        MakeShadowMap(keptShadowFbo, keptShadowTexture, shadowFormat, shadowMapSize);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }
    // The map in use and the kept one change places (textures, framebuffers and keys).
    void SwapKeptShadow() {
        std::swap(shadowFbo, keptShadowFbo);
        std::swap(shadowTexture, keptShadowTexture);
    }
    void EnsureStillShadow() {
        if (stillShadowFbo) return;
        glGenTextures(1, &stillShadowTexture);
        glBindTexture(GL_TEXTURE_2D, stillShadowTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, shadowFormat, shadowMapSize, shadowMapSize);
        glGenFramebuffers(1, &stillShadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, stillShadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, stillShadowTexture, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }

    // A colour texture of the target's size with a framebuffer drawing into it, made once. What
    // materials sample (`sampled`) is filtered and clamped at its edges; the rest is copied texel
    // for texel.
    void EnsureColourTarget(GLuint& fbo, GLuint& texture, GLenum format, bool sampled) {
        if (!fbo) MakeColourTarget(fbo, texture, format, targetWidth, targetHeight, sampled);
    }

    static void MakeColourTarget(GLuint& fbo, GLuint& texture, GLenum format, int width, int height,
                                 bool sampled) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, format, width, height);
        const GLint filter = sampled ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        if (sampled) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }

    void EnsureEightBitTarget(GLuint& fbo, GLuint& texture) {
        EnsureColourTarget(fbo, texture, GL_RGBA8, false);
    }

    // A sampled colour texture of the target's size and format with a depth and stencil buffer, made
    // once (the stencil keeps a blended pixel to the nearest object drawn there).
    void EnsureColourDepthTarget(GLuint& fbo, GLuint& color, GLuint& depth) {
        if (fbo) return;
        EnsureColourTarget(fbo, color, colorFormat, true);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, targetWidth, targetHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }

    // Sampled as the opaque copy when nothing opaque moves: filtered as the copy is.
    void EnsureStillTarget() { EnsureColourDepthTarget(stillFbo, stillColor, stillDepth); }

    // The still picture's colour over the still image's depth: a frame tone mapped in pass blends the
    // still transparent objects straight into the picture, depth-tested against the image they lie
    // over (they write no depth).
    GLuint finalOverStillFbo = 0;
    void EnsureFinalOverStill() {
        if (finalOverStillFbo) return;
        EnsureStillTarget();
        EnsureEightBitTarget(finalFbo, finalColor);
        glGenFramebuffers(1, &finalOverStillFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, finalOverStillFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, finalColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stillDepth);
    }

    // The material's program, compiled unless `compile` is false (it may still wait for its first use).
    const Program* ProgramFor(const Material& material, bool compile = true) {
        const Shader* shader = material.GetShader().get();
        const auto& keywords = shader->Source().Keywords;
        unsigned mask = 0;
        for (std::size_t i = 0; i < keywords.size() && i < 8; ++i)
            if (material.IsKeywordEnabled(keywords[i])) mask |= 1u << i;
        auto it = programs.find({shader->Name(), mask});
        if (it == programs.end()) return nullptr;
        if (compile && !it->second.Id && !Compile(it->first)) return nullptr;
        return &it->second;
    }

    // Whether the program can be drawn with, compiling it if it waited for its first use.
    bool Ready(const Program& program) { return program.Id || Compile({program.Name, program.Mask}); }

    // Compiles a program left for its first use. A program that fails is logged and forgotten: its
    // material is not drawn. The key is a copy: the caller's may be the waiting entry's own, which goes.
    bool Compile(std::pair<std::string, unsigned> key) {
        auto pending = uncompiled.find(key);
        if (pending == uncompiled.end()) return false;
        std::string reason;
        const GLuint id = gl::LinkProgram(pending->second.first, pending->second.second, reason);
        uncompiled.erase(pending);
        Program& program = programs[key];
        if (!id) {
            const std::string failure = "the shader \"" + program.Name + "\" does not compile: " + reason;
            Log::Error(failure);
            if (key.second & TopBakeVariant) {
                // Its material cannot be drawn without its top's light.
                if (shaderFailure.empty()) shaderFailure = failure;
                for (auto& [other, made] : programs)
                    if (made.TopBake == &programs[key]) made.TopBake = nullptr;
            } else if (key.second & InPassVariant) {
                // Its material keeps the separate tone-mapping pass.
                auto plain = programs.find({key.first, key.second & ~InPassVariant});
                if (plain != programs.end()) plain->second.InPass = nullptr;
            } else {
                // The material cannot be drawn at all.
                if (shaderFailure.empty()) shaderFailure = failure;
                // The in-pass twin goes too: nothing would draw with it.
                const std::pair<std::string, unsigned> twin{key.first, key.second | InPassVariant};
                uncompiled.erase(twin);
                programs.erase(twin);
            }
            for (auto& [other, made] : programs)
                if (made.Unshadowed == &programs[key]) made.Unshadowed = nullptr;
            programs.erase(key);
            return false;
        }
        program.Id = id;
        program.Collect();
        if (rendering) ++stats.ProgramsCompiled;
        return true;
    }

    // The tone-mapping pass's program; false with the reason when it does not compile.
    bool CompilePost(std::string& reason) {
        const std::string version = "#version 300 es\n";
        post.Id = gl::LinkProgram(
            version + shaders::PostVertex,
            version + shaders::PostFragment + ToneMapSource() + shaders::PostMain, reason);
        if (!post.Id) return false;
        post.Collect();
        if (rendering) ++stats.ProgramsCompiled;
        return true;
    }

    // Whether the tone-mapping pass's program waits while a shader in use blends (a frame that draws
    // with it tone maps apart from its materials).
    bool WantsPost() const {
        return !post.Id && compileOnFirstUse && shaderFailure.empty() &&
               std::any_of(programs.begin(), programs.end(), [this](const auto& entry) {
                   return entry.second.Transparent && drawnShaderNames.contains(entry.first.first);
               });
    }

    // Compiles the programs that wait (of the shaders named in `only`, or all), as
    // CompileDeferredPrograms describes.
    void CompileWaiting(const std::unordered_set<std::string>* only) {
        const auto wanted = [only](const std::string& name) { return !only || only->contains(name); };
        for (auto it = uncompiled.begin(); it != uncompiled.end();) {
            if (!wanted(it->first.first)) {
                ++it;
                continue;
            }
            // Compile erases the entry, and with a failing plain program its twin, which may be next.
            const auto key = it->first;
            Compile(key);
            it = uncompiled.upper_bound(key);
        }
        for (auto pending = deferred.begin(); pending != deferred.end();) {
            if (!wanted(pending->Made.Name)) {
                ++pending;
                continue;
            }
            std::string reason;
            pending->Made.Id = gl::LinkProgram(pending->Vertex, pending->Fragment, reason);
            if (!pending->Made.Id) {
                // The material keeps the separate tone-mapping pass.
                Log::Error("The shader \"" + pending->Made.Name +
                           "\" does not compile to tone map in its pass: " + reason);
                pending = deferred.erase(pending);
                continue;
            }
            pending->Made.Collect();
            const std::string name = pending->Made.Name;
            auto plain = programs.find({name, pending->Mask});
            if (plain == programs.end()) {
                // Its material's own program failed: nothing draws with this one.
                glDeleteProgram(pending->Made.Id);
            } else {
                Program& made = programs[{name, pending->Mask | InPassVariant}];
                made = std::move(pending->Made);
                plain->second.InPass = &made;
            }
            pending = deferred.erase(pending);
        }
    }

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
        auto& gpu = meshes[mesh.get()];
        if (gpu.Source.expired() && gpu.Vao) {
            // A new mesh at the address of one released earlier: start afresh.
            Release(gpu);
        }
        if (gpu.Vao && gpu.Version == mesh->Version()) return &gpu;
        gpu.Source = mesh;
        gpu.Version = mesh->Version();
        if (!gpu.Vao) {
            glGenVertexArrays(1, &gpu.Vao);
            glGenBuffers(1, &gpu.Vbo);
            glGenBuffers(1, &gpu.Ibo);
        }
        const auto& p = mesh->Positions();
        const auto& n = mesh->Normals();
        const auto& uv = mesh->Uv0();
        std::vector<float> data(p.size() * 8, 0.0f);
        for (std::size_t i = 0; i < p.size(); ++i) {
            float* v = &data[i * 8];
            v[0] = p[i].x, v[1] = p[i].y, v[2] = p[i].z;
            if (i < n.size()) v[3] = n[i].x, v[4] = n[i].y, v[5] = n[i].z;
            if (i < uv.size()) v[6] = uv[i].x, v[7] = uv[i].y;
        }
        GLenum usage = mesh->Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBindVertexArray(gpu.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices().size() * 4),
                     mesh->Indices().data(), usage);
        for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        glBindVertexArray(0);
        gpu.IndexCount = static_cast<GLsizei>(mesh->Indices().size());
        return &gpu;
    }

    GpuTexture* Upload(const std::shared_ptr<Texture>& texture) {
        if (!texture) return nullptr;
        auto& gpu = textures[texture.get()];
        if (gpu.Source.expired() && gpu.Id) Release(gpu);
        if (gpu.Id && gpu.Version == texture->Version()) return &gpu;
        if (!texture->Readable()) {
            // Another renderer uploaded it and let its pixels go: nothing to upload from.
            if (!gpu.Id) {
                textures.erase(texture.get());
                Log::Error("The texture \"" + texture->Name + "\" has no pixels left to upload.");
                return nullptr;
            }
            return &gpu;
        }
        gpu.Source = texture;
        gpu.Version = texture->Version();
        if (!gpu.Id) glGenTextures(1, &gpu.Id);
        if (auto* cube = dynamic_cast<const CubeMap*>(texture.get())) {
            gpu.Target = GL_TEXTURE_CUBE_MAP;
            gpu.Mips = cube->MipCount();
            glBindTexture(GL_TEXTURE_CUBE_MAP, gpu.Id);
            std::vector<std::uint16_t> half;
            for (int mip = 0; mip < cube->MipCount(); ++mip) {
                int s = std::max(1, cube->Size() >> mip);
                for (int f = 0; f < 6; ++f) {
                    const auto& data = cube->FaceData(static_cast<CubeFace>(f), mip);
                    half.resize(data.size());
                    ToHalfBits(data.data(), half.data(), data.size());
                    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, mip, GL_RGBA16F, s, s, 0, GL_RGBA,
                                 GL_HALF_FLOAT, half.data());
                }
            }
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, cube->MipCount() - 1);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                            cube->MipCount() > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
                glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
        } else if (auto* picture = dynamic_cast<const Texture2D*>(texture.get())) {
            gpu.Target = GL_TEXTURE_2D;
            glBindTexture(GL_TEXTURE_2D, gpu.Id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->Width(), picture->Height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, picture->Pixels().data());
            GLint filter = picture->Filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        if (releaseUploadedPixels) texture->ReleasePixels();
        return &gpu;
    }

    static void Release(GpuMesh& gpu) {
        if (gpu.Vao) glDeleteVertexArrays(1, &gpu.Vao);
        if (gpu.Vbo) glDeleteBuffers(1, &gpu.Vbo);
        if (gpu.Ibo) glDeleteBuffers(1, &gpu.Ibo);
        gpu.Vao = gpu.Vbo = gpu.Ibo = 0;
        gpu.Version = 0;
    }
    static void Release(GpuTexture& gpu) {
        if (gpu.Id) glDeleteTextures(1, &gpu.Id);
        gpu.Id = 0;
        gpu.Version = 0;
    }

    void Collect() {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.Source.expired()) {
                Release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        for (auto it = textures.begin(); it != textures.end();)
            if (it->second.Source.expired()) {
                Release(it->second);
                it = textures.erase(it);
            } else {
                ++it;
            }
    }

    // The targets' size and colour format for this frame: targets of another size or format go, and
    // each is made again when a frame first draws into it.
    void EnsureTargets(int width, int height, GLenum format) {
        if (width == targetWidth && height == targetHeight && format == colorFormat) return;
        DeleteTargets();
        targetWidth = width;
        targetHeight = height;
        colorFormat = format;
    }

    // The scene target: made when a frame draws into it (a still frame tone mapped in pass goes out
    // from the still image and needs none).
    void EnsureSceneTarget() { EnsureColourDepthTarget(sceneFbo, sceneColor, sceneDepth); }

    GLenum colorFormat = GL_RGBA8;

    // The opaque copy is made the first time a frame's materials sample it, at the scene target's size.
    void EnsureOpaqueTarget() { EnsureColourTarget(opaqueFbo, opaqueColor, colorFormat, true); }

    void DeleteTargets() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (opaqueFbo) glDeleteFramebuffers(1, &opaqueFbo);
        if (sceneColor) glDeleteTextures(1, &sceneColor);
        if (opaqueColor) glDeleteTextures(1, &opaqueColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = opaqueFbo = sceneColor = opaqueColor = sceneDepth = 0;
        if (stillFbo) glDeleteFramebuffers(1, &stillFbo);
        if (stillColor) glDeleteTextures(1, &stillColor);
        if (stillDepth) glDeleteRenderbuffers(1, &stillDepth);
        stillFbo = stillColor = stillDepth = 0;
        stillValid = false;
        if (finalOverStillFbo) glDeleteFramebuffers(1, &finalOverStillFbo);
        finalOverStillFbo = 0;
        if (finalFbo) glDeleteFramebuffers(1, &finalFbo);
        if (finalColor) glDeleteTextures(1, &finalColor);
        if (mappedFbo) glDeleteFramebuffers(1, &mappedFbo);
        if (mappedColor) glDeleteTextures(1, &mappedColor);
        finalFbo = finalColor = mappedFbo = mappedColor = 0;
        finalValid = false;
        targetWidth = targetHeight = 0;
    }
};

SceneRenderer::SceneRenderer() : state(std::make_unique<State>()) {}

RenderQuality SceneRenderer::ChooseQuality(std::string_view glRenderer, const char* override) {
    if (override) {
        const std::string_view wanted(override);
        if (wanted == "economy") return RenderQuality::Economy;
        if (wanted == "full") return RenderQuality::Full;
    }
    for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glRenderer.find(software) != std::string_view::npos) return RenderQuality::Economy;
    return RenderQuality::Full;
}

void SceneRenderer::SetQuality(RenderQuality quality) {
    if (!state->initialized) state->quality = quality;
}

RenderQuality SceneRenderer::Quality() const {
    return state->quality.value_or(RenderQuality::Full);
}

int SceneRenderer::ShadowMapSize() const {
    return state->shadowMapSize;
}

void SceneRenderer::SetReleaseUploadedPixels(bool release) {
    state->releaseUploadedPixels = release;
}

void SceneRenderer::SetToneMapInPass(bool inPass) {
    state->toneMapInPass = inPass;
}

void SceneRenderer::SetUnshadowedTops(bool unshadowed) {
    state->unshadowedTops = unshadowed;
}
void SceneRenderer::SetToneCurveTexture(bool texture) {
    state->toneCurveTexture = texture;
}
void SceneRenderer::SetDepthPrePass(bool prePass) {
    state->depthPrePass = prePass;
}
void SceneRenderer::SetKeepLookBefore(bool keep) {
    state->keepLookBefore = keep;
}
void SceneRenderer::SetNearestBlendedFirst(bool nearestFirst) {
    state->nearestBlendedFirst = nearestFirst;
}

void SceneRenderer::SetEconomyShading(bool cheaper) {
    if (!state->initialized) state->economyShading = cheaper;
}

void SceneRenderer::SetNearestRoughReflection(bool nearest) {
    if (!state->initialized) state->nearestRoughMip = nearest;
}

void SceneRenderer::SetPartTriangles(int triangles) {
    if (!state->initialized) state->partTriangles = std::max(0, triangles);
}

void SceneRenderer::SetDeferInPassPrograms(bool defer) {
    if (!state->initialized) state->deferInPass = defer;
}

const std::string& SceneRenderer::ShaderFailure() const {
    return state->shaderFailure;
}

void SceneRenderer::SetCompileOnFirstUse(bool later) {
    if (!state->initialized) state->compileOnFirstUse = later;
}

bool SceneRenderer::HasDeferredPrograms() const {
    return !state->deferred.empty() || !state->uncompiled.empty();
}

bool SceneRenderer::ToneMappingCompiled() const {
    return state->post.Id != 0;
}

int SceneRenderer::CompiledPrograms() const {
    int count = 0;
    for (const auto& [key, program] : state->programs) count += program.Id != 0;
    return count;
}

void SceneRenderer::CompileDeferredPrograms() {
    state->CompileWaiting(nullptr);
    state->CompileWantedUnshadowed();
}

bool SceneRenderer::HasDeferredProgramsInUse() const {
    const auto& s = *state;
    const auto inUse = [&s](const std::string& name) { return s.drawnShaderNames.contains(name); };
    return s.WantsPost() ||
           std::any_of(s.uncompiled.begin(), s.uncompiled.end(),
                       [&](const auto& entry) { return inUse(entry.first.first); }) ||
           std::any_of(s.unshadowedWanted.begin(), s.unshadowedWanted.end(),
                       [&s](const auto& key) { return s.unshadowedSources.contains(key); }) ||
           std::any_of(s.deferred.begin(), s.deferred.end(),
                       [&](const State::DeferredProgram& pending) { return inUse(pending.Made.Name); });
}

void SceneRenderer::CompileDeferredProgramsInUse() {
    auto& s = *state;
    s.CompileWaiting(&s.drawnShaderNames);
    s.CompileWantedUnshadowed();
    if (std::string reason; s.WantsPost() && !s.CompilePost(reason)) {
        const std::string failure = "The shader \"Velmo/Tone mapping\" does not compile: " + reason;
        Log::Error(failure);
        if (s.shaderFailure.empty()) s.shaderFailure = failure;
    }
}

void SceneRenderer::NoteMaterialInUse(const Material& material) {
    if (material.GetShader()) state->Drawn(material);
}

void SceneRenderer::NoteShaderInUse(std::string_view name) {
    auto& s = *state;
    const std::string key(name);
    if (std::any_of(s.programs.begin(), s.programs.end(),
                    [&key](const auto& entry) { return entry.first.first == key; }))
        s.drawnShaderNames.insert(key);
}

void SceneRenderer::SetStillImageReuse(bool reuse) {
    state->stillEnabled = reuse;
    if (!reuse) state->stillValid = state->finalValid = false;
}

SceneRenderer::~SceneRenderer() {
    auto& s = *state;
    if (!s.initialized) return;
    for (auto& [key, program] : s.programs)
        if (program.Id) glDeleteProgram(program.Id);
    if (s.depth.Id) glDeleteProgram(s.depth.Id);
    if (s.post.Id) glDeleteProgram(s.post.Id);
    for (auto& [key, mesh] : s.meshes) State::Release(mesh);
    for (auto& [key, texture] : s.textures) State::Release(texture);
    for (auto& [owner, light] : s.topLights) State::Release(light);
    for (auto& [owner, light] : s.topLightsBefore) State::Release(light);
    s.DeleteTargets();
    if (s.shadowFbo) glDeleteFramebuffers(1, &s.shadowFbo);
    if (s.shadowTexture) glDeleteTextures(1, &s.shadowTexture);
    if (s.keptShadowFbo) glDeleteFramebuffers(1, &s.keptShadowFbo);
    if (s.keptShadowTexture) glDeleteTextures(1, &s.keptShadowTexture);
    if (s.stillShadowFbo) glDeleteFramebuffers(1, &s.stillShadowFbo);
    if (s.stillShadowTexture) glDeleteTextures(1, &s.stillShadowTexture);
    if (s.lineVao) glDeleteVertexArrays(1, &s.lineVao);
    if (s.lineVbo) glDeleteBuffers(1, &s.lineVbo);
    if (s.emptyVao) glDeleteVertexArrays(1, &s.emptyVao);
    if (s.toneCurve) glDeleteTextures(1, &s.toneCurve);
    if (s.toneCurveInverse) glDeleteTextures(1, &s.toneCurveInverse);
}

bool SceneRenderer::Initialized() const {
    return state->initialized;
}
const RenderStats& SceneRenderer::LastStats() const {
    return state->stats;
}
void SceneRenderer::CollectGarbage() {
    state->Collect();
}

int SceneRenderer::LiveResourceHandles() const {
    int count = 0;
    for (const auto& [key, mesh] : state->meshes)
        count += (mesh.Vao != 0) + (mesh.Vbo != 0) + (mesh.Ibo != 0);
    for (const auto& [key, texture] : state->textures) count += texture.Id != 0;
    return count;
}

int SceneRenderer::LiveGlHandles() const {
    const auto& s = *state;
    int count = LiveResourceHandles() + CompiledPrograms() + (s.depth.Id != 0) + (s.post.Id != 0);
    for (GLuint id : {s.shadowFbo,        s.shadowTexture,     s.sceneFbo,       s.sceneColor,
                      s.sceneDepth,       s.opaqueFbo,         s.opaqueColor,    s.stillFbo,
                      s.stillColor,       s.stillDepth,        s.stillShadowFbo, s.stillShadowTexture,
                      s.finalFbo,         s.finalColor,        s.mappedFbo,      s.mappedColor,
                      s.lineVao,          s.lineVbo,           s.emptyVao,       s.toneCurve,
                      s.toneCurveInverse, s.finalOverStillFbo, s.keptShadowFbo,  s.keptShadowTexture})
        count += id != 0;
    for (const auto* lights : {&s.topLights, &s.topLightsBefore})
        for (const auto& [owner, light] : *lights) count += (light.Fbo != 0) + (light.Texture != 0);
    return count;
}

long long SceneRenderer::TargetBytes() const {
    const auto& s = *state;
    const auto texel = [](GLenum format) -> long long {
        switch (format) {
            case GL_RGBA16F:
                return 8;
            case GL_DEPTH_COMPONENT16:
                return 2;
            default:
                return 4;
        }
    };
    const long long screen = static_cast<long long>(s.targetWidth) * s.targetHeight;
    long long bytes = 0;
    for (GLuint id : {s.sceneColor, s.opaqueColor, s.stillColor})
        if (id) bytes += screen * texel(s.colorFormat);
    for (GLuint id : {s.sceneDepth, s.stillDepth, s.finalColor, s.mappedColor})
        if (id) bytes += screen * 4;
    const long long map = static_cast<long long>(s.shadowMapSize) * s.shadowMapSize;
    for (GLuint id : {s.shadowTexture, s.stillShadowTexture, s.keptShadowTexture})
        if (id) bytes += map * texel(s.shadowFormat);
    for (const auto* lights : {&s.topLights, &s.topLightsBefore})
        for (const auto& [owner, light] : *lights)
            if (light.Texture)
                bytes += static_cast<long long>(light.Width) * light.Height *
                         texel(s.floatTargets ? GL_RGBA16F : GL_RGBA8);
    return bytes;
}

bool SceneRenderer::Initialize(const ShaderLibrary& library, std::string& error) {
    auto& s = *state;
    if (s.initialized) return true;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (name && (std::strcmp(name, "GL_EXT_color_buffer_float") == 0 ||
                     std::strcmp(name, "GL_EXT_color_buffer_half_float") == 0))
            s.floatTargets = true;
    }
    if (!s.quality) {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        s.quality = ChooseQuality(renderer ? renderer : "", std::getenv("VELMO_RENDER_QUALITY"));
    }
    const bool economy = *s.quality == RenderQuality::Economy;
    s.shadowMapSize = economy ? EconomyShadowMapSize : FullShadowMapSize;
    s.partLimit = s.partTriangles.value_or(economy ? EconomyPartTriangles : 0);
    const std::string version = "#version 300 es\n";
    s.toneCurveRead = economy && s.toneCurveTexture;
    const std::string toneMapFunctions = s.ToneMapSource();
    for (const auto& shader : library.All()) {
        const auto& source = shader->Source();
        unsigned variants = 1u << std::min<std::size_t>(source.Keywords.size(), 8);
        for (unsigned mask = 0; mask < variants; ++mask) {
            std::string defines = economy && s.economyShading ? "#define VELMO_ECONOMY 1\n" : "";
            if (economy && s.economyShading && s.nearestRoughMip)
                defines += "#define VELMO_NEAREST_ROUGH_MIP 1\n";
            bool topLight = false;
            for (std::size_t k = 0; k < source.Keywords.size() && k < 8; ++k)
                if (mask & (1u << k)) {
                    defines += "#define " + source.Keywords[k] + " 1\n";
                    topLight = topLight || source.Keywords[k] == source.TopLightKeyword;
                }
            const bool transparent = source.Queue == ShaderQueue::Transparent;
            // A flat top's slow light is drawn once at the Economy level (with its cheaper shading).
            topLight = topLight && economy && s.economyShading && !transparent;
            if (topLight) defines += "#define VELMO_TOP_LIGHT 1\n";
            std::string vertex =
                version + defines + shaders::CommonDeclarations + shaders::VertexDeclarations + source.Vertex;
            const int order = static_cast<int>(s.programs.size());
            const Program* topBake = nullptr;
            if (topLight) {
                const std::string bakeDefines = defines + "#define VELMO_BAKE_TOP 1\n";
                const std::string bakeVertex = version + bakeDefines + shaders::CommonDeclarations +
                                               shaders::VertexDeclarations + source.Vertex;
                const std::string bakeFragment = version + bakeDefines + shaders::CommonDeclarations +
                                                 shaders::FragmentDeclarations + shaders::TopLightFunctions +
                                                 source.Fragment;
                const std::pair<std::string, unsigned> key{source.Name, mask | TopBakeVariant};
                Program bake;
                bake.Name = source.Name;
                bake.CastsShadows = false;
                bake.Order = order;
                bake.Mask = mask | TopBakeVariant;
                if (s.compileOnFirstUse) {
                    s.uncompiled[key] = {bakeVertex, bakeFragment};
                } else {
                    std::string reason;
                    bake.Id = gl::LinkProgram(bakeVertex, bakeFragment, reason);
                    if (!bake.Id) {
                        error = "The shader \"" + source.Name + "\" does not compile to draw its top's light: " +
                                reason;
                        return false;
                    }
                    bake.Collect();
                }
                topBake = &(s.programs[key] = std::move(bake));
            }
            // At the Economy level a shader also comes tone mapping in its own pass; a blended one that
            // does not read the opaque copy is composited over it there.
            const bool composited =
                transparent && source.Fragment.find("_CameraOpaqueTexture") == std::string::npos;
            for (const bool inPass : {false, true}) {
                if (inPass && !economy) continue;
                const std::string fragment =
                    inPass ? version + defines + "#define VELMO_TONE_MAP_IN_PASS 1\n" +
                                 shaders::CommonDeclarations + shaders::FragmentDeclarations +
                                 shaders::TopLightFunctions + toneMapFunctions + shaders::InPassPrologue +
                                 source.Fragment +
                                 (composited ? shaders::InPassCompositeEpilogue : shaders::InPassEpilogue)
                           : version + defines + shaders::CommonDeclarations + shaders::FragmentDeclarations +
                                 shaders::TopLightFunctions + source.Fragment;
                Program program;
                program.Name = source.Name;
                program.Transparent = transparent;
                program.CastsShadows = source.CastsShadows;
                program.OpaqueReach = economy && s.economyShading && source.EconomyOpaqueReach
                                          ? source.EconomyOpaqueReach
                                          : source.OpaqueReach;
                program.Order = order;
                program.Mask = mask | (inPass ? InPassVariant : 0u);
                program.Composited = inPass && composited;
                program.TopBake = topBake;
                if (topLight && s.unshadowedTops) {
                    // The same program without shadow lookups, for the part of the top no shadow meets.
                    const std::pair<std::string, unsigned> twinKey{
                        source.Name, mask | (inPass ? InPassVariant : 0u) | UnshadowedVariant};
                    std::string twinFragment = fragment;
                    twinFragment.insert(version.size(), "#define VELMO_UNSHADOWED 1\n");
                    Program twin;
                    twin.Name = source.Name;
                    twin.CastsShadows = program.CastsShadows;
                    twin.Order = order;
                    twin.Mask = twinKey.second;
                    if (s.compileOnFirstUse || (inPass && s.deferInPass)) {
                        s.unshadowedSources[twinKey] = {vertex, twinFragment};
                    } else {
                        std::string reason;
                        twin.Id = gl::LinkProgram(vertex, twinFragment, reason);
                        if (!twin.Id) {
                            error = "The shader \"" + source.Name +
                                    "\" does not compile without its shadows: " + reason;
                            return false;
                        }
                        twin.Collect();
                    }
                    program.Unshadowed = &(s.programs[twinKey] = std::move(twin));
                }
                if (inPass && s.deferInPass) {
                    s.deferred.push_back({std::move(program), mask, vertex, fragment});
                    continue;
                }
                if (s.compileOnFirstUse) {
                    const std::pair<std::string, unsigned> key{source.Name,
                                                               mask | (inPass ? InPassVariant : 0u)};
                    s.uncompiled[key] = {vertex, fragment};
                    s.programs[key] = std::move(program);
                    continue;
                }
                std::string reason;
                program.Id = gl::LinkProgram(vertex, fragment, reason);
                if (!program.Id) {
                    error = "The shader \"" + source.Name + "\" does not compile: " + reason;
                    return false;
                }
                program.Collect();
                s.programs[{source.Name, mask | (inPass ? InPassVariant : 0u)}] = std::move(program);
            }
            if (economy && !s.deferInPass)
                s.programs[{source.Name, mask}].InPass = &s.programs[{source.Name, mask | InPassVariant}];
        }
        s.shaders.push_back(shader);
    }
    std::string reason;
    s.depth.Id = gl::LinkProgram(version + shaders::DepthVertex, version + shaders::DepthFragment, reason);
    if (!s.depth.Id) {
        error = "The shader \"Velmo/Depth\" does not compile: " + reason;
        return false;
    }
    s.depth.Collect();
    // Programs compiled on first use leave the tone-mapping pass's own for the first frame that tone
    // maps apart (a board of opaque objects at the Economy level tone maps in its pass).
    if (!s.compileOnFirstUse && !s.CompilePost(reason)) {
        error = "The shader \"Velmo/Tone mapping\" does not compile: " + reason;
        return false;
    }

    s.shadowFormat = economy ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
    State::MakeShadowMap(s.shadowFbo, s.shadowTexture, s.shadowFormat, s.shadowMapSize);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "The shadow map cannot be made on this GPU.";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGenVertexArrays(1, &s.lineVao);
    glGenBuffers(1, &s.lineVbo);
    glBindVertexArray(s.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glVertexAttrib3f(1, 0, 1, 0);
    glVertexAttrib2f(2, 0, 0);
    glBindVertexArray(0);
    glGenVertexArrays(1, &s.emptyVao);
    if (economy) {
        glGenTextures(1, &s.toneCurveInverse);
        glBindTexture(GL_TEXTURE_2D, s.toneCurveInverse);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (s.toneCurveRead) {
        glGenTextures(1, &s.toneCurve);
        glBindTexture(GL_TEXTURE_2D, s.toneCurve);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    s.initialized = true;
    return true;
}

namespace {

bool OutsideFrustum(const Bounds& bounds, const Mat4& viewProjection) {
    // Outside when all eight corners lie beyond one clip plane.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    Vec3 lo = bounds.Min(), hi = bounds.Max();
    for (int i = 0; i < 8; ++i) {
        Vec4 c = viewProjection * Vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
        outside[0] += c.x < -c.w;
        outside[1] += c.x > c.w;
        outside[2] += c.y < -c.w;
        outside[3] += c.y > c.w;
        outside[4] += c.z < -c.w;
        outside[5] += c.z > c.w;
    }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

// The pre-pass draws an object's depth only where that spares more than it costs: a second pass over
// its triangles (binned and set up again, most of a small, finely tessellated object's cost on a
// software rasteriser, and memory the driver holds for the frame) against shading its hidden pixels
// once. An object is drawn there when its box covers at least this many pixels per triangle; a
// checker (thousands of triangles over a few thousand pixels) is left to the ordinary depth test.
constexpr float PrePassPixelsPerTriangle = 4.0f;
// Frames a mover must stand still, while others still move, before it goes back into the still image:
// drawing that part of the image again is worth it only for what stays put.
constexpr int RestingFramesToJoin = 2;

// The box in normalised device coordinates that the eight corners of lo..hi project to; none when
// a corner lies behind the camera.
struct DeviceBox {
    float X0, Y0, X1, Y1;
};
std::optional<DeviceBox> ProjectCorners(const Vec3& lo, const Vec3& hi, const Mat4& viewProjection) {
    DeviceBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 8; ++i) {
        const Vec4 c =
            viewProjection * Vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
        if (c.w <= 1e-4f) return std::nullopt;
        box.X0 = std::min(box.X0, c.x / c.w), box.X1 = std::max(box.X1, c.x / c.w);
        box.Y0 = std::min(box.Y0, c.y / c.w), box.Y1 = std::max(box.Y1, c.y / c.w);
    }
    return box;
}

// The pixels of the screen rectangle that `bounds` covers (the whole screen when a corner lies
// behind the camera).
float ScreenArea(const Bounds& bounds, const Mat4& viewProjection, int width, int height) {
    const auto box = ProjectCorners(bounds.Min(), bounds.Max(), viewProjection);
    if (!box) return static_cast<float>(width) * static_cast<float>(height);
    const float w = (std::min(box->X1, 1.0f) - std::max(box->X0, -1.0f)) * 0.5f * static_cast<float>(width);
    const float h = (std::min(box->Y1, 1.0f) - std::max(box->Y0, -1.0f)) * 0.5f * static_cast<float>(height);
    return std::max(w, 0.0f) * std::max(h, 0.0f);
}

// The larger side, in pixels, of the screen rectangle that `bounds` projects to, off-screen parts
// included (infinite when a corner lies behind the camera).
float ScreenSpan(const Bounds& bounds, const Mat4& viewProjection, int width, int height) {
    const auto box = ProjectCorners(bounds.Min(), bounds.Max(), viewProjection);
    if (!box) return INFINITY;
    return std::max((box->X1 - box->X0) * 0.5f * static_cast<float>(width),
                    (box->Y1 - box->Y0) * 0.5f * static_cast<float>(height));
}

// The light's view-projection that covers the casters over the part of the ground the camera sees.
Mat4 FitShadow(const Camera& camera, const DirectionalLight& light, const Bounds& casters, int mapSize,
               float& texelWorld, float& depthRange) {
    Vec3 lo = casters.Min(), hi = casters.Max();
    std::vector<Vec3> region;
    const float w = static_cast<float>(camera.PixelWidth()), h = static_cast<float>(camera.PixelHeight());
    for (Vec2 corner : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}}) {
        Ray ray = camera.ScreenPointToRay(corner);
        for (float y : {lo.y, hi.y}) {
            if (std::abs(ray.Direction.y) < 1e-5f) continue;
            float t = (y - ray.Origin.y) / ray.Direction.y;
            if (t > 0 && t < camera.FarClip) region.push_back(ray.At(t));
        }
    }
    Vec3 regionLo = lo, regionHi = hi;
    if (region.size() >= 6) {
        Vec3 rlo = region[0], rhi = region[0];
        for (auto& p : region) rlo = glm::min(rlo, p), rhi = glm::max(rhi, p);
        regionLo = {std::max(lo.x, rlo.x), lo.y, std::max(lo.z, rlo.z)};
        regionHi = {std::min(hi.x, rhi.x), hi.y, std::min(hi.z, rhi.z)};
        if (regionLo.x >= regionHi.x || regionLo.z >= regionHi.z) regionLo = lo, regionHi = hi;
    }
    Mat4 view = glm::inverse(glm::mat4_cast(light.GetNode().Rotation()));
    Vec3 llo{INFINITY}, lhi{-INFINITY};
    for (int i = 0; i < 8; ++i) {
        Vec3 p{i & 1 ? regionHi.x : regionLo.x, i & 2 ? regionHi.y : regionLo.y,
               i & 4 ? regionHi.z : regionLo.z};
        Vec3 l = Vec3(view * Vec4(p, 1));
        llo = glm::min(llo, l);
        lhi = glm::max(lhi, l);
    }
    float zlo = INFINITY, zhi = -INFINITY;
    for (int i = 0; i < 8; ++i) {
        Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        float z = (view * Vec4(p, 1)).z;
        zlo = std::min(zlo, z);
        zhi = std::max(zhi, z);
    }
    zlo -= 0.5f;
    zhi += 0.5f;
    float extent = std::max(lhi.x - llo.x, lhi.y - llo.y) + 0.5f;
    Vec2 centre{(llo.x + lhi.x) * 0.5f, (llo.y + lhi.y) * 0.5f};
    // Snap the centre to whole texels so the shadow edges do not crawl when the view moves.
    texelWorld = extent / static_cast<float>(mapSize);
    centre = glm::floor(centre / texelWorld) * texelWorld;
    depthRange = zhi - zlo;
    Mat4 projection = glm::orthoLH_NO(centre.x - extent / 2, centre.x + extent / 2, centre.y - extent / 2,
                                      centre.y + extent / 2, zlo, zhi);
    return projection * view;
}

// The words of a key that tells whether a picture still holds: each float's bits, and a 64-bit value
// as two words.
void AddKeyFloats(std::vector<std::uint32_t>& key, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        key.push_back(bits);
    }
}

void AddKeyWord(std::vector<std::uint32_t>& key, std::uint64_t value) {
    key.push_back(static_cast<std::uint32_t>(value));
    key.push_back(static_cast<std::uint32_t>(value >> 32));
}

// What a material shades with: its shader, keywords and values (not the material itself or its
// version, which a look made again renews: a material with the values of one before is known again
// by what it shows).
void AddMaterialWords(std::vector<std::uint32_t>& key, const Material& material) {
    AddKeyWord(key, reinterpret_cast<std::uintptr_t>(material.GetShader().get()));
    for (const auto& keyword : material.Keywords()) AddKeyWord(key, std::hash<std::string>{}(keyword));
    AddKeyWord(key, material.Keywords().size());
    for (const auto& [name, value] : material.Floats()) {
        AddKeyWord(key, std::hash<std::string>{}(name));
        AddKeyFloats(key, &value, 1);
    }
    AddKeyWord(key, material.Floats().size());
    for (const auto& [name, value] : material.Vectors()) {
        AddKeyWord(key, std::hash<std::string>{}(name) ^ (material.IsColor(name) ? 1u : 0u));
        AddKeyFloats(key, glm::value_ptr(value), 4);
    }
    AddKeyWord(key, material.Vectors().size());
    for (const auto& [name, texture] : material.Textures()) {
        AddKeyWord(key, std::hash<std::string>{}(name));
        AddKeyWord(key, reinterpret_cast<std::uintptr_t>(texture.get()));
        AddKeyWord(key, texture ? texture->Version() : 0);
    }
}

// What a shadow map was drawn from: the light's matrix and each caster's mesh, mesh version and
// placement (the casters that are not moving alone when `stillOnly`). Equal keys, equal maps.
// A shadow key starts with the light's matrix, a word a value; the casters follow.
constexpr std::ptrdiff_t ShadowKeyLightWords = 16;
void ShadowKey(std::vector<std::uint32_t>& key, const glm::mat4& lightMatrix,
               const std::vector<DrawItem>& casters, bool stillOnly) {
    key.clear();
    key.reserve(ShadowKeyLightWords + casters.size() * 20);
    AddKeyFloats(key, glm::value_ptr(lightMatrix), ShadowKeyLightWords);
    for (const auto& item : casters) {
        if (stillOnly && item.Moving) continue;
        AddKeyWord(key, reinterpret_cast<std::uintptr_t>(item.MeshOf.get()));
        AddKeyWord(key, item.MeshOf->Version());
        AddKeyFloats(key, glm::value_ptr(item.Model), 16);
    }
}

}  // namespace

void SceneRenderer::Render(const Scene& scene, Camera& camera, int width, int height) {
    auto& s = *state;
    if (!s.initialized || width <= 0 || height <= 0) return;
    s.stats = {};
    s.rendering = true;
    auto cpuStart = Clock::now();
    double cpu = 0;

    // 1. CPU: walk the scene, cull, choose programs and sort.
    camera.SetPixelSize(width, height);
    const Mat4 viewProjection = camera.ViewProjection();
    const bool economy = *s.quality == RenderQuality::Economy;
    const Vec3 cameraPosition = camera.GetNode().Position();
    const Vec3 cameraForward = camera.GetNode().Forward();
    s.opaque.clear();
    s.transparent.clear();
    s.casters.clear();
    s.lines.clear();
    s.objects.clear();
    s.glassNow.clear();
    Bounds casterBounds;
    bool anyCaster = false;
    // The lowest point of the opaque objects and casters: where a shadow can fall at the farthest.
    float lowestY = INFINITY;
    std::vector<const LineStrip*> strips;
    scene.ForEachActive([&](const Node& node) {
        for (const auto& component : node.Components()) {
            if (auto* strip = dynamic_cast<const LineStrip*>(component.get())) {
                if (strip->IsVisible()) strips.push_back(strip);
                continue;
            }
            auto* renderer = dynamic_cast<const MeshRenderer*>(component.get());
            if (!renderer || !renderer->Enabled || !renderer->SharedMesh || !renderer->SharedMaterial)
                continue;
            if (renderer->SharedMesh->Indices().empty()) continue;
            // A program with an in-pass twin waits until the frame knows which of the two it draws
            // with: a frame tone mapped in pass never needs the plain one.
            const Program* program = s.ProgramFor(*renderer->SharedMaterial, false);
            if (!program) continue;
            s.Drawn(*renderer->SharedMaterial);
            if (!program->InPass && !s.Ready(*program)) continue;
            DrawItem item;
            item.ProgramOf = program;
            item.MaterialOf = renderer->SharedMaterial.get();
            item.MeshOf = renderer->SharedMesh;
            item.Model = node.LocalToWorld();
            item.Normal = glm::transpose(glm::inverse(glm::mat3(item.Model)));
            item.Receive = renderer->ReceiveShadows;
            item.Owner = renderer;
            Bounds world = renderer->SharedMesh->LocalBounds().Transformed(item.Model);
            bool far = false;
            if (economy && renderer->FarMesh && !renderer->FarMesh->Indices().empty() &&
                ScreenSpan(world, viewProjection, width, height) <= renderer->FarPixels) {
                item.MeshOf = renderer->FarMesh;
                world = renderer->FarMesh->LocalBounds().Transformed(item.Model);
                far = true;
            }
            item.World = world;
            const bool casts = renderer->CastShadows && program->CastsShadows && !program->Transparent;
            if (casts) {
                s.casters.push_back(item);
                if (economy && !far && renderer->ShadowMesh && !renderer->ShadowMesh->Indices().empty()) {
                    s.casters.back().MeshOf = renderer->ShadowMesh;
                    ++s.stats.ShadowMeshes;
                }
                if (anyCaster)
                    casterBounds.Encapsulate(world);
                else
                    casterBounds = world;
                anyCaster = true;
            }
            const bool culled = OutsideFrustum(world, viewProjection);
            if (!program->Transparent || !culled) {
                ObjectKey key;
                key.ProgramOf = program;
                key.MeshOf = item.MeshOf.get();
                key.MeshVersion = item.MeshOf->Version();
                key.MaterialOf = item.MaterialOf;
                key.MaterialVersion = item.MaterialOf->Version();
                for (const auto& [name, texture] : item.MaterialOf->Textures())
                    if (texture)
                        key.TextureVersions = key.TextureVersions * 1000003u +
                                              reinterpret_cast<std::uintptr_t>(texture.get()) +
                                              texture->Version();
                key.Model = item.Model;
                key.Receive = item.Receive;
                key.Casts = casts;
                key.Drawn = !culled;
                key.WorldMin = world.Min();
                key.WorldMax = world.Max();
                if (program->Transparent) {
                    s.glassNow[renderer].Key = key;
                } else {
                    s.objects[renderer] = key;
                    lowestY = std::min(lowestY, world.Min().y);
                }
            }
            if (culled) {
                ++s.stats.Culled;
                continue;
            }
            s.stats.FarMeshes += far;
            item.Depth = glm::dot(world.Center - cameraPosition, cameraForward);
            if (!program->Transparent)
                item.PrePass =
                    ScreenArea(world, viewProjection, width, height) >=
                    PrePassPixelsPerTriangle * static_cast<float>(item.MeshOf->Indices().size() / 3);
            (program->Transparent ? s.transparent : s.opaque).push_back(std::move(item));
        }
    });
    std::sort(s.opaque.begin(), s.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.ProgramOf != b.ProgramOf) return a.ProgramOf->Order < b.ProgramOf->Order;
        if (a.MaterialOf != b.MaterialOf) return a.MaterialOf < b.MaterialOf;
        return a.Depth < b.Depth;
    });
    // Back to front; objects at one depth in a fixed order, so that a picture kept from an earlier
    // frame blends them as this one does.
    std::sort(s.transparent.begin(), s.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.Depth != b.Depth) return a.Depth > b.Depth;
        return std::less<const void*>{}(a.Owner, b.Owner);
    });
    for (const auto* strip : strips) {
        LineItem item;
        item.ProgramOf = s.ProgramFor(*strip->SharedMaterial);
        if (!item.ProgramOf) continue;
        s.Drawn(*strip->SharedMaterial);
        item.MaterialOf = strip->SharedMaterial.get();
        strip->BuildRibbon(camera, item.Triangles);
        s.lines.push_back(std::move(item));
    }
    // At the Economy level a frame tone maps in the material pass, into an 8-bit target, instead of a
    // full-screen pass over a half-float one. Blending needs the scene's light: a blended object that
    // reads the opaque copy composites what is behind it itself (from the copy, through the curve's
    // inverse) and writes its pixel whole; one that does not is composited over the opaque picture at
    // its pixel, which is what lies behind it only while no blended object is drawn there before it.
    // So there may be one such object (the light on the stage, under everything else that is
    // blended), drawn first, and the camera must keep the opaque copy. Lines, blended over anything,
    // keep the separate pass.
    const auto inPassReady = [&s](const DrawItem& item) {
        return item.ProgramOf->InPass && s.Ready(*item.ProgramOf->InPass);
    };
    bool blendedInPass = s.transparent.empty() || camera.RequiresOpaqueTexture;
    int composited = 0;
    for (const auto& item : s.transparent) {
        const Program* twin = item.ProgramOf->InPass;
        composited += twin && twin->Composited;
        blendedInPass = blendedInPass && twin && composited <= 1;
    }
    const bool toneMapInPass = s.toneMapInPass && blendedInPass && s.lines.empty() && !s.opaque.empty() &&
                               std::all_of(s.opaque.begin(), s.opaque.end(), inPassReady) &&
                               std::all_of(s.transparent.begin(), s.transparent.end(), inPassReady);
    if (toneMapInPass) {
        for (auto* list : {&s.opaque, &s.transparent})
            for (auto& item : *list) item.ProgramOf = item.ProgramOf->InPass;
        std::stable_partition(s.transparent.begin(), s.transparent.end(),
                              [](const DrawItem& item) { return item.ProgramOf->Composited; });
    } else {
        // The plain programs the frame draws with, compiled now if they waited. A program that fails
        // goes from `programs`: what stands for it (the objects drawn or casting with it) goes too.
        std::vector<const Program*> failed;
        for (const auto* list : {&s.opaque, &s.transparent})
            for (const auto& item : *list) {
                const Program* program = item.ProgramOf;
                if (std::find(failed.begin(), failed.end(), program) != failed.end() || program->Id) continue;
                if (!s.Ready(*program)) failed.push_back(program);
            }
        if (!failed.empty()) {
            auto gone = [&failed](const Program* program) {
                return std::find(failed.begin(), failed.end(), program) != failed.end();
            };
            for (const auto& item : s.transparent)
                if (gone(item.ProgramOf)) s.glassNow.erase(item.Owner);
            std::erase_if(s.opaque, [&](const DrawItem& item) { return gone(item.ProgramOf); });
            std::erase_if(s.transparent, [&](const DrawItem& item) { return gone(item.ProgramOf); });
            std::erase_if(s.casters, [&](const DrawItem& item) { return gone(item.ProgramOf); });
            std::erase_if(s.objects, [&](const auto& entry) { return gone(entry.second.ProgramOf); });
            // The light is fitted to the casters that are left, as the next frames fit it.
            anyCaster = !s.casters.empty();
            for (std::size_t i = 0; i < s.casters.size(); ++i)
                if (i == 0)
                    casterBounds = s.casters[i].World;
                else
                    casterBounds.Encapsulate(s.casters[i].World);
            lowestY = INFINITY;
            for (const auto& [owner, key] : s.objects) lowestY = std::min(lowestY, key.WorldMin.y);
        }
    }
    s.stats.ToneMappedInPass = toneMapInPass;
    const DirectionalLight* light = scene.MainLight();
    bool shadows = light && light->Shadows && light->ShadowStrength > 0 && anyCaster;
    float texelWorld = 0, depthRange = 1;
    Mat4 lightMatrix{1};
    if (shadows)
        lightMatrix = FitShadow(camera, *light, light->ShadowVolume.value_or(casterBounds), s.shadowMapSize,
                                texelWorld, depthRange);
    // The map is drawn again only when the light's matrix or a caster (its mesh, version or placement)
    // changed since the map was drawn; a still board reuses it.
    bool drawShadowMap = false;
    const bool hadShadowMap = s.shadowValid;
    if (shadows) {
        auto& key = s.nextShadowKey;
        ShadowKey(key, lightMatrix, s.casters, false);
        drawShadowMap = !s.shadowValid || key != s.shadowKey;
        if (drawShadowMap) std::swap(s.shadowKey, key);
        s.shadowValid = true;
    }

    // Everything that shades every object alike: when it changes, no earlier picture holds. The first
    // words are the camera's (its projection, place, axis, size and clearing).
    std::size_t frameKeyCameraWords = 0;
    const Vec3 lightDirection = light ? light->TowardsLight() : Vec3{0, 1, 0};
    const Vec3 lightColor =
        light && light->Enabled ? Vec3(ColorToLinear(light->LightColor)) * light->Intensity : Vec3{0};
    const PostProcessSettings none{};
    const PostProcessSettings& post = camera.PostProcessing ? scene.PostProcess : none;
    const bool lowDynamicRange = !(camera.AllowHdr && s.floatTargets);
    {
        auto& key = s.frameKey;
        key.clear();
        auto add = [&key](float value) { AddKeyFloats(key, &value, 1); };
        auto addWord = [&key](std::uint64_t value) { AddKeyWord(key, value); };
        auto addFloats = [&key](const float* values, int count) { AddKeyFloats(key, values, count); };
        addFloats(glm::value_ptr(viewProjection), 16);
        addFloats(glm::value_ptr(cameraPosition), 3);
        addFloats(glm::value_ptr(cameraForward), 3);
        addFloats(glm::value_ptr(camera.BackgroundColor), 4);
        addWord(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
        addWord(static_cast<std::uint64_t>(camera.Clear) << 8 | (camera.Orthographic ? 1u : 0u));
        frameKeyCameraWords = key.size();
        addFloats(glm::value_ptr(lightDirection), 3);
        addFloats(glm::value_ptr(lightColor), 3);
        addFloats(glm::value_ptr(lightMatrix), 16);
        add(shadows ? 1.0f : 0.0f);
        add(toneMapInPass ? 1.0f : 0.0f);
        add(lowDynamicRange ? 1.0f : 0.0f);
        add(camera.RequiresOpaqueTexture ? 1.0f : 0.0f);
        add(static_cast<float>(post.Mode));
        add(post.PostExposure);
        add(post.Contrast);
        add(texelWorld);
        add(depthRange);
        if (light) {
            add(light->ShadowStrength);
            add(light->ShadowBias);
            add(light->ShadowNormalBias);
            addWord(static_cast<std::uint64_t>(light->SoftShadowTaps));
        }
        for (const Vec3& c : scene.AmbientProbe.Coefficients) addFloats(glm::value_ptr(c), 3);
        add(scene.AmbientIntensity);
        addWord(reinterpret_cast<std::uintptr_t>(scene.Reflection.Cube.get()));
        addWord(scene.Reflection.Cube ? scene.Reflection.Cube->Version() : 0);
        add(scene.Reflection.Intensity);
        add(scene.Reflection.BoxProjection ? 1.0f : 0.0f);
        addFloats(glm::value_ptr(scene.Reflection.ProbePosition), 3);
        addFloats(glm::value_ptr(scene.Reflection.BoxMin), 3);
        addFloats(glm::value_ptr(scene.Reflection.BoxMax), 3);
        for (const auto& [name, value] : scene.GlobalFloats()) {
            addWord(std::hash<std::string>{}(name));
            add(value);
        }
        for (const auto& [name, value] : scene.GlobalVectors()) {
            addWord(std::hash<std::string>{}(name));
            addFloats(glm::value_ptr(value), 4);
        }
        for (const auto& [name, texture] : scene.GlobalTextures()) {
            addWord(std::hash<std::string>{}(name));
            addWord(reinterpret_cast<std::uintptr_t>(texture.get()));
            addWord(texture ? texture->Version() : 0);
        }
    }

    // Which objects are drawn over the still image. The image holds when the scene-wide values and
    // every object outside the moving set are as they were when it was drawn; movers that have come to
    // rest while others go on (a die dimmed as the checker it played took off) go back into it, so
    // that the rest of the motion draws again only around what still moves. Otherwise, when the
    // scene-wide values are those of the last frame and at most half the objects changed since it, the
    // image is drawn again without them: they are the new moving set.
    bool useStill = false, buildStill = false, wholeFrame = false, patchStill = false;
    if (s.stillEnabled && camera.Clear == CameraClear::SolidColor) {
        const bool holds = s.stillValid && s.frameKey == s.stillKey;
        const bool matches = holds && s.StillMatches();
        s.CountResting();
        if (matches && !s.MoversSettled()) {
            useStill = true;
            if (s.MoverResting(RestingFramesToJoin) && s.PlanPatch(RestingFramesToJoin))
                buildStill = patchStill = true;
        } else if (holds && s.PlanPatch()) {
            // Objects left the still image (they move now, or are gone): only where they were is the
            // image drawn again.
            useStill = buildStill = patchStill = true;
        } else if (!s.lastObjects.empty() && s.frameKey == s.lastFrameKey) {
            s.changed.clear();
            for (const auto& [owner, key] : s.objects) {
                auto it = s.lastObjects.find(owner);
                if (it == s.lastObjects.end() || !(it->second == key)) s.changed.insert(owner);
            }
            if (!s.changed.empty() && s.changed.size() * 2 <= s.objects.size()) {
                useStill = buildStill = true;
                std::swap(s.stillMoving, s.changed);
            }
        }
        if (!useStill) {
            // A whole frame: drawn as a still image with nothing moving, so that the same frame drawn
            // again (the window exposed) is a copy.
            useStill = buildStill = wholeFrame = true;
            s.stillMoving.clear();
        }
    }
    if (!useStill) s.stillValid = false;
    if (useStill) {
        for (auto* list : {&s.opaque, &s.casters})
            for (auto& item : *list) item.Moving = s.stillMoving.contains(item.Owner);
        s.stats.StillImageUsed = !wholeFrame;
        s.stats.StillImageBuilt = buildStill;
        for (const auto& [owner, key] : s.objects) s.stats.MovingObjects += s.stillMoving.contains(owner);
    }
    // A board at rest drawn in place of another at rest with other casters (a look whose frame and
    // ground lie elsewhere): the map of the one before is kept, and a frame whose map is the kept one
    // takes it back instead of drawing it. Maps drawn while something moves are never kept.
    const bool settled = !useStill || wholeFrame;
    if (drawShadowMap && s.keepLookBefore && settled) {
        const std::vector<std::uint32_t>& before = s.nextShadowKey;  // what the map in use holds
        const bool keepBefore = hadShadowMap && s.shadowSettled;
        if (s.keptShadowValid && s.keptShadowKey == s.shadowKey) {
            s.SwapKeptShadow();
            s.keptShadowValid = keepBefore;
            if (keepBefore) s.keptShadowKey = before;
            drawShadowMap = false;
        } else if (keepBefore && std::ssize(before) >= ShadowKeyLightWords &&
                   !std::equal(before.begin() + ShadowKeyLightWords, before.end(),
                               s.shadowKey.begin() + ShadowKeyLightWords, s.shadowKey.end())) {
            s.EnsureKeptShadow();
            s.SwapKeptShadow();
            s.keptShadowKey = before;
            s.keptShadowValid = true;
        }
    }
    if (drawShadowMap) s.shadowSettled = settled;

    // The region drawn again over the still image: each mover's box and, for a caster, the box swept
    // along the light down to the lowest object, grown by the shadow filter's reach, as a screen
    // rectangle; movers far apart keep rectangles of their own. Outside it the shadow map of every
    // caster and the one without the movers give the same light, and no still surface meets a mover.
    // The same for the objects that leave or join the image, where they were: the part of the image
    // drawn again without them (or with them).
    RectSet region, patch;
    const Rect screen{0, 0, width, height};
    // The pixels the box from `lo` to `hi` may cover, two more each side (the whole screen when a
    // corner lies behind the camera).
    auto screenRect = [&](const Vec3& lo, const Vec3& hi) {
        const auto box = ProjectCorners(lo, hi, viewProjection);
        if (!box) return screen;
        const auto pixel = [](float device, int size) {
            return (device * 0.5f + 0.5f) * static_cast<float>(size);
        };
        const Rect r{static_cast<int>(std::floor(pixel(box->X0, width))) - 2,
                     static_cast<int>(std::floor(pixel(box->Y0, height))) - 2,
                     static_cast<int>(std::ceil(pixel(box->X1, width))) + 2,
                     static_cast<int>(std::ceil(pixel(box->Y1, height))) + 2};
        return r.Meet(screen);
    };
    auto project = [&](const Bounds& box) {
        return screenRect(box.Min() - Vec3{1e-3f}, box.Max() + Vec3{1e-3f});
    };
    const Vec3 travel = -lightDirection;
    float reach = 1e-3f;
    const bool sweepable = travel.y <= -0.05f;
    if (shadows) {
        const int taps = std::clamp(light->SoftShadowTaps, 1, 7);
        reach += texelWorld * static_cast<float>(taps + 3) +
                 (texelWorld * 1.5f + light->ShadowNormalBias * 0.25f) * 2.0f + 0.02f;
    }
    // The screen rectangle where a box (swept along the light for a caster) changes the picture;
    // the whole screen when that cannot be bounded.
    auto changes = [&](Bounds box, bool sweep) {
        if (sweep && !sweepable) return screen;
        if (sweep) {
            const float drop = std::max(0.0f, (box.Max().y - lowestY) / -travel.y);
            Bounds moved = box;
            moved.Center += travel * drop;
            box.Encapsulate(moved);
        }
        box.Extents += Vec3{reach};
        return screenRect(box.Min(), box.Max());
    };
    if (useStill) {
        for (auto& item : s.opaque) item.Screen = project(item.World);
        // A mover's own box and its shadow's are one rectangle: they touch.
        for (const auto& item : s.opaque) {
            if (!item.Moving) continue;
            region.Add(changes(item.World, false));
        }
        if (shadows)
            for (const auto& item : s.casters)
                if (item.Moving) region.Add(changes(item.World, true));
        if (patchStill) {
            for (const auto& key : s.leaving)
                patch.Add(changes(Bounds::FromMinMax(key.WorldMin, key.WorldMax), shadows && key.Casts));
            for (const auto& [owner, key] : s.joining)
                patch.Add(changes(Bounds::FromMinMax(key.WorldMin, key.WorldMax), shadows && key.Casts));
        }
    }
    const bool reshade = !region.Empty();
    s.stats.ReshadedRects = static_cast<int>(region.Parts().size());

    // Where a shadow can fall on a flat top (the stage) at all: the box of every other caster swept
    // along the light, as for a mover. A flat top is the lowest of what it lies under and shadows
    // nothing of itself; outside the rectangle it is drawn by its program without shadow lookups,
    // whose light there is the same.
    // A caster that lies wholly at or below every flat top (the stage's own rim) casts nothing on them
    // while the light comes from above.
    Rect shadowed = screen;
    if (shadows && sweepable) {
        float tops = INFINITY;
        for (const auto& item : s.casters)
            if (item.ProgramOf->Unshadowed) tops = std::min(tops, item.World.Max().y);
        const bool fromAbove = lightDirection.y > 0;
        Bounds box;
        bool any = false;
        for (const auto& item : s.casters) {
            if (item.ProgramOf->Unshadowed) continue;
            if (fromAbove && item.World.Max().y <= tops + 1e-5f) continue;
            if (any)
                box.Encapsulate(item.World);
            else
                box = item.World;
            any = true;
        }
        shadowed = any ? changes(box, true) : Rect{};
    }

    // Over the still image, a frame that tone maps in a pass of its own starts from the still picture
    // as it reached the screen (the still transparent objects blended in) and blends and tone maps
    // again only `redraw`; `rebuild` is the part of that picture drawn anew first (all of it when
    // `rebuildWhole`). A transparent object is still when it stands as in the last frame (or when the
    // whole frame is still); lines are drawn over every frame, so a frame with lines draws as before.
    const bool finalPath = useStill && (!toneMapInPass || !s.transparent.empty()) && s.lines.empty();
    RectSet redraw, rebuild;
    bool rebuildWhole = false;
    std::unordered_map<const void*, GlassEntry> stillGlass;
    if (finalPath) {
        for (const auto& item : s.transparent) {
            GlassEntry& entry = s.glassNow[item.Owner];
            entry.Screen = project(item.World);
            if (camera.RequiresOpaqueTexture && item.ProgramOf->Composited) {
                // Composited over the opaque copy at its own pixel.
                entry.ReachX = entry.ReachY = 2;
            } else if (camera.RequiresOpaqueTexture && item.ProgramOf->Find("_CameraOpaqueTexture")) {
                // A shader that does not say how far it reads may read anywhere. Two pixels more for
                // the filter's reach.
                const float reach =
                    item.ProgramOf->OpaqueReach
                        ? std::clamp(item.ProgramOf->OpaqueReach(*item.MaterialOf), 0.0f, 1.0f)
                        : 1.0f;
                entry.ReachX = static_cast<int>(std::ceil(reach * static_cast<float>(width))) + 2;
                entry.ReachY = static_cast<int>(std::ceil(reach * static_cast<float>(height))) + 2;
            }
        }
        for (const auto& [owner, entry] : s.glassNow) {
            auto last = s.glassLast.find(owner);
            if (wholeFrame || (last != s.glassLast.end() && last->second.Key == entry.Key))
                stillGlass.emplace(owner, entry);
            else
                redraw.Add(entry.Screen);
        }
        // Still glass that refracts what changes under it: where the opaque scene differs from the
        // still image this frame, and where the still image was drawn again.
        redraw.Add(region);
        rebuildWhole = !s.finalValid || s.finalKey != s.frameKey || (buildStill && !patchStill);
        if (!rebuildWhole) {
            rebuild.Add(patch);
            for (const auto& [owner, entry] : s.finalGlass) {
                auto now = stillGlass.find(owner);
                if (now == stillGlass.end() || !(now->second.Key == entry.Key)) rebuild.Add(entry.Screen);
            }
            for (const auto& [owner, entry] : stillGlass) {
                auto was = s.finalGlass.find(owner);
                if (was == s.finalGlass.end() || !(was->second.Key == entry.Key)) rebuild.Add(entry.Screen);
            }
        }
        for (const auto& [owner, entry] : stillGlass) {
            if (entry.ReachX < 0) continue;
            for (const Rect& changed : region.Parts())
                redraw.Add(entry.Screen.Meet(changed.Grown(entry.ReachX, entry.ReachY)));
            if (rebuildWhole) continue;
            for (const Rect& patched : patch.Parts())
                rebuild.Add(entry.Screen.Meet(patched.Grown(entry.ReachX, entry.ReachY)));
        }
        redraw = redraw.Meet(screen);
        rebuild = rebuild.Meet(screen);
        if (rebuildWhole) rebuild = RectSet{screen};
        s.stats.ReblendedPixels = redraw.Area();
        s.stats.ReblendedRects = static_cast<int>(redraw.Parts().size());
        s.stats.StillPictureRebuiltPixels = rebuild.Area();
    }
    cpu += std::chrono::duration<double>(Clock::now() - cpuStart).count();

    GLint outputFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outputFbo);
    s.EnsureTargets(width, height, toneMapInPass || !s.floatTargets ? GL_RGBA8 : GL_RGBA16F);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);

    const bool prePass = s.depthPrePass.value_or(*s.quality == RenderQuality::Economy);
    if (s.toneCurveRead) s.EnsureToneCurve(post);
    if (toneMapInPass && !s.transparent.empty()) s.EnsureToneCurveInverse(post);
    // The highest place read on the curve: a camera without high dynamic range clips the scene at 1.
    const float toneCurveLimit = lowDynamicRange ? std::sqrt(0.5f) : 1.0f;
    GpuTexture* reflection = s.Upload(scene.Reflection.Cube);
    const Program* bound = nullptr;
    const Material* boundMaterial = nullptr;

    // 2. The key light's shadow map (of the casters that did not move, for the still image).
    enum class Casters { All, Still, Moving };
    // Only a frame drawn whole goes in parts: a frame of a motion keeps its binning and drawing
    // overlapped.
    const bool inParts = !useStill || wholeFrame;
    auto drawShadows = [&](Casters which) {
        s.stats.ShadowMapRendered = true;
        if (inParts) s.BeginParts();
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glViewport(0, 0, s.shadowMapSize, s.shadowMapSize);
        if (which == Casters::Moving) {
            // The still casters' map, then the movers over it: the nearest depth wins either way.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s.stillShadowFbo);
            glBlitFramebuffer(0, 0, s.shadowMapSize, s.shadowMapSize, 0, 0, s.shadowMapSize, s.shadowMapSize,
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glUseProgram(s.depth.Id);
        glUniformMatrix4fv(s.depth.Location("velmo_LightViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(lightMatrix));
        GLint model = s.depth.Location("velmo_Model");
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        for (const auto& item : s.casters) {
            if (which != Casters::All && item.Moving != (which == Casters::Moving)) continue;
            auto* mesh = s.Upload(item.MeshOf);
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.Model));
            glBindVertexArray(mesh->Vao);
            glDrawElements(GL_TRIANGLES, mesh->IndexCount, GL_UNSIGNED_INT, nullptr);
            s.Issued(mesh->IndexCount);
            ++s.stats.ShadowCasters;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        s.inParts = false;
        // The depth program replaced whichever material program was in use.
        bound = nullptr;
        boundMaterial = nullptr;
    };

    auto bindTexture = [&](int unit, GLenum target, GLuint id) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(target, id);
    };
    auto useProgram = [&](const Program& program) {
        if (bound == &program) return;
        bound = &program;
        boundMaterial = nullptr;
        glUseProgram(program.Id);
        auto set = [&](const char* name, auto apply) {
            if (auto* u = program.Find(name)) apply(u->Location);
        };
        set("velmo_ViewProjection",
            [&](GLint l) { glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(viewProjection)); });
        set("velmo_CameraPosition", [&](GLint l) { glUniform3fv(l, 1, glm::value_ptr(cameraPosition)); });
        set("velmo_CameraForward", [&](GLint l) {
            glUniform4f(l, cameraForward.x, cameraForward.y, cameraForward.z,
                        camera.Orthographic ? 1.0f : 0.0f);
        });
        set("velmo_LightDirection", [&](GLint l) { glUniform3fv(l, 1, glm::value_ptr(lightDirection)); });
        set("velmo_LightColor", [&](GLint l) { glUniform3fv(l, 1, glm::value_ptr(lightColor)); });
        set("velmo_HasShadow", [&](GLint l) { glUniform1f(l, shadows ? 1.0f : 0.0f); });
        set("velmo_ShadowStrength", [&](GLint l) { glUniform1f(l, light ? light->ShadowStrength : 0.0f); });
        set("velmo_ShadowDepthBias", [&](GLint l) {
            glUniform1f(
                l, light ? (light->ShadowBias + texelWorld * 0.75f) / std::max(depthRange, 1e-3f) * 2 : 0.0f);
        });
        set("velmo_ShadowNormalOffset", [&](GLint l) {
            glUniform1f(l, light ? texelWorld * 1.5f + light->ShadowNormalBias * 0.25f : 0.0f);
        });
        set("velmo_ShadowTexel",
            [&](GLint l) { glUniform1f(l, 1.0f / static_cast<float>(s.shadowMapSize)); });
        // The taps scale with the map, so the soft edge keeps its width in world units.
        set("velmo_ShadowTaps", [&](GLint l) {
            const int taps = light ? std::clamp(light->SoftShadowTaps, 1, 7) : 1;
            glUniform1i(l, std::max(1, taps * s.shadowMapSize / FullShadowMapSize));
        });
        set("velmo_LightMatrix",
            [&](GLint l) { glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(lightMatrix)); });
        set("velmo_ShadowMap", [&](GLint l) { glUniform1i(l, ShadowUnit); });
        set("velmo_SH",
            [&](GLint l) { glUniform3fv(l, 9, glm::value_ptr(scene.AmbientProbe.Coefficients[0])); });
        set("velmo_AmbientIntensity", [&](GLint l) { glUniform1f(l, scene.AmbientIntensity); });
        set("velmo_ReflectionCube", [&](GLint l) { glUniform1i(l, ReflectionUnit); });
        set("velmo_HasReflection", [&](GLint l) { glUniform1f(l, reflection ? 1.0f : 0.0f); });
        set("velmo_ReflectionIntensity", [&](GLint l) { glUniform1f(l, scene.Reflection.Intensity); });
        set("velmo_ReflectionMips",
            [&](GLint l) { glUniform1f(l, reflection ? reflection->Mips - 1.0f : 0.0f); });
        set("velmo_BoxProjection",
            [&](GLint l) { glUniform1f(l, scene.Reflection.BoxProjection ? 1.0f : 0.0f); });
        set("velmo_ProbePosition",
            [&](GLint l) { glUniform3fv(l, 1, glm::value_ptr(scene.Reflection.ProbePosition)); });
        set("velmo_BoxMin", [&](GLint l) { glUniform3fv(l, 1, glm::value_ptr(scene.Reflection.BoxMin)); });
        set("velmo_BoxMax", [&](GLint l) { glUniform3fv(l, 1, glm::value_ptr(scene.Reflection.BoxMax)); });
        set("_CameraOpaqueTexture", [&](GLint l) { glUniform1i(l, OpaqueUnit); });
        set("velmo_ToneMapping", [&](GLint l) { glUniform1i(l, post.Mode == ToneMapping::Neutral ? 1 : 0); });
        set("velmo_Exposure", [&](GLint l) { glUniform1f(l, post.PostExposure); });
        set("velmo_Contrast", [&](GLint l) { glUniform1f(l, post.Contrast); });
        set("velmo_LowDynamicRange", [&](GLint l) { glUniform1f(l, lowDynamicRange ? 1.0f : 0.0f); });
        set("velmo_ToneCurve", [&](GLint l) { glUniform1i(l, ToneCurveUnit); });
        set("velmo_ToneCurveLimit", [&](GLint l) { glUniform1f(l, toneCurveLimit); });
        set("velmo_ToneCurveInverse", [&](GLint l) { glUniform1i(l, ToneCurveInverseUnit); });
        set("velmo_OpaqueBehind", [&](GLint l) { glUniform1i(l, OpaqueUnit); });
        for (const auto& [name, value] : scene.GlobalFloats())
            if (auto* u = program.Find(name)) SetVectorUniform(*u, Vec4{value});
        for (const auto& [name, value] : scene.GlobalVectors())
            if (auto* u = program.Find(name)) SetVectorUniform(*u, value);
    };
    auto useMaterial = [&](const Material& material) {
        if (boundMaterial == &material) return;
        boundMaterial = &material;
        const Program& program = *bound;
        for (const auto& [name, value] : material.Vectors())
            if (auto* u = program.Find(name))
                SetVectorUniform(*u, material.IsColor(name) ? ColorToLinear(value) : value);
        for (const auto& [name, value] : material.Floats())
            if (auto* u = program.Find(name)) SetVectorUniform(*u, Vec4{value});
        // Textures: the material's own, else the global of the same name.
        int unit = FirstMaterialUnit;
        for (const auto& [name, info] : program.Uniforms) {
            if (!IsSampler(info.Type) || name.rfind("velmo_", 0) == 0 || name == "_CameraOpaqueTexture")
                continue;
            std::shared_ptr<Texture> texture = material.GetTexture(name);
            if (!texture) texture = scene.GetGlobalTexture(name);
            GpuTexture* gpu = s.Upload(texture);
            GLenum target = info.Type == GL_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            bindTexture(unit, target, gpu && gpu->Target == target ? gpu->Id : 0);
            glUniform1i(info.Location, unit);
            ++unit;
        }
    };
    auto draw = [&](const DrawItem& item) {
        useProgram(*item.ProgramOf);
        useMaterial(*item.MaterialOf);
        if (auto* u = item.ProgramOf->Find("velmo_Model"))
            glUniformMatrix4fv(u->Location, 1, GL_FALSE, glm::value_ptr(item.Model));
        if (auto* u = item.ProgramOf->Find("velmo_NormalMatrix"))
            glUniformMatrix3fv(u->Location, 1, GL_FALSE, glm::value_ptr(item.Normal));
        if (auto* u = item.ProgramOf->Find("velmo_ReceiveShadows"))
            glUniform1f(u->Location, item.Receive ? 1.0f : 0.0f);
        if (auto* u = item.ProgramOf->Find("velmo_TopLight")) {
            auto light = s.topLights.find(item.Owner);
            bindTexture(TopLightUnit, GL_TEXTURE_2D, light != s.topLights.end() ? light->second.Texture : 0);
            glUniform1i(u->Location, TopLightUnit);
            if (auto* map = item.ProgramOf->Find("velmo_TopLightMap"); map && light != s.topLights.end())
                glUniform4fv(map->Location, 1, glm::value_ptr(light->second.Map));
        }
        auto* mesh = s.Upload(item.MeshOf);
        glBindVertexArray(mesh->Vao);
        glDrawElements(GL_TRIANGLES, mesh->IndexCount, GL_UNSIGNED_INT, nullptr);
        s.Issued(mesh->IndexCount);
        ++s.stats.DrawCalls;
        ++s.stats.DrawsByShader[item.ProgramOf->Name];
    };
    // The blended objects `wanted` takes, as back to front, writing no depth (within the scissor, if
    // on, over `within` when given). Tone mapped in pass, an object that reads the opaque copy writes
    // its pixel whole from it, whatever was drawn there before, so the last one drawn back to front is
    // all that shows: where two of those meet on the screen, they go front to back instead, each with
    // its own stencil value, lower the farther it is, and a pixel a nearer one took is not shaded
    // again (one object's own triangles overwrite each other as before; where none meet, the stencil
    // would only cost). The one composited over the opaque picture at its pixel (the light on the
    // stage) goes first as it is.
    auto drawTransparent = [&](const std::function<bool(const DrawItem&)>& wanted, const Rect* within) {
        glDepthMask(GL_FALSE);
        bool meet = false;
        int whole = 0;
        std::vector<Rect> covered;
        for (const auto& item : s.transparent) {
            if (item.ProgramOf->Composited || !wanted(item)) continue;
            ++whole;
            const auto entry = s.glassNow.find(item.Owner);
            if (entry == s.glassNow.end()) {
                meet = true;
                continue;
            }
            const Rect on = within ? entry->second.Screen.Meet(*within) : entry->second.Screen;
            for (const Rect& other : covered) meet = meet || !other.Meet(on).Empty();
            covered.push_back(on);
        }
        if (!meet || whole > 255 || !toneMapInPass || !s.nearestBlendedFirst) {
            for (const auto& item : s.transparent)
                if (wanted(item)) draw(item);
            return;
        }
        for (const auto& item : s.transparent)
            if (item.ProgramOf->Composited && wanted(item)) draw(item);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        GLint mark = 255;
        for (auto item = s.transparent.rbegin(); item != s.transparent.rend(); ++item) {
            if (item->ProgramOf->Composited) continue;
            // Passes where the pixel is free or this object's own.
            glStencilFunc(GL_GEQUAL, mark--, 0xFF);
            if (wanted(*item)) draw(*item);
        }
        glDisable(GL_STENCIL_TEST);
    };

    // Draws the opaque objects (the still ones alone, or all). With the depth pre-pass their depth goes
    // first through the depth program (the same position as the materials' vertex stage, so the same
    // depth to the bit), then each material shades only where its surface is the nearest: a pixel is
    // shaded once, or again only where two surfaces meet at the same depth, and the last one drawn
    // there wins as without the pre-pass. Only a whole picture takes it: in the small region drawn
    // again over the still image the second pass over every object's vertices costs more than the
    // few pixels it spares.
    // Drawing part of the picture again (`within`), an object that covers none of it is left out: it
    // would change no pixel there.
    // A flat top with a program without shadow lookups (compiled) draws with it outside `shadowed`, in
    // the part of the screen being drawn (`within`, else all of it); a frame that finds that program
    // not compiled yet asks for it and draws as before. A frame that keeps the separate pass only
    // because the in-pass programs wait asks for nothing: the frames after it draw in pass.
    const bool inPassWaits = s.toneMapInPass && !toneMapInPass && s.transparent.empty() && s.lines.empty();
    auto drawTop = [&](const DrawItem& item, const Rect* within) {
        const Program* twin = item.ProgramOf->Unshadowed;
        if (!twin || !shadows) return draw(item);
        if (!twin->Id) {
            if (!inPassWaits) s.unshadowedWanted.insert({twin->Name, twin->Mask});
            return draw(item);
        }
        const Rect area = within ? *within : screen;
        const Rect lit = area.Meet(shadowed);
        const std::array<Rect, 4> outside = lit.Empty()
                                                ? std::array<Rect, 4>{area, Rect{}, Rect{}, Rect{}}
                                                : std::array<Rect, 4>{Rect{area.X0, area.Y0, area.X1, lit.Y0},
                                                                      Rect{area.X0, lit.Y1, area.X1, area.Y1},
                                                                      Rect{area.X0, lit.Y0, lit.X0, lit.Y1},
                                                                      Rect{lit.X1, lit.Y0, area.X1, lit.Y1}};
        auto scissor = [](const Rect& r) { glScissor(r.X0, r.Y0, r.X1 - r.X0, r.Y1 - r.Y0); };
        glEnable(GL_SCISSOR_TEST);
        if (!lit.Empty()) {
            scissor(lit);
            draw(item);
        }
        DrawItem plain = item;
        plain.ProgramOf = twin;
        for (const Rect& r : outside) {
            if (r.Empty()) continue;
            scissor(r);
            draw(plain);
            ++s.stats.UnshadowedDraws;
        }
        if (within)
            scissor(*within);
        else
            glDisable(GL_SCISSOR_TEST);
    };
    auto drawOpaque = [&](bool stillOnly, bool whole, const Rect* within = nullptr) {
        if (whole && inParts) s.BeginParts();
        if (prePass && whole) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glUseProgram(s.depth.Id);
            glUniformMatrix4fv(s.depth.Location("velmo_LightViewProjection"), 1, GL_FALSE,
                               glm::value_ptr(viewProjection));
            const GLint model = s.depth.Location("velmo_Model");
            for (const auto& item : s.opaque) {
                if (stillOnly && item.Moving) continue;
                if (!item.PrePass) {
                    ++s.stats.PrePassSkipped;
                    continue;
                }
                auto* mesh = s.Upload(item.MeshOf);
                glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.Model));
                glBindVertexArray(mesh->Vao);
                glDrawElements(GL_TRIANGLES, mesh->IndexCount, GL_UNSIGNED_INT, nullptr);
                s.Issued(mesh->IndexCount);
            }
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            bound = nullptr;
            boundMaterial = nullptr;
            s.stats.DepthPrePass = true;
        }
        for (const auto& item : s.opaque) {
            if (stillOnly && item.Moving) continue;
            if (within && item.Screen.Meet(*within).Empty()) continue;
            // What the pre-pass drew has its depth already; what it left out writes its own.
            if (prePass && whole) glDepthMask(item.PrePass ? GL_FALSE : GL_TRUE);
            drawTop(item, within);
        }
        glDepthMask(GL_TRUE);
        s.inParts = false;
    };

    Vec4 background = ColorToLinear(camera.BackgroundColor);
    if (toneMapInPass) {
        // The background as the post pass would leave it on the screen.
        Vec3 linear = glm::max(Vec3(background), Vec3{0});
        if (lowDynamicRange) linear = glm::min(linear, Vec3{1});
        const Vec3 mapped = glm::clamp(ApplyPostProcess(post, linear), Vec3{0}, Vec3{1});
        for (int c = 0; c < 3; ++c)
            background[c] = mapped[c] <= 0.0031308f ? mapped[c] * 12.92f
                                                    : 1.055f * std::pow(mapped[c], 1 / 2.4f) - 0.055f;
    }
    glClearColor(background.r, background.g, background.b, 1);
    auto bindShared = [&] {
        bindTexture(ShadowUnit, GL_TEXTURE_2D, s.shadowTexture);
        bindTexture(ReflectionUnit, GL_TEXTURE_CUBE_MAP, reflection ? reflection->Id : 0);
        bindTexture(OpaqueUnit, GL_TEXTURE_2D, 0);
        bindTexture(ToneCurveUnit, GL_TEXTURE_2D, s.toneCurve);
        bindTexture(ToneCurveInverseUnit, GL_TEXTURE_2D, s.toneCurveInverse);
    };

    // Every object, movers and still ones, in the order of a whole frame, clipped to each part of the
    // region in turn: the same draws give the same depth as the image's, so each pixel ends with the
    // surface a whole frame would leave there, ties between coplanar surfaces included.
    auto reshadeRegion = [&] {
        glEnable(GL_SCISSOR_TEST);
        for (const Rect& r : region.Parts()) {
            glScissor(r.X0, r.Y0, r.X1 - r.X0, r.Y1 - r.Y0);
            drawOpaque(false, false, &r);
        }
        glDisable(GL_SCISSOR_TEST);
        s.stats.ReshadedPixels = region.Area();
    };
    // Copies `parts` of one framebuffer's colour (and depth) into another's, each at its place.
    auto copyParts = [&](GLuint from, GLuint to, const std::vector<Rect>& parts, GLbitfield bits) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        for (const Rect& r : parts)
            glBlitFramebuffer(r.X0, r.Y0, r.X1, r.Y1, r.X0, r.Y0, r.X1, r.Y1, bits, GL_NEAREST);
    };
    // The slow light of each flat top drawn this frame, drawn again when what it was drawn from
    // changed: the top laid flat over its texture, shaded by its bake program.
    for (auto& [owner, light] : s.topLights) light.Drawn = false;
    for (const auto& item : s.opaque) {
        const Program* bake = item.ProgramOf->TopBake;
        if (!bake || !s.Ready(*bake)) continue;
        auto& key = s.nextTopLightKey;
        key.clear();
        // The camera's place and axis (not its projection or size), then the rest of what shades
        // every object (the frame's key after its first fields), then the object.
        AddKeyFloats(key, glm::value_ptr(cameraPosition), 3);
        AddKeyFloats(key, glm::value_ptr(cameraForward), 3);
        AddKeyWord(key, camera.Orthographic ? 1u : 0u);
        key.insert(key.end(), s.frameKey.begin() + static_cast<std::ptrdiff_t>(frameKeyCameraWords), s.frameKey.end());
        const ObjectKey& object = s.objects[item.Owner];
        AddKeyWord(key, reinterpret_cast<std::uintptr_t>(bake));
        AddKeyWord(key, reinterpret_cast<std::uintptr_t>(object.MeshOf));
        AddKeyWord(key, object.MeshVersion);
        AddMaterialWords(key, *item.MaterialOf);
        AddKeyWord(key, object.TextureVersions);
        AddKeyFloats(key, glm::value_ptr(object.Model), 16);
        auto& light = s.topLights[item.Owner];
        light.Drawn = true;
        if (s.TopLightHolds(item.Owner, light, key)) continue;
        std::swap(light.Key, key);
        // The texture over the top's box, its longer side TopLightTexels.
        const Vec3 low = item.World.Min(), high = item.World.Max();
        const float sizeX = std::max(high.x - low.x, 1e-3f), sizeZ = std::max(high.z - low.z, 1e-3f);
        const float longer = std::max(sizeX, sizeZ);
        const int w = std::clamp(static_cast<int>(std::lround(TopLightTexels * sizeX / longer)), 16, TopLightTexels);
        const int h = std::clamp(static_cast<int>(std::lround(TopLightTexels * sizeZ / longer)), 16, TopLightTexels);
        if (!light.Fbo || light.Width != w || light.Height != h) {
            State::Release(light);
            State::MakeColourTarget(light.Fbo, light.Texture, s.floatTargets ? GL_RGBA16F : GL_RGBA8, w, h,
                                    true);
            light.Width = w;
            light.Height = h;
        }
        light.Map = {1.0f / sizeX, 1.0f / sizeZ, -low.x / sizeX, -low.z / sizeZ};
        glBindFramebuffer(GL_FRAMEBUFFER, light.Fbo);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        bindShared();
        useProgram(*bake);
        useMaterial(*item.MaterialOf);
        if (auto* u = bake->Find("velmo_Model"))
            glUniformMatrix4fv(u->Location, 1, GL_FALSE, glm::value_ptr(item.Model));
        if (auto* u = bake->Find("velmo_NormalMatrix"))
            glUniformMatrix3fv(u->Location, 1, GL_FALSE, glm::value_ptr(item.Normal));
        if (auto* u = bake->Find("velmo_TopLightMap")) glUniform4fv(u->Location, 1, glm::value_ptr(light.Map));
        auto* mesh = s.Upload(item.MeshOf);
        glBindVertexArray(mesh->Vao);
        glDrawElements(GL_TRIANGLES, mesh->IndexCount, GL_UNSIGNED_INT, nullptr);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClearColor(background.r, background.g, background.b, 1);
        bound = nullptr;
        boundMaterial = nullptr;
        ++s.stats.TopLightsDrawn;
    }
    std::vector<const void*> gone;
    for (const auto& [owner, light] : s.topLights)
        if (!light.Drawn) gone.push_back(owner);
    for (const auto& [owner, light] : s.topLightsBefore)
        if (!s.topLights.contains(owner)) gone.push_back(owner);
    for (const void* owner : gone) s.ReleaseTopLight(owner);

    // The still image: the objects that did not move, lit by the casters that did not move.
    if (buildStill) {
        if (shadows && s.stillMoving.empty()) {
            // Nothing moves: the map of every caster is the still one (kept when it is current).
            if (drawShadowMap) drawShadows(Casters::All);
            drawShadowMap = false;
        } else if (shadows) {
            auto& key = s.nextStillShadowKey;
            ShadowKey(key, lightMatrix, s.casters, true);
            // Only movers that cast no shadow joined or left (a marker, a ring): the map stands.
            if (!s.stillShadowValid || key != s.stillShadowKey) {
                drawShadows(Casters::Still);
                s.EnsureStillShadow();
                glBindFramebuffer(GL_READ_FRAMEBUFFER, s.shadowFbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.stillShadowFbo);
                glBlitFramebuffer(0, 0, s.shadowMapSize, s.shadowMapSize, 0, 0, s.shadowMapSize,
                                  s.shadowMapSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
                std::swap(s.stillShadowKey, key);
                s.stillShadowValid = true;
            }
            drawShadowMap = true;
        }
        s.EnsureStillTarget();
        glBindFramebuffer(GL_FRAMEBUFFER, s.stillFbo);
        glViewport(0, 0, width, height);
        bindShared();
        if (patchStill) {
            // Where the leaving objects were, the image is drawn anew from a cleared start: there it
            // is what a whole image would be.
            glEnable(GL_SCISSOR_TEST);
            for (const Rect& r : patch.Parts()) {
                glScissor(r.X0, r.Y0, r.X1 - r.X0, r.Y1 - r.Y0);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                drawOpaque(true, false, &r);
            }
            glDisable(GL_SCISSOR_TEST);
        } else {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawOpaque(true, true);
            s.stillKey = s.frameKey;
            s.stillObjects.clear();
            for (const auto& [owner, key] : s.objects)
                if (!s.stillMoving.contains(owner)) s.stillObjects.emplace(owner, key);
        }
        s.stillValid = true;
    }
    if (drawShadowMap) drawShadows(useStill ? Casters::Moving : Casters::All);

    // The copy is made only when a transparent material of this frame samples it (or is composited
    // over it).
    const bool opaqueSampled =
        camera.RequiresOpaqueTexture &&
        std::any_of(s.transparent.begin(), s.transparent.end(), [](const DrawItem& item) {
            return item.ProgramOf->Composited || item.ProgramOf->Find("_CameraOpaqueTexture") != nullptr;
        });

    auto toneMap = [&](GLuint fbo, const std::vector<Rect>& parts) {
        if (toneMapInPass) {
            // The materials did it: the scene target's parts as they stand.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
            for (const Rect& r : parts)
                glBlitFramebuffer(r.X0, r.Y0, r.X1, r.Y1, r.X0, r.Y0, r.X1, r.Y1, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
            return;
        }
        if (!s.post.Id) {
            std::string reason;
            if (!s.CompilePost(reason)) {
                // As at Initialize: the caller stops.
                const std::string failure = "The shader \"Velmo/Tone mapping\" does not compile: " + reason;
                Log::Error(failure);
                if (s.shaderFailure.empty()) s.shaderFailure = failure;
                return;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        // The full-screen triangle winds the other way from the scene's front faces.
        glDisable(GL_CULL_FACE);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(s.post.Id);
        bindTexture(0, GL_TEXTURE_2D, s.sceneColor);
        glUniform1i(s.post.Location("velmo_Source"), 0);
        glUniform1i(s.post.Location("velmo_ToneMapping"), post.Mode == ToneMapping::Neutral ? 1 : 0);
        glUniform1f(s.post.Location("velmo_Exposure"), post.PostExposure);
        glUniform1f(s.post.Location("velmo_Contrast"), post.Contrast);
        glUniform1f(s.post.Location("velmo_LowDynamicRange"), lowDynamicRange ? 1.0f : 0.0f);
        bindTexture(ToneCurveUnit, GL_TEXTURE_2D, s.toneCurve);
        glUniform1i(s.post.Location("velmo_ToneCurve"), ToneCurveUnit);
        glUniform1f(s.post.Location("velmo_ToneCurveLimit"), toneCurveLimit);
        glBindVertexArray(s.emptyVao);
        for (const Rect& r : parts) {
            glScissor(r.X0, r.Y0, r.X1 - r.X0, r.Y1 - r.Y0);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++s.stats.DrawCalls;
        }
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        bound = nullptr;
        boundMaterial = nullptr;
    };

    if (finalPath) {
        // 3. Over the still picture: the still transparent objects blended anew over the still image
        // where the picture is drawn anew, then what moves (opaque and transparent, with everything
        // that meets it) where it is, each part tone mapped as a whole frame is.
        s.EnsureEightBitTarget(s.finalFbo, s.finalColor);
        // The opaque copy is the still image itself unless something opaque moves, when the scene
        // target is copied where the glass drawn again reads it (the part of `redraw` each reader
        // covers, grown by its reach); the scene target is filled from the still image where it is
        // used.
        RectSet sampled;
        if (opaqueSampled && reshade)
            for (const auto& item : s.transparent) {
                const GlassEntry& entry = s.glassNow[item.Owner];
                if (entry.ReachX < 0) continue;
                for (const Rect& part : redraw.Parts())
                    if (const Rect drawn = entry.Screen.Meet(part); !drawn.Empty())
                        sampled.Add(drawn.Grown(entry.ReachX, entry.ReachY));
            }
        sampled = sampled.Meet(screen);
        const bool copy = !sampled.Empty();
        // Copies may overlap: only what is blended must meet each pixel once.
        std::vector<Rect> used = redraw.Parts();
        used.insert(used.end(), sampled.Parts().begin(), sampled.Parts().end());
        // Tone mapped in pass, the still picture is blended straight into its own target, over the
        // still image's depth: the scene target is not needed for it.
        std::vector<Rect> work = used;
        if (!toneMapInPass) work.insert(work.end(), rebuild.Parts().begin(), rebuild.Parts().end());
        if (!work.empty()) s.EnsureSceneTarget();
        auto blend = [&](const std::vector<Rect>& parts, bool stillOnly, GLuint target) {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, width, height);
            glEnable(GL_SCISSOR_TEST);
            // Tone mapped in pass, each object writes its pixel whole (it composited what is behind).
            if (!toneMapInPass) glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            for (const Rect& r : parts) {
                glScissor(r.X0, r.Y0, r.X1 - r.X0, r.Y1 - r.Y0);
                drawTransparent(
                    [&](const DrawItem& item) {
                        return (!stillOnly || stillGlass.contains(item.Owner)) &&
                               !s.glassNow[item.Owner].Screen.Meet(r).Empty();
                    },
                    &r);
            }
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glDisable(GL_SCISSOR_TEST);
        };
        copyParts(s.stillFbo, s.sceneFbo, work, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!rebuild.Empty()) {
            bindShared();
            if (opaqueSampled) {
                bindTexture(OpaqueUnit, GL_TEXTURE_2D, s.stillColor);
                s.stats.OpaqueCopied = true;
            }
            if (toneMapInPass) {
                s.EnsureFinalOverStill();
                copyParts(s.stillFbo, s.finalFbo, rebuild.Parts(), GL_COLOR_BUFFER_BIT);
                blend(rebuild.Parts(), true, s.finalOverStillFbo);
            } else {
                blend(rebuild.Parts(), true, s.sceneFbo);
                toneMap(s.finalFbo, rebuild.Parts());
                // The scene target goes back to the still image where it is drawn again or copied.
                std::vector<Rect> again;
                for (const Rect& r : used)
                    for (const Rect& q : rebuild.Parts())
                        if (const Rect m = r.Meet(q); !m.Empty()) again.push_back(m);
                copyParts(s.stillFbo, s.sceneFbo, again, GL_COLOR_BUFFER_BIT);
            }
        }
        if (!redraw.Empty()) {
            glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
            glViewport(0, 0, width, height);
            bindShared();
            if (reshade) reshadeRegion();
            if (copy) {
                s.EnsureOpaqueTarget();
                copyParts(s.sceneFbo, s.opaqueFbo, sampled.Parts(), GL_COLOR_BUFFER_BIT);
                glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
            }
            if (opaqueSampled) {
                bindTexture(OpaqueUnit, GL_TEXTURE_2D, copy ? s.opaqueColor : s.stillColor);
                s.stats.OpaqueCopied = true;
            }
            blend(redraw.Parts(), false, s.sceneFbo);
        }
        // 4. The still picture, and over it what was drawn again, tone mapped.
        if (!redraw.Empty()) {
            s.EnsureEightBitTarget(s.mappedFbo, s.mappedColor);
            toneMap(s.mappedFbo, redraw.Parts());
        }
        copyParts(s.finalFbo, static_cast<GLuint>(outputFbo), {screen}, GL_COLOR_BUFFER_BIT);
        copyParts(s.mappedFbo, static_cast<GLuint>(outputFbo), redraw.Parts(), GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outputFbo));
        s.finalValid = true;
        s.finalKey = s.frameKey;
        s.finalGlass = std::move(stillGlass);
        FinishFrame(s, cpu);
        return;
    }
    s.finalValid = false;

    // 3. Opaque objects, the opaque copy, transparent objects and lines into the scene target. A still
    // frame tone mapped in pass draws none of them there: it goes out from the still image.
    if (!useStill || !toneMapInPass || reshade) s.EnsureSceneTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    glViewport(0, 0, width, height);
    bindShared();
    if (useStill) {
        // Tone mapped in the materials' pass, the frame goes out as the still image with the region
        // over it: the scene target needs the image in the region alone.
        copyParts(s.stillFbo, s.sceneFbo, toneMapInPass ? region.Parts() : std::vector<Rect>{screen},
                  GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
        if (reshade) reshadeRegion();
    } else {
        glClear((camera.Clear == CameraClear::SolidColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
        drawOpaque(false, true);
    }

    if (opaqueSampled) {
        s.EnsureOpaqueTarget();
        s.stats.OpaqueCopied = true;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.opaqueFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
        bindTexture(OpaqueUnit, GL_TEXTURE_2D, s.opaqueColor);
    }

    if (!toneMapInPass) glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawTransparent([](const DrawItem&) { return true; }, nullptr);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);

    glDisable(GL_CULL_FACE);
    glBindVertexArray(s.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.lineVbo);
    const Mat4 identity{1};
    const glm::mat3 identityNormal{1};
    for (const auto& line : s.lines) {
        if (line.Triangles.empty()) continue;
        useProgram(*line.ProgramOf);
        useMaterial(*line.MaterialOf);
        if (auto* u = line.ProgramOf->Find("velmo_Model"))
            glUniformMatrix4fv(u->Location, 1, GL_FALSE, glm::value_ptr(identity));
        if (auto* u = line.ProgramOf->Find("velmo_NormalMatrix"))
            glUniformMatrix3fv(u->Location, 1, GL_FALSE, glm::value_ptr(identityNormal));
        glBindVertexArray(s.lineVao);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(line.Triangles.size() * sizeof(Vec3)),
                     line.Triangles.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(line.Triangles.size()));
        ++s.stats.DrawCalls;
        ++s.stats.DrawsByShader[line.ProgramOf->Name];
    }
    glDisable(GL_BLEND);

    // 4. Tone mapping (or, when the materials did it, a copy) into the framebuffer bound on entry.
    if (toneMapInPass) {
        copyParts(useStill ? s.stillFbo : s.sceneFbo, static_cast<GLuint>(outputFbo), {screen},
                  GL_COLOR_BUFFER_BIT);
        if (useStill)
            copyParts(s.sceneFbo, static_cast<GLuint>(outputFbo), region.Parts(), GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outputFbo));
        FinishFrame(s, cpu);
        return;
    }
    // The still picture's target, which holds nothing now, takes the tone-mapped frame.
    s.EnsureEightBitTarget(s.finalFbo, s.finalColor);
    toneMap(s.finalFbo, {screen});
    copyParts(s.finalFbo, static_cast<GLuint>(outputFbo), {screen}, GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outputFbo));
    FinishFrame(s, cpu);
}

void SceneRenderer::FinishFrame(State& s, double cpu) {
    s.rendering = false;
    s.DropParts();
    // The prepared lists hold their meshes: let them go before collecting, so that a mesh released by its
    // owner during this frame loses its GPU copy now.
    auto collectStart = Clock::now();
    s.opaque.clear();
    s.transparent.clear();
    s.casters.clear();
    s.lines.clear();
    std::swap(s.lastObjects, s.objects);
    std::swap(s.lastFrameKey, s.frameKey);
    std::swap(s.glassLast, s.glassNow);
    s.Collect();
    cpu += std::chrono::duration<double>(Clock::now() - collectStart).count();
    s.stats.CpuSeconds = cpu;
}

}  // namespace velmo::platform::gfx
