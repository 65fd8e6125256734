#pragma once
// The glyph atlas: an 8-bit coverage texture kept on the CPU, filled on demand with glyphs rendered
// at whole pixel sizes and packed in shelves. Its top-left 4x4 texels are fully covered, so that
// untextured geometry with texture coordinate (0, 0) draws from the same texture. When the atlas is
// full it grows (up to MaxSize), and past that starts afresh with a new generation; whoever holds
// texture coordinates must rebuild when the generation changes.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/fonts/font_face.h"

namespace velmo::platform {

struct AtlasGlyph {
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;  // texture coordinates, v downward from the top row
    int Width = 0, Height = 0;             // in pixels
    int Left = 0, Top = 0;                 // pen origin to the top-left corner, y upward
};

class GlyphAtlas {
public:
    static constexpr int MaxSize = 4096;
    explicit GlyphAtlas(int size = 1024);

    // The glyph, rendered and packed when first asked for. Null when the face cannot render it.
    const AtlasGlyph* Find(const FontFace& face, int subset, std::uint32_t glyph, int pixelSize);

    int Size() const { return size; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    std::uint32_t Generation() const { return generation; }
    // Counts every change of the pixels; the renderer uploads when it differs from what it holds.
    std::uint64_t Version() const { return version; }
    std::size_t GlyphCount() const { return glyphs.size(); }
    void Clear();

private:
    struct Key {
        const FontFace* face;
        int subset;
        std::uint32_t glyph;
        int pixelSize;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    bool Place(int width, int height, int& x, int& y);
    void Grow();
    void Reset(int newSize);

    int size;
    std::vector<std::uint8_t> pixels;
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::uint32_t generation = 1;
    std::uint64_t version = 1;
    GlyphBitmap scratch;
};

}  // namespace velmo::platform
