/*
 * Renders glyphs on demand and packs them left to right in shelves of one square image. Find looks
 * in the map first; on a miss it renders into scratch, asks Place for room, and calls Grow or
 * Clear when there is none. Texture coordinates depend on the current size, so Grow rescales the
 * stored entries and Clear drops them, and both raise the generation.
 */
#include "platform/fonts/glyph_atlas.h"

#include <algorithm>
#include <functional>

namespace velmo::platform {

namespace {
constexpr int Padding = 1;
constexpr int Reserved = 4;  // the covered block in the top-left corner
}  // namespace

// The face is keyed by its address, so it must outlive its entries here.
std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = std::hash<const void*>()(k.face);
    h = h * 1000003u ^ static_cast<std::size_t>(k.subset);
    h = h * 1000003u ^ k.glyph;
    h = h * 1000003u ^ static_cast<std::size_t>(k.pixelSize);
    return h;
}

GlyphAtlas::GlyphAtlas(int initialSize) : size(std::clamp(initialSize, 64, MaxSize)) {
    Reset(size);
}

void GlyphAtlas::Reset(int newSize) {
    size = newSize;
    pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    for (int y = 0; y < Reserved; ++y)
        for (int x = 0; x < Reserved; ++x) pixels[static_cast<std::size_t>(y * size + x)] = 255;
    glyphs.clear();
    // The first shelf starts right of the covered block and is at least as tall, so no glyph is
    // placed over it.
    shelfX = Reserved + Padding;
    shelfY = 0;
    shelfHeight = Reserved;
    ++version;
}

void GlyphAtlas::Clear() {
    Reset(size);
    ++generation;
}

void GlyphAtlas::Grow() {
    // Growing moves nothing: the old pixels keep their texel positions, only the coordinates scale,
    // so every holder of coordinates must rebuild all the same.
    const int newSize = size * 2;
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(newSize) * static_cast<std::size_t>(newSize), 0);
    for (int y = 0; y < size; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * size, size,
                    grown.begin() + static_cast<std::ptrdiff_t>(y) * newSize);
    // Texel 256 has coordinate 0.25 at size 1024 and 0.125 at size 2048.
    const float ratio = static_cast<float>(size) / static_cast<float>(newSize);
    for (auto& [key, entry] : glyphs) {
        entry.U0 *= ratio, entry.U1 *= ratio, entry.V0 *= ratio, entry.V1 *= ratio;
    }
    pixels = std::move(grown);
    // The shelves go on below the old square, across the full new width.
    shelfY += shelfHeight + Padding;
    shelfX = 0;
    shelfHeight = 0;
    size = newSize;
    ++generation;
    ++version;
}

// Sets x and y only on success. In a fresh atlas a 10x12 glyph lands at (5, 0), the next one
// starts at x = 16, and the shelf is now 12 high.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    if (width + Padding > size || height + Padding > size) return false;
    if (shelfX + width + Padding > size) {
        shelfY += shelfHeight + Padding;
        shelfX = 0;
        shelfHeight = 0;
    }
    if (shelfY + height + Padding > size) return false;
    x = shelfX;
    y = shelfY;
    shelfX += width + Padding;
    shelfHeight = std::max(shelfHeight, height);
    return true;
}

// The returned pointer survives later insertions, but Clear removes its entry and Grow rewrites
// its coordinates in place. A failed render is not stored and is tried again on the next call.
const AtlasGlyph* GlyphAtlas::Find(const FontFace& face, int subset, std::uint32_t glyph, int pixelSize) {
    const Key key{&face, subset, glyph, pixelSize};
    auto found = glyphs.find(key);
    if (found != glyphs.end()) return &found->second;
    if (!face.Rasterize(subset, glyph, pixelSize, scratch)) return nullptr;
    AtlasGlyph entry;
    entry.Width = scratch.Width;
    entry.Height = scratch.Height;
    entry.Left = scratch.Left;
    entry.Top = scratch.Top;
    // A glyph without pixels is stored too, with zero coordinates, and leaves the version alone.
    if (scratch.Width > 0 && scratch.Height > 0) {
        int x = 0, y = 0;
        while (!Place(scratch.Width, scratch.Height, x, y)) {
            if (size < MaxSize) {
                Grow();
            } else {
                if (scratch.Width + Padding > size || scratch.Height + Padding > size) return nullptr;
                Clear();
            }
        }
        for (int row = 0; row < scratch.Height; ++row)
            std::copy_n(scratch.Coverage.begin() + static_cast<std::ptrdiff_t>(row) * scratch.Width,
                        scratch.Width, pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * size + x);
        // Read after the loop, since Grow may have changed the size and with it the scale.
        const float s = static_cast<float>(size);
        entry.U0 = static_cast<float>(x) / s;
        entry.V0 = static_cast<float>(y) / s;
        entry.U1 = static_cast<float>(x + scratch.Width) / s;
        entry.V1 = static_cast<float>(y + scratch.Height) / s;
        ++version;
    }
    return &glyphs.emplace(key, entry).first->second;
}

}  // namespace velmo::platform
