/*
 * Holds the looks of the skins as rows of hex text and turns them into palettes and board themes.
 * The fixed skins go from a table row through Hex into function-local statics, built together at
 * the first request of their kind. The derived skins take their colours from the art profiles, and
 * their board themes are cached one by one in Get. Callers receive references to these shared
 * objects, while FromArt builds a new theme on each call.
 */
#include "ui/theme_catalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

#include "common/errors.h"
#include "localisation/l.h"
#include "ui/cosmetic_art_profiles.h"

namespace velmo {

namespace {

// The interface palettes of the three fixed skins, in the palette constructor's order.
struct PaletteRow {
    // The colours are all text of one type, so two swapped columns still compile and show up only
    // as wrong colours. The table, these fields and the call in PaletteOf must keep one order.
    const char* wall;
    const char* wallEnd;
    const char* onWall;
    const char* table;
    const char* paper;
    const char* ink;
    const char* muted;
    const char* accent;
    const char* secondaryAccent;
    const char* danger;
    const char* moveMark;
    bool isPrism;
};

// clang-format off
constexpr std::array<PaletteRow, 3> PaletteTable{{
    //  Wall      WallEnd   OnWall    Table     Paper     Ink       Muted     Accent    Secondary Danger    MoveMark  IsPrism
    {"1E2FA8", "1E2FA8", "FBF0DF", "E6D8C5", "F2E8D9", "2B2730", "6E6359", "1E2FA8", "E7632C", "B3261E", "1E2FA8", false},  // SolsticeUi
    {"F7A27F", "FFCDB1", "34121F", "2A1620", "2E1823", "FFF0E6", "C7AEB8", "FFC7A8", "F07C92", "FF8A80", "34121F", true},   // PrismUi
    {"FFD16C", "FFD16C", "131A26", "131A26", "182132", "FFFFFF", "CCD7E7", "FFD16C", "A28C68", "FF8A80", "FFD16C", false},  // HighContrastUi
}};
// clang-format on
constexpr std::size_t SolsticeRow = 0, PrismRow = 1, HighContrastRow = 2;

// The fixed board themes.
struct ThemeRow {
    // The rows are reached by position and not by this id, so moving a row also means changing the
    // index passed to FixedTheme.
    BoardSkin id;
    const char* name;
    const char* descriptionKey;
    const char* background;
    const char* body;
    const char* rim;
    const char* field;
    const char* pointA;
    const char* pointB;
    const char* white;
    const char* black;
    const char* accent;
    const char* ink;
    const char* panel;
    const char* muted;
    float bodyMetallic;
    float bodySmoothness;
    bool isDark;
};

// clang-format off
constexpr std::array<ThemeRow, 3> ThemeTable{{
    // Id                     Name        Description       Background Body     Rim       Field     PointA    PointB    White     Black     Accent    Ink       Panel     Muted     Metallic Smooth  IsDark
    {BoardSkin::Prism,        "PRISM",    "theme.prism",    "301321", "A7143B", "F7A18A", "E6A58F", "76142D", "EDB49A", "F8E3CB", "9D1234", "FFC0A2", "FFF0E6", "291B29", "C7AEB8", 0.32f, 0.93f, true},
    {BoardSkin::Solstice,     "SOLSTICE", "theme.solstice", "D9D6D0", "E5CDB0", "F7E5CC", "EEDDC5", "E7632C", "F7E5CC", "F8E8D2", "1B2CAC", "2846BD", "302C36", "F7EDDF", "5E554D", 0.0f,  0.33f, false},
    {BoardSkin::HighContrast, "CONTRAST", "theme.contrast", "131A26", "242E40", "52627C", "F0E6D0", "29374D", "A28C68", "FFF8E7", "172033", "FFD16C", "FFFFFF", "202B3D", "CCD7E7", 0.0f,  0.2f,  true},
}};
// clang-format on

const UiPalette& PaletteOf(std::size_t row) {
    // The pointers let the array start empty and be filled in a loop, so UiPalette needs no
    // default constructor. The objects stay put afterwards, which keeps the returned references
    // valid.
    static const std::array<std::unique_ptr<const UiPalette>, 3> palettes = [] {
        std::array<std::unique_ptr<const UiPalette>, 3> made;
        for (std::size_t i = 0; i < PaletteTable.size(); ++i) {
            const PaletteRow& r = PaletteTable[i];
            made[i] = std::make_unique<const UiPalette>(
                ThemeCatalog::Hex(r.wall), ThemeCatalog::Hex(r.wallEnd), ThemeCatalog::Hex(r.onWall),
                ThemeCatalog::Hex(r.table), ThemeCatalog::Hex(r.paper), ThemeCatalog::Hex(r.ink),
                ThemeCatalog::Hex(r.muted), ThemeCatalog::Hex(r.accent), ThemeCatalog::Hex(r.secondaryAccent),
                ThemeCatalog::Hex(r.danger), ThemeCatalog::Hex(r.moveMark), r.isPrism);
        }
        return made;
    }();
    // The row is not range-checked; callers pass one of the row constants above.
    return *palettes[row];
}

// Fills the theme by position. The colours share one type, so a swapped pair would compile without
// complaint.
BoardTheme MakeTheme(const ThemeRow& r) {
    return BoardTheme{r.id,
                      r.name,
                      L::T(r.descriptionKey),
                      ThemeCatalog::Hex(r.background),
                      ThemeCatalog::Hex(r.body),
                      ThemeCatalog::Hex(r.rim),
                      ThemeCatalog::Hex(r.field),
                      ThemeCatalog::Hex(r.pointA),
                      ThemeCatalog::Hex(r.pointB),
                      ThemeCatalog::Hex(r.white),
                      ThemeCatalog::Hex(r.black),
                      ThemeCatalog::Hex(r.accent),
                      ThemeCatalog::Hex(r.ink),
                      ThemeCatalog::Hex(r.panel),
                      ThemeCatalog::Hex(r.muted),
                      r.bodyMetallic,
                      r.bodySmoothness,
                      r.isDark};
}

// The rows here are ordered differently from the palettes: 0 is Prism in this table but Solstice
// in the palette table, so the palette row constants do not fit here.
const BoardTheme& FixedTheme(std::size_t row) {
    static const std::array<BoardTheme, 3> themes{MakeTheme(ThemeTable[0]), MakeTheme(ThemeTable[1]),
                                                  MakeTheme(ThemeTable[2])};
    return themes[row];
}

// Gives 0 to 15 for a hex digit of either case and -1 for any other character, which Hex uses to
// reject the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const UiPalette& ThemeCatalog::SolsticeUi() {
    return PaletteOf(SolsticeRow);
}
const UiPalette& ThemeCatalog::PrismUi() {
    return PaletteOf(PrismRow);
}
const UiPalette& ThemeCatalog::HighContrastUi() {
    return PaletteOf(HighContrastRow);
}
const BoardTheme& ThemeCatalog::Prism() {
    return FixedTheme(0);
}
const BoardTheme& ThemeCatalog::Solstice() {
    return FixedTheme(1);
}
const BoardTheme& ThemeCatalog::HighContrast() {
    return FixedTheme(2);
}

// Each derived theme has a static of its own inside its case, so asking for a fixed skin never
// builds one from art. Should FromArt throw, the static stays unset and the next request tries
// again.
const BoardTheme& ThemeCatalog::Get(BoardSkin id) {
    switch (id) {
        case BoardSkin::Solstice:
            return Solstice();
        case BoardSkin::HighContrast:
            return HighContrast();
        case BoardSkin::Obsidian: {
            static const BoardTheme obsidian = FromArt(BoardSkin::Obsidian, "obsidian");
            return obsidian;
        }
        case BoardSkin::Celadon: {
            static const BoardTheme celadon = FromArt(BoardSkin::Celadon, "celadon");
            return celadon;
        }
        // Prism and values outside the enumeration both end up at the return below. With no
        // default label, a compiler can warn when a new skin has no case.
        case BoardSkin::Prism:
            break;
    }
    return Prism();
}

const UiPalette& ThemeCatalog::GetUi(BoardSkin id) {
    switch (id) {
        case BoardSkin::Solstice:
            return SolsticeUi();
        case BoardSkin::HighContrast:
            return HighContrastUi();
        case BoardSkin::Obsidian:
            // This palette comes straight from the art profile and is not cached here, so the
            // reference relies on the profile's own storage.
            return CosmeticArtProfiles::Boards().At("obsidian").Ui;
        case BoardSkin::Celadon:
            return CosmeticArtProfiles::Boards().At("celadon").Ui;
        case BoardSkin::Prism:
            break;
    }
    return PrismUi();
}

// The key alone selects the art; id is stored and decides the dark flag, so the caller must pass a
// matching pair. For "obsidian" the name becomes "OBSIDIAN" and the description key
// "cosmetics.obsidian_material".
BoardTheme ThemeCatalog::FromArt(BoardSkin id, std::string_view key) {
    const BoardArtProfile& board = CosmeticArtProfiles::Boards().At(key);
    // A board profile has no checker colours of its own here; it names the checker set whose light
    // and dark colours fill the theme.
    const CheckerArtProfile& checkers = CosmeticArtProfiles::Checkers().At(board.DefaultCheckers);
    std::string name(key);
    // The character goes in as unsigned because toupper is undefined for negative values other
    // than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return BoardTheme{id,
                      std::move(name),
                      L::T(std::string("cosmetics.") + std::string(key) + "_material"),
                      board.Stage,
                      board.Body.Base,
                      board.Rim.Base,
                      board.Court.Base,
                      board.PointA.Base,
                      board.PointB.Base,
                      checkers.Light.Base,
                      checkers.Dark.Base,
                      board.Ui.Accent(),
                      board.Ui.Ink(),
                      board.Ui.Paper(),
                      board.Ui.Muted(),
                      board.Body.Metallic,
                      board.Body.Smoothness,
                      id == BoardSkin::Obsidian};
}

// Reads one or two digits per channel, depending on the length. "1E2FA8" gives 30, 47 and 168,
// each divided by 255, so about 0.118, 0.184 and 0.659 with alpha 1.
UiColor ThemeCatalog::Hex(std::string_view rgb) {
    // Text that is not an HTML colour gives transparent black: a bad colour in a table shows as
    // nothing rather than ending the app.
    constexpr UiColor unreadable{0, 0, 0, 0};
    const std::size_t n = rgb.size();
    // A leading "#" must not be passed: "#FFFFFF" fails here with 7 characters, and "#FFF" passes
    // the length test but fails on its first digit.
    if (n != 3 && n != 4 && n != 6 && n != 8) return unreadable;
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1 and keeps that value when the text has only three channels.
    float values[4] = {0, 0, 0, 1};
    for (std::size_t c = 0; c < channels; ++c) {
        int byte;
        if (shortForm) {
            const int d = HexDigit(rgb[c]);
            // Multiplying by 17 doubles the digit: 8 becomes 136, the same as "88".
            byte = d < 0 ? -1 : d * 17;
        } else {
            // Both digits are tested before they are combined, since "1G" would otherwise give 16
            // - 1 = 15 and pass as a valid byte.
            const int hi = HexDigit(rgb[2 * c]), lo = HexDigit(rgb[2 * c + 1]);
            byte = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        }
        // One bad digit rejects the whole colour, including channels already read.
        if (byte < 0) return unreadable;
        values[c] = static_cast<float>(byte) / 255.0f;
    }
    return {values[0], values[1], values[2], values[3]};
}

}  // namespace velmo
