/*
 * Draws a ready-made 2D draw list with OpenGL ES in one pass over its commands. Initialize has to
 * succeed first, and the GL calls, the destructor's included, need the context current. Render
 * drops textures whose bitmaps are gone, refreshes the glyph atlas, uploads all vertices and
 * indices at once, then issues one indexed draw per command not clipped away, with Upload bringing
 * in pictures as they are met. ReadFramebuffer stands apart and copies the framebuffer's pixels
 * back.
 */
#include "platform/gfx2d/ui_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/gl/gl_program.h"

namespace velmo::platform {

namespace {

// Positions are pixels counted from the bottom left: on a screen 800 wide, x = 200 becomes 200 /
// 800 * 2 - 1 = -0.5 in clip space. The attribute locations match those set up in Initialize.
constexpr const char* VertexSource = R"(#version 300 es
uniform vec2 uScreen;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
out vec4 vColour;
out vec2 vUv;
void main() {
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vColour = aColour;
    vUv = aUv;
}
)";

// Mode 0 samples the glyph atlas as coverage; mode 1 multiplies a picture.
constexpr const char* FragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform int uMode;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    vec4 t = texture(uTexture, vUv);
    outColour = uMode == 0 ? vec4(vColour.rgb, vColour.a * t.r) : vColour * t;
}
)";

}  // namespace

UiRenderer::~UiRenderer() {
    // Initialize makes the other objects only after the program links, so no program means nothing
    // to delete.
    if (!program) return;
    for (auto& [key, picture] : pictures) glDeleteTextures(1, &picture.texture);
    glDeleteTextures(1, &atlasTexture);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

bool UiRenderer::Initialize(std::string& error) {
    if (program) return true;
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        error = "no current OpenGL ES context";
        return false;
    }
    program = gl::LinkProgram(VertexSource, FragmentSource, error);
    if (!program) {
        error = "2D shader: " + error;
        return false;
    }
    screenLocation = glGetUniformLocation(program, "uScreen");
    modeLocation = glGetUniformLocation(program, "uMode");
    textureLocation = glGetUniformLocation(program, "uTexture");

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    // The vertex array remembers the index buffer binding and, through each attribute pointer, the
    // vertex buffer, so both are bound after it.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const auto stride = static_cast<GLsizei>(sizeof(ui2d::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ui2d::Vertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ui2d::Vertex, Colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ui2d::Vertex, Uv)));
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // There are no mip levels, and the default minifying filter would need them for the texture to
    // be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void UiRenderer::Clear(float r, float g, float b, float a) {
    // glClear respects the scissor box, so a box left on would clear only a part.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void UiRenderer::UploadAtlas(const GlyphAtlas& atlas) {
    if (atlas.Version() == atlasVersion && atlas.Size() == atlasSize) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // Rows of one byte per texel are tightly packed; at the default alignment of 4, a row of 6
    // would be read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.Size() != atlasSize) {
        atlasSize = atlas.Size();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize, atlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.Pixels().data());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlasSize, atlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.Pixels().data());
    }
    atlasVersion = atlas.Version();
}

unsigned UiRenderer::Upload(const std::shared_ptr<const ui2d::Bitmap>& bitmap) {
    // The key is only an address, which a later bitmap may get again. The expired check keeps such
    // a bitmap from being shown with its predecessor's pixels even when their versions are equal.
    auto& picture = pictures[bitmap.get()];
    if (picture.texture && picture.version == bitmap->Version && !picture.source.expired())
        return picture.texture;
    if (!picture.texture) {
        glGenTextures(1, &picture.texture);
        glBindTexture(GL_TEXTURE_2D, picture.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A bitmap with no area or too few bytes becomes a single transparent texel, so GL does not
    // read past the end of its data.
    const bool valid = bitmap->Width > 0 && bitmap->Height > 0 &&
                       bitmap->Rgba.size() >= static_cast<std::size_t>(bitmap->Width) *
                                                  static_cast<std::size_t>(bitmap->Height) * 4;
    const std::uint8_t blank[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, valid ? bitmap->Width : 1, valid ? bitmap->Height : 1, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, valid ? bitmap->Rgba.data() : blank);
    picture.version = bitmap->Version;
    picture.source = bitmap;
    return picture.texture;
}

void UiRenderer::Render(const ui2d::DrawList& list, const GlyphAtlas& atlas) {
    // Reset before the early return, so a frame with nothing to draw counts 0.
    drawCalls = 0;
    if (!program || list.Commands.empty() || list.ScreenWidth <= 0 || list.ScreenHeight <= 0) return;
    // Pictures whose bitmaps are gone give their textures back.
    for (auto it = pictures.begin(); it != pictures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = pictures.erase(it);
        } else {
            ++it;
        }
    }
    UploadAtlas(atlas);
    glViewport(0, 0, list.ScreenWidth, list.ScreenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over an opaque pixel gives 0.5 + 0.5
    // * 1 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glUniform2f(screenLocation, static_cast<float>(list.ScreenWidth), static_cast<float>(list.ScreenHeight));
    glUniform1i(textureLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices.size() * sizeof(ui2d::Vertex)),
                 list.Vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.Indices.size() * sizeof(std::uint32_t)), list.Indices.data(),
                 GL_STREAM_DRAW);
    for (const auto& command : list.Commands) {
        if (command.Clipped) {
            // The clip is widened to whole pixels: 10.3 to 20.2 becomes 10 to 21, a width of 11. A
            // box still empty or inverted after that is skipped, as GL rejects a negative size.
            const float x0 = std::floor(command.Clip.XMin()), y0 = std::floor(command.Clip.YMin());
            const float x1 = std::ceil(command.Clip.XMax()), y1 = std::ceil(command.Clip.YMax());
            if (x1 <= x0 || y1 <= y0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (command.Texture) {
            glBindTexture(GL_TEXTURE_2D, Upload(command.Texture));
            glUniform1i(modeLocation, 1);
        } else {
            glBindTexture(GL_TEXTURE_2D, atlasTexture);
            glUniform1i(modeLocation, 0);
        }
        // With an index buffer bound, the pointer argument is a byte offset: FirstIndex 6 starts
        // at byte 24.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(command.IndexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(command.FirstIndex) * sizeof(std::uint32_t)));
        ++drawCalls;
    }
    // Only the scissor test and the vertex array are reset; blending stays on, and depth test and
    // culling off, for whatever draws next.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

std::vector<std::uint8_t> ReadFramebuffer(int width, int height) {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                       4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL hands rows over from the bottom up, so with a height of 3, output row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(
            bottomUp.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row),
            row, topDown.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
    return topDown;
}

}  // namespace velmo::platform
