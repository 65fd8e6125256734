#pragma once
// What one frame of the 2D layer draws: vertices in screen pixels (y up from the bottom-left
// corner) with the alpha groups applied, and commands in drawing order, each with one texture and an
// optional scissor rectangle.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui2d/graphic.h"
#include "platform/ui2d/ui_types.h"

namespace velmo::platform::ui2d {

struct DrawCommand {
    std::shared_ptr<const Bitmap> Texture;  // null: the glyph atlas
    std::uint32_t FirstIndex = 0;
    std::uint32_t IndexCount = 0;
    bool Clipped = false;
    Rect Clip;  // screen pixels
};

struct DrawList {
    std::vector<Vertex> Vertices;
    std::vector<std::uint32_t> Indices;
    std::vector<DrawCommand> Commands;
    int ScreenWidth = 0, ScreenHeight = 0;
    void Clear() {
        Vertices.clear();
        Indices.clear();
        Commands.clear();
    }
};

// True when one solid, fully opaque rectangle of the list (drawn without a picture and without a
// scissor that cuts it) covers the whole screen: nothing drawn under the layer can show.
bool CoversScreenOpaquely(const DrawList& list);

}  // namespace velmo::platform::ui2d
