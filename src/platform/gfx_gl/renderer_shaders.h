#pragma once
// The GLSL ES 3.00 text the renderer puts around every shader body, and its own passes.

namespace velmo::platform::gfx::shaders {

extern const char* const CommonDeclarations;
extern const char* const VertexDeclarations;
extern const char* const FragmentDeclarations;
// After FragmentDeclarations: the light of a baked flat top (ShaderSource::TopLightKeyword).
extern const char* const TopLightFunctions;
extern const char* const DepthVertex;
extern const char* const DepthFragment;
extern const char* const PostVertex;
// The post pass is PostFragment + ToneMapFunctions + PostMain; a material that tone maps in its own
// pass is compiled with VELMO_TONE_MAP_IN_PASS defined and its body between InPassPrologue (after
// ToneMapFunctions) and InPassEpilogue, or InPassCompositeEpilogue for a blended material that does
// not read the opaque copy (it is composited over the opaque picture there, velmo_OpaqueBehind).
// A material reads the opaque copy (_CameraOpaqueTexture) through VelmoOpaqueRead, which undoes the
// tone curve (velmo_ToneCurveInverse) when the opaque objects were tone mapped in their pass.
extern const char* const PostFragment;
extern const char* const ToneMapFunctions;
// In place of ToneMapFunctions: the curve read from its texture (velmo_ToneCurve, VELMO_TONE_CURVE_TEXELS
// a side, defined before it; velmo_ToneCurveLimit the highest place read).
extern const char* const ToneCurveFunctions;
extern const char* const PostMain;
extern const char* const InPassPrologue;
extern const char* const InPassEpilogue;
extern const char* const InPassCompositeEpilogue;

}  // namespace velmo::platform::gfx::shaders
