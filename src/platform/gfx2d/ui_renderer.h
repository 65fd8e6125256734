#pragma once
// Draws the 2D layer's draw list with OpenGL ES 3.0: one shader, one vertex buffer, the glyph atlas
// as a red-channel coverage texture, pictures as RGBA textures, and scissor clipping. Needs a current
// context; layout and meshes come ready from the CPU side.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fonts/glyph_atlas.h"
#include "platform/ui2d/draw_list.h"

namespace velmo::platform {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Compiles the shader and makes the buffers. False with the reason when the context cannot.
    bool Initialize(std::string& error);
    bool Initialized() const { return program != 0; }

    void Clear(float r, float g, float b, float a);
    // Draws over what is in the framebuffer, in list order.
    void Render(const ui2d::DrawList& list, const GlyphAtlas& atlas);
    int DrawCallsLastFrame() const { return drawCalls; }

private:
    struct Picture {
        unsigned texture = 0;
        std::uint64_t version = 0;
        std::weak_ptr<const ui2d::Bitmap> source;
    };
    unsigned Upload(const std::shared_ptr<const ui2d::Bitmap>& bitmap);
    void UploadAtlas(const GlyphAtlas& atlas);

    unsigned program = 0, vao = 0, vbo = 0, ibo = 0, atlasTexture = 0;
    int screenLocation = -1, modeLocation = -1, textureLocation = -1;
    int atlasSize = 0;
    std::uint64_t atlasVersion = 0;
    std::unordered_map<const ui2d::Bitmap*, Picture> pictures;
    int drawCalls = 0;
};

// The framebuffer's pixels as RGBA rows, top row first.
std::vector<std::uint8_t> ReadFramebuffer(int width, int height);
// Writes RGBA rows (top row first) as a PNG. False when the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba);
// Reads a PNG as RGBA rows, top row first. Null when the file is missing or not a PNG.
std::shared_ptr<ui2d::Bitmap> ReadPng(const std::filesystem::path& path);

}  // namespace velmo::platform
