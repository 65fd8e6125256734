#pragma once
// Draws a Scene through one camera with OpenGL ES 3.0 on the current context: a shadow map for the key
// light (PCF soft shadows), opaque objects, an optional opaque scene-colour copy, transparent objects and
// line strips into a half-float target when the camera allows HDR, then tone mapping to the default
// framebuffer (at the Economy level the materials tone map instead, blended ones included: see
// SetToneMapInPass).
// The opaque objects that did not change are kept as a still image that later frames start from
// (SetStillImageReuse). The tone-mapping pass writes an 8-bit target that is copied to the framebuffer.
// At the Economy level the slow light of a flat top (ShaderSource::TopLightKeyword: the stage) is drawn
// once into a small texture over it and read from there until the camera, the light, the environment
// or the object changes; each pixel keeps its own shadow and surface detail, and where no caster's
// shadow can reach it the top is drawn by a twin of its program without shadow lookups.
// GPU copies of meshes and textures are made on first use and released once the last owner lets the
// mesh or texture go (at the next Render or CollectGarbage).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform::gfx {

class Camera;
class Material;
class Scene;
class ShaderLibrary;

// How much the renderer spends on a frame. Economy keeps the picture of Full at a fraction of the
// fill cost: a 1024 x 1024 shadow map (16-bit depth) filtered over 2 x 2 taps, the same soft edge in
// world units as Full's 2048 x 2048 map over 4 x 4 taps.
enum class RenderQuality { Economy, Full };

struct RenderStats {
    int DrawCalls = 0;
    // Casters drawn into the shadow map this frame: 0 when the map of an earlier frame was reused.
    int ShadowCasters = 0;
    bool ShadowMapRendered = false;
    bool OpaqueCopied = false;
    // The materials tone mapped in their own pass (Economy; see SetToneMapInPass).
    bool ToneMappedInPass = false;
    // The opaque objects' depth was drawn before their materials.
    bool DepthPrePass = false;
    // Opaque objects the pre-pass left to the ordinary depth test (many triangles for their pixels).
    int PrePassSkipped = 0;
    // Draw calls per shader name (the renderer's own passes not counted): shows which pass ran and
    // whether a material fell back to another shader.
    std::map<std::string, int> DrawsByShader;
    int Culled = 0;
    // Objects drawn with their far mesh (MeshRenderer::FarMesh) this frame.
    int FarMeshes = 0;
    // Shadow casters drawn into the shadow map with their shadow mesh (MeshRenderer::ShadowMesh).
    int ShadowMeshes = 0;
    // The still image was drawn this frame / the frame was drawn over it, with this many objects moving.
    bool StillImageBuilt = false;
    bool StillImageUsed = false;
    int MovingObjects = 0;
    // Pixels of the still image shaded again because a mover or its shadow may be there, and the
    // rectangles they make (movers far apart have their own).
    long long ReshadedPixels = 0;
    int ReshadedRects = 0;
    // A frame tone mapped in its own pass over the still image: the pixels blended and tone mapped
    // again over the still picture (where movers are, or glass refracts what moved), and the pixels of
    // that picture drawn anew first (all of them when it was made).
    long long ReblendedPixels = 0;
    int ReblendedRects = 0;
    long long StillPictureRebuiltPixels = 0;
    // Flat tops whose slow light was drawn into its texture this frame (Economy; 0 while it holds).
    int TopLightsDrawn = 0;
    // Draws of a flat top without shadow lookups, in the parts of the screen no shadow can reach.
    int UnshadowedDraws = 0;
    // Programs the frame compiled because it drew with them first (SetCompileOnFirstUse): 0 when the
    // idle compile had them ready.
    int ProgramsCompiled = 0;
    // Parts a whole picture was given in beyond its first (SetPartTriangles).
    int PictureParts = 0;
    // CPU seconds spent outside GL calls (scene walk, culling, sorting, uniform preparation).
    double CpuSeconds = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The level for a GL renderer string: Mesa's software rasterisers (llvmpipe, softpipe, swrast) get
    // Economy, every GPU Full. `override` ("economy" or "full", as in VELMO_RENDER_QUALITY) wins when
    // it names a level; anything else is ignored.
    static RenderQuality ChooseQuality(std::string_view glRenderer, const char* override);
    // Fixes the level before Initialize (otherwise chosen there from GL_RENDERER and
    // VELMO_RENDER_QUALITY).
    void SetQuality(RenderQuality quality);
    RenderQuality Quality() const;
    int ShadowMapSize() const;

    // With true, the CPU copy of every texture is let go once it is on the GPU (Texture::ReleasePixels).
    // For a renderer that is the only one to draw its textures (the game's); off by default.
    void SetReleaseUploadedPixels(bool release);

    // While the camera, the lights and the scene-wide values stay as they are, the opaque objects that
    // did not change since the last frame are drawn once into a still image (colour and depth, with the
    // shadows of the casters that did not move) that later frames reuse: a frame in which a few objects
    // move copies the image, shades again the part where the movers' shadows may fall (with the shadow
    // map of every caster), draws the movers and then the transparent objects and lines as always. A
    // frame tone mapped in a pass of its own also keeps its still picture as it reached the screen (the
    // still transparent objects blended in): over it, it blends and tone maps again only where the
    // movers are and where glass refracts what changed (ShaderSource::OpaqueReach). The picture is the
    // one a whole frame gives. On by default; off draws every frame whole.
    void SetStillImageReuse(bool reuse);
    // At the Economy level a frame is tone mapped by the materials themselves into 8-bit targets and
    // copied to the framebuffer, instead of a full-screen pass over half-float targets; the picture of
    // opaque objects is the same within a level of 255. Blended objects take part too, as blending
    // must happen in the scene's light: one that reads the opaque copy composites what is behind it
    // itself (read back through the tone curve's inverse, VelmoOpaqueRead) and writes its pixel whole;
    // one that does not is composited over the opaque copy at its pixel by the renderer, so a frame
    // may hold one of those (drawn first, under the rest) and its camera must keep the opaque copy.
    // A frame with lines, with two such objects, or whose camera keeps no copy keeps the separate
    // pass. On by default; off keeps the separate pass. The Full level always keeps it.
    void SetToneMapInPass(bool inPass);
    // A whole picture (not the part drawn again over the still image) draws the opaque objects' depth
    // first with a depth-only program, so that each material shades a pixel only where its surface is
    // the nearest one (a software rasteriser pays for every shaded pixel, a GPU removes hidden surfaces
    // itself). The picture is the same to the bit. On by default at the Economy level, off at Full.
    void SetDepthPrePass(bool prePass);
    // Tone mapped in pass, the blended objects that read the opaque copy (each writes its pixel whole
    // from it) are drawn front to back, a pixel kept by the stencil to the first object drawn there,
    // so that one under a nearer one is not shaded there: the picture is the one drawn back to front
    // (the last object drawn over a pixel is all that shows) to the bit. On by default; off draws
    // them back to front (to compare the two pictures).
    void SetNearestBlendedFirst(bool nearestFirst);
    // A board at rest drawn after another at rest keeps what the one before drew and the new one
    // cannot use, so that going back (a look and then the one before it) draws neither again: the
    // shadow map, when the casters are others (a second map, made the first time that happens), and
    // each flat top's slow light. Each is kept under the key it was drawn from, and taken back only
    // by a frame whose key is the same. On by default; off keeps the current ones alone.
    void SetKeepLookBefore(bool keep);
    // Before Initialize: at the Economy level the materials are built with VELMO_ECONOMY defined, under
    // which a shader leaves out or writes more cheaply what the picture does not show at that level
    // (the shadow taps written out, no pow for the Fresnel term, no bump from the ceramic's grain).
    // On by default; off builds them as at Full (to compare the two pictures).
    void SetEconomyShading(bool cheaper);
    // Before Initialize: at the Economy level (with its cheaper shading) a rough surface, whose
    // reflection is read from the environment's blurred levels (from the third on, 16 texels a face and
    // fewer), reads the nearest level alone instead of a blend of the two nearest: the rasteriser then
    // samples one level, not two. The blurred levels differ little from their neighbours, so the
    // picture moves by at most a few levels; a smooth surface (the glass, a polished body) reads as
    // before. On by default; off blends the levels everywhere.
    void SetNearestRoughReflection(bool nearest);
    // Before Initialize: at the Economy level the tone curve (in the materials' pass and in the pass
    // of its own) is read from a small texture of it, drawn on the CPU for the frame's settings,
    // instead of computed per pixel; every channel stays within a level of 255 of the computed curve.
    // On by default; off computes it as at Full.
    void SetToneCurveTexture(bool texture);
    // Before Initialize: at the Economy level a flat top whose light is baked (the stage) also gets a
    // twin of its program without shadow lookups, drawn in the part of the screen where no caster's
    // shadow can reach the top (outside the casters' box swept along the light); the picture is the
    // same. The twin is compiled with the other programs, or, when programs wait for their first use
    // (or the in-pass ones for later), by the idle compile once a frame has wanted it. On by default.
    void SetUnshadowedTops(bool unshadowed);
    // Before Initialize: the shadow map and the opaque objects of a frame drawn whole (not over the
    // still image: the first picture, a new size, look or camera) go to the GL in parts of about this
    // many triangles, and no more than two parts wait to be drawn while the next is given. A
    // rasteriser that bins every triangle of a picture before it draws any (Mesa's llvmpipe) then
    // holds the bins of a few parts, not of the whole board (tens of megabytes at 1280x720). The
    // picture is the same. The frames of a motion keep one part (their drawing overlaps their
    // binning). By default 16000 at the Economy level, 0 (one part) at Full.
    void SetPartTriangles(int triangles);
    // Before Initialize: leaves the Economy level's in-pass programs (a faster way to draw what the
    // separate pass draws as well) for CompileDeferredPrograms, which the game calls in the idle time
    // after its first frame; until then frames keep the separate pass. A program that fails there is
    // logged and its material keeps the separate pass.
    void SetDeferInPassPrograms(bool defer);
    // Before Initialize: every material program (each keyword variant) waits for the first frame that
    // draws with it, which compiles it before it draws (a frame tone mapped in pass compiles the in-pass
    // twins alone, not their plain programs); CompileDeferredPrograms compiles the ones no frame has
    // needed yet. A program that fails then is logged, its material is not drawn and
    // ShaderFailure names it: the caller stops, as it would at Initialize. The tone-mapping pass's own
    // program waits as well, for the first frame that tone maps apart (ToneMappingCompiled).
    void SetCompileOnFirstUse(bool later);
    // The first material program that failed after Initialize, with the reason; empty while none has.
    const std::string& ShaderFailure() const;
    // Whether programs wait for CompileDeferredPrograms (in-pass ones, or ones no frame has drawn with).
    bool HasDeferredPrograms() const;
    void CompileDeferredPrograms();
    // The same for the shaders a frame has drawn with: their other keyword variants and twins, not the
    // shaders (other looks') no frame has drawn yet, which wait for their first use; and, once a shader
    // in use blends (its frames tone map apart), the tone-mapping pass's program. Each compiled
    // program holds memory in the driver (about a megabyte on a software rasteriser).
    bool HasDeferredProgramsInUse() const;
    void CompileDeferredProgramsInUse();
    // A material later frames may draw with (one that waits on a hidden object, or for a state to
    // come): its shader counts as drawn for the two above.
    void NoteMaterialInUse(const Material& material);
    // The same for a shader of the library by name (one a look the player may pick next draws with):
    // its programs are compiled by the idle compile, so that the frame that first shows it only
    // draws. An unknown name is ignored.
    void NoteShaderInUse(std::string_view name);
    // Material programs compiled so far (keyword variants and in-pass twins each count).
    int CompiledPrograms() const;
    // Whether the tone-mapping pass's program is compiled: at Initialize, or with programs compiled on
    // first use by the first frame that tone maps apart from its materials' pass.
    bool ToneMappingCompiled() const;

    // Compiles every shader of `shaders` (each keyword variant) and the renderer's own passes (depth,
    // tone mapping, copy). False with a message naming the failing shader; the caller stops start-up.
    bool Initialize(const ShaderLibrary& shaders, std::string& error);
    bool Initialized() const;

    // Draws into the bound framebuffer's (0, 0, width, height), which also becomes the camera's pixel size.
    void Render(const Scene& scene, Camera& camera, int width, int height);
    const RenderStats& LastStats() const;

    // Releases the GPU copies of meshes and textures nobody owns any more.
    void CollectGarbage();
    // GPU buffers and textures held for meshes and textures (not the renderer's own targets).
    int LiveResourceHandles() const;
    // Every GL object the renderer holds, its own targets and programs included.
    int LiveGlHandles() const;
    // Bytes of the renderer's own targets as made so far (colour and depth images, shadow maps, the
    // flat tops' light textures, those kept from the look before included), at
    // their formats' sizes: 4 a texel for 8-bit colour and for 24-bit depth, 8 for half-float colour.
    // Frames tone mapped in pass keep 8-bit colour targets; a still picture with glass drawn whole
    // needs no scene target.
    long long TargetBytes() const;

private:
    struct State;
    static void FinishFrame(State& s, double cpu);
    std::unique_ptr<State> state;
};

}  // namespace velmo::platform::gfx
