#pragma once
// Compiles and links one OpenGL ES shader program from its two stages, for the 2D and the 3D
// renderers. Needs a current context.

#include <string>

namespace velmo::platform::gl {

// The program's name, or 0 with `error` saying which step failed and the driver's log
// ("vertex stage: ...", "fragment stage: ..." or "link: ..."). Nothing is left behind on failure.
unsigned LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

}  // namespace velmo::platform::gl
