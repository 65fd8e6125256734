// Stand-ins for members that the geometry, playback, input, framing and looks files define. Each is the
// smallest behaviour the scene needs to show the starting position; delete a stand-in here when its
// real member lands in its own file (the linker reports any member defined twice).
#include <cmath>

#include "board/board_die_visual.h"
#include "board/studio_lighting.h"
#include "board/board_view.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"

namespace velmo {

using platform::gfx::Material;
using platform::gfx::ShaderLibrary;

}  // namespace velmo
