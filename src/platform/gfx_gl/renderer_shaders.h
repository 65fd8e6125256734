#pragma once
// The GLSL ES 3.00 text the renderer puts around every shader body, and its own passes.

namespace velmo::platform::gfx::shaders {

extern const char* const CommonDeclarations;
extern const char* const VertexDeclarations;
extern const char* const FragmentDeclarations;
extern const char* const DepthVertex;
extern const char* const DepthFragment;
extern const char* const PostVertex;
extern const char* const PostFragment;

}  // namespace velmo::platform::gfx::shaders
