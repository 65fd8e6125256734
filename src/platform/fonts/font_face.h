#pragma once
// One face at one weight, read from the per-script subset files that together cover it (latin,
// latin-ext, cyrillic): a character is drawn from the first subset that has it. The first file is
// read at once (it gives the metrics), each other one the first time a character is looked up past
// the subsets before it. Shaping runs through HarfBuzz in font units; rasterising through FreeType at
// whole pixel sizes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmo::platform {

// Vertical metrics of a face, in em (descender negative).
struct FontMetrics {
    float Ascender = 0.8f;
    float Descender = -0.2f;
    float LineGap = 0;
    float LineHeight() const { return Ascender - Descender + LineGap; }
};

// The ink box of one glyph in em, y upward from the baseline.
struct GlyphInk {
    float XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    bool HasInk = false;
};

// One glyph placed by shaping. Advances and offsets are in em.
struct ShapedGlyph {
    std::uint32_t Glyph = 0;
    int Subset = 0;
    std::uint32_t Cluster = 0;  // index of the first character of the cluster in the shaped text
    float Advance = 0;
    float OffsetX = 0;
    float OffsetY = 0;
};

// A glyph rendered to an 8-bit coverage bitmap.
struct GlyphBitmap {
    int Width = 0, Height = 0;
    int Left = 0, Top = 0;  // pen origin to the bitmap's top-left corner, y upward
    std::vector<std::uint8_t> Coverage;
};

class FontFace {
public:
    // Takes the subset files in order and reads the first. Returns null when a file is missing or the
    // first is unreadable; a later file that cannot be read has no characters.
    static std::unique_ptr<FontFace> Load(std::string name, const std::vector<std::filesystem::path>& files);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Name() const { return name; }
    int SubsetCount() const { return static_cast<int>(subsets.size()); }
    const FontMetrics& Metrics() const { return metrics; }

    // The subset that draws c: preferred when it has it, else the first that does, else -1.
    int SubsetFor(char32_t c, int preferred = -1) const;
    std::uint32_t GlyphIndex(int subset, char32_t c) const;

    // Shapes text[start, start + length) with one subset and appends the glyphs; clusters index text.
    void Shape(int subset, std::u32string_view text, std::size_t start, std::size_t length, bool kerning,
               std::vector<ShapedGlyph>& out) const;

    GlyphInk Ink(int subset, std::uint32_t glyph) const;
    bool Rasterize(int subset, std::uint32_t glyph, int pixelSize, GlyphBitmap& out) const;

private:
    struct Subset;
    FontFace() = default;
    // The subset, its file read on first use; null when out of range or unreadable.
    Subset* Opened(int subset) const;
    std::string name;
    std::vector<std::unique_ptr<Subset>> subsets;
    FontMetrics metrics;
};

}  // namespace velmo::platform
