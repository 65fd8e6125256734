/*
 * Presents several font files as one face, each file covering part of the characters. Load records
 * the files and opens just the first, for the line metrics; the others open through Opened when a
 * lookup first reaches them. A caller finds the subset for a character with SubsetFor, shapes a
 * run within that subset, then asks for ink bounds or a bitmap by the glyph number, which has
 * meaning only together with its subset. Shaping and ink results are in ems, bitmaps in pixels.
 * The const methods still open files, fill the ink cache and change the FreeType size.
 */
#include "platform/fonts/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>

namespace velmo::platform {

namespace {

// One FreeType library for the process; faces are used on the main thread only.
FT_Library Library() {
    // Initialised on first use and kept for the process; if that fails the null stays, and every
    // Load then returns null.
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) return static_cast<FT_Library>(nullptr);
        return created;
    }();
    return library;
}

std::uint64_t InkKey(std::uint32_t glyph) {
    return glyph;
}

}  // namespace

// A subset file is opened (and, being WOFF2, unpacked whole) the first time one of its characters
// is asked for: text in one script never pays for the others.
struct FontFace::Subset {
    std::filesystem::path file;
    bool opened = false;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    float unitsPerEm = 1000;
    int pixelSize = 0;
    // Ink bounds by glyph number, in ems and so valid at every pixel size.
    mutable std::unordered_map<std::uint64_t, GlyphInk> ink;

    // False when the file cannot be read as a scalable font (then it has no characters).
    bool Open() {
        if (opened) return face != nullptr;
        // Set before the attempt, so a file that failed is not tried again; later calls answer
        // from the null face.
        opened = true;
        if (FT_New_Face(Library(), file.c_str(), 0, &face) != 0) {
            face = nullptr;
            return false;
        }
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = nullptr;
            return false;
        }
        unitsPerEm = static_cast<float>(face->units_per_EM);
        // HarfBuzz reads the tables through FreeType, which unpacks WOFF2 for us.
        hb_face_t* hbFace = hb_ft_face_create_referenced(face);
        // The font keeps a reference to the HarfBuzz face, which in turn keeps one to the FreeType
        // face, so the local handle can be dropped at once.
        font = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
        const int upem = static_cast<int>(face->units_per_EM);
        // With the scale equal to the em size, HarfBuzz answers in font units whatever pixel size
        // Rasterize has set on the FreeType face.
        hb_font_set_scale(font, upem, upem);
        return true;
    }

    ~Subset() {
        // The font goes first and gives up HarfBuzz's reference to the face; FT_Done_Face then
        // drops our own.
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
    }
};

std::unique_ptr<FontFace> FontFace::Load(std::string name, const std::vector<std::filesystem::path>& files) {
    if (files.empty() || !Library()) return nullptr;
    std::unique_ptr<FontFace> result(new FontFace());
    result->name = std::move(name);
    for (const auto& file : files) {
        std::error_code error;
        // A missing file fails the whole face here, while one that exists but proves unreadable
        // later merely has no characters, unless it is the first.
        if (!std::filesystem::is_regular_file(file, error)) return nullptr;
        auto subset = std::make_unique<Subset>();
        subset->file = file;
        result->subsets.push_back(std::move(subset));
    }
    // The first subset gives the face's metrics, so it opens now.
    if (!result->subsets.front()->Open()) return nullptr;
    const auto& first = *result->subsets.front();
    const FT_Face face = first.face;
    const float upem = first.unitsPerEm;
    // The typographic line metrics; hhea values when OS/2 gives none.
    result->metrics.Ascender = static_cast<float>(face->ascender) / upem;
    result->metrics.Descender = static_cast<float>(face->descender) / upem;
    // The descender is negative below the baseline, so it is added: with 1000 units per em, height
    // 1200, ascender 800 and descender -200, the gap is 200 / 1000 = 0.2. A negative result
    // becomes 0.
    result->metrics.LineGap =
        std::max(0.0f, static_cast<float>(face->height - face->ascender + face->descender) / upem);
    return result;
}

FontFace::~FontFace() = default;

// The gate to a subset for the methods below: null for an index out of range or a file that will
// not open, which they turn into an empty answer.
FontFace::Subset* FontFace::Opened(int subset) const {
    if (subset < 0 || subset >= SubsetCount()) return nullptr;
    Subset& s = *subsets[static_cast<std::size_t>(subset)];
    return s.Open() ? &s : nullptr;
}

// 0 is FreeType's number for the missing glyph, so it also serves for a subset that cannot be
// opened.
std::uint32_t FontFace::GlyphIndex(int subset, char32_t c) const {
    const Subset* s = Opened(subset);
    return s ? FT_Get_Char_Index(s->face, c) : 0;
}

// Trying the preferred subset first keeps neighbouring characters in one run where possible. After
// that the files are searched in order, so a character that none of them has opens them all before
// -1 is returned.
int FontFace::SubsetFor(char32_t c, int preferred) const {
    if (preferred >= 0 && GlyphIndex(preferred, c) != 0) return preferred;
    for (int i = 0; i < SubsetCount(); ++i)
        if (GlyphIndex(i, c) != 0) return i;
    return -1;
}

void FontFace::Shape(int subset, std::u32string_view text, std::size_t start, std::size_t length,
                     bool kerning, std::vector<ShapedGlyph>& out) const {
    const Subset* opened = length == 0 ? nullptr : Opened(subset);
    if (!opened) return;
    const auto& s = *opened;
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text is passed, with start and length marking the part to shape, so HarfBuzz sees
    // the neighbouring characters as context. Clusters therefore count from the start of the text:
    // start 3 and length 2 give clusters 3 and 4, not 0 and 1.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), static_cast<unsigned>(start),
                        static_cast<int>(length));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    // Fills in only what is still unset, script and language, so the left-to-right direction set
    // above stands.
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t feature{};
    feature.tag = HB_TAG('k', 'e', 'r', 'n');
    feature.value = kerning ? 1 : 0;
    feature.start = HB_FEATURE_GLOBAL_START;
    feature.end = HB_FEATURE_GLOBAL_END;
    hb_shape(s.font, buffer, &feature, 1);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const float toEm = 1.0f / s.unitsPerEm;
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph glyph;
        glyph.Glyph = infos[i].codepoint;
        glyph.Subset = subset;
        glyph.Cluster = infos[i].cluster;
        glyph.Advance = static_cast<float>(positions[i].x_advance) * toEm;
        glyph.OffsetX = static_cast<float>(positions[i].x_offset) * toEm;
        glyph.OffsetY = static_cast<float>(positions[i].y_offset) * toEm;
        // Glyphs are appended and earlier content is kept, so a line can be gathered from several
        // runs.
        out.push_back(glyph);
    }
    hb_buffer_destroy(buffer);
}

GlyphInk FontFace::Ink(int subset, std::uint32_t glyph) const {
    const Subset* opened = Opened(subset);
    if (!opened) return {};
    const auto& s = *opened;
    auto found = s.ink.find(InkKey(glyph));
    if (found != s.ink.end()) return found->second;
    GlyphInk ink;
    hb_glyph_extents_t extents{};
    if (hb_font_get_glyph_extents(s.font, glyph, &extents) && extents.width != 0 && extents.height != 0) {
        const float toEm = 1.0f / s.unitsPerEm;
        ink.XMin = static_cast<float>(extents.x_bearing) * toEm;
        ink.XMax = static_cast<float>(extents.x_bearing + extents.width) * toEm;
        // HarfBuzz measures from the top edge with y upwards, so the height is negative: y_bearing
        // 700 and height -710 at 1000 units per em give YMax 0.7 and YMin -0.01.
        ink.YMax = static_cast<float>(extents.y_bearing) * toEm;
        ink.YMin = static_cast<float>(extents.y_bearing + extents.height) * toEm;
        ink.HasInk = true;
    }
    // Glyphs without ink, such as a space, are cached too, so they are not measured again.
    s.ink.emplace(InkKey(glyph), ink);
    return ink;
}

bool FontFace::Rasterize(int subset, std::uint32_t glyph, int pixelSize, GlyphBitmap& out) const {
    Subset* opened = pixelSize > 0 ? Opened(subset) : nullptr;
    if (!opened) return false;
    auto& s = *opened;
    // The size is a state of the shared FreeType face, so it is set only on a change and
    // remembered only once that succeeded.
    if (s.pixelSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(s.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        s.pixelSize = pixelSize;
    }
    // The light target hints vertically only, leaving horizontal shapes unsnapped.
    if (FT_Load_Glyph(s.face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (FT_Render_Glyph(s.face->glyph, FT_RENDER_MODE_LIGHT) != 0) return false;
    const FT_Bitmap& bitmap = s.face->glyph->bitmap;
    out.Width = static_cast<int>(bitmap.width);
    out.Height = static_cast<int>(bitmap.rows);
    out.Left = s.face->glyph->bitmap_left;
    out.Top = s.face->glyph->bitmap_top;
    out.Coverage.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height), 0);
    for (int y = 0; y < out.Height; ++y) {
        // Rows in FreeType's bitmap may be padded, so the source advances by pitch while Coverage
        // is packed at exactly Width bytes a row.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.Width, out.Coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.Width);
    }
    return true;
}

}  // namespace velmo::platform
