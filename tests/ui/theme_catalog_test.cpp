// Every palette, board theme and art profile value against the catalogue's tables.
#include "ui/theme_catalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/errors.h"
#include "ui/cosmetic_art_profiles.h"

namespace velmo {
namespace {

// These tests hold hand-written tables of expected values and compare the theme catalogue and the
// cosmetic art profiles with them entry by entry. Colours pass through HexOf, which rounds each
// channel to 0..255 and prints six upper-case digits, so a table can name a colour as text; alpha
// is left out and is checked separately where it matters. Surfaces go through ExpectSurface, which
// reads a compact SurfaceCase made by one of the small builder functions. Many checks compare
// addresses rather than values, because callers are promised the same shared object for the same
// skin or id. A row's place matters as well: the profile maps are walked by index and must match
// the tables' order.
std::string HexOf(const UiColor& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
    return text;
}

// The position in roles is the numeric value of UiRole, so reordering the enum or adding a role
// means changing each row here. Eleven entries must cover UiRoleCount, or the loop below would
// read past the array.
struct PaletteCase {
    BoardSkin skin;
    const char* roles[11];
    bool isPrism;
};

// In the four rows that are not prism, entries 0, 1, 7 and 10 are the same colour. Prism uses
// separate colours for 0, 1 and 7, and its entry 10 repeats entry 2.
const PaletteCase Palettes[] = {
    {BoardSkin::Solstice,
     {"1E2FA8", "1E2FA8", "FBF0DF", "E6D8C5", "F2E8D9", "2B2730", "6E6359", "1E2FA8", "E7632C", "B3261E",
      "1E2FA8"},
     false},
    {BoardSkin::Prism,
     {"F7A27F", "FFCDB1", "34121F", "2A1620", "2E1823", "FFF0E6", "C7AEB8", "FFC7A8", "F07C92", "FF8A80",
      "34121F"},
     true},
    {BoardSkin::HighContrast,
     {"FFD16C", "FFD16C", "131A26", "131A26", "182132", "FFFFFF", "CCD7E7", "FFD16C", "A28C68", "FF8A80",
      "FFD16C"},
     false},
    {BoardSkin::Obsidian,
     {"D5B580", "D5B580", "18232B", "19242B", "202E37", "F5EFDF", "BEC6C8", "D5B580", "8CA9AF", "FF8A80",
      "D5B580"},
     false},
    {BoardSkin::Celadon,
     {"29665E", "29665E", "F8F0DC", "CDD6C9", "EFF0DF", "25362F", "5C6A60", "29665E", "C1734F", "B3261E",
      "29665E"},
     false},
};

TEST(ThemeCatalogTest, EveryRoleOfEveryPaletteIsTheTabledColourAtFullAlpha) {
    for (const PaletteCase& c : Palettes) {
        const UiPalette& palette = ThemeCatalog::GetUi(c.skin);
        for (int role = 0; role < UiRoleCount; ++role) {
            // Names the skin and role in a failure, since the assertions in the loop are shared by
            // all the rows.
            SCOPED_TRACE("skin " + std::to_string(static_cast<int>(c.skin)) + " role " +
                         std::to_string(role));
            // HexOf returns a std::string, so this compares characters and not the pointer held in
            // the table.
            EXPECT_EQ(HexOf(palette[static_cast<UiRole>(role)]), c.roles[role]);
            // HexOf drops alpha, so a translucent role would pass the line above; this check
            // closes that gap.
            EXPECT_FLOAT_EQ(palette[static_cast<UiRole>(role)].a, 1.0f);
        }
        EXPECT_EQ(palette.IsPrism(), c.isPrism);
    }
    // Addresses are compared: the named accessor and the lookup by skin must give one object, not
    // two equal copies. A skin value with no palette of its own, such as 9, falls back to Prism
    // instead of failing.
    EXPECT_EQ(&ThemeCatalog::GetUi(BoardSkin::Solstice), &ThemeCatalog::SolsticeUi());
    EXPECT_EQ(&ThemeCatalog::GetUi(static_cast<BoardSkin>(9)), &ThemeCatalog::PrismUi());
    // The Solstice board's palette is the very SolsticeUi object.
    EXPECT_EQ(&CosmeticArtProfiles::Boards().At("solstice").Ui, &ThemeCatalog::SolsticeUi());
    EXPECT_EQ(&CosmeticArtProfiles::Boards().At("obsidian").Ui, &ThemeCatalog::GetUi(BoardSkin::Obsidian));
}

// Roles run from 0 to 10, so 11 is the first value past the end and -1 the first below it. Unlike
// an unknown skin, which gets a fallback, an unknown role throws.
TEST(ThemeCatalogTest, AnUnknownRoleIsAnArgumentErrorNamingRole) {
    try {
        (void)ThemeCatalog::SolsticeUi()[static_cast<UiRole>(11)];
        // FAIL records the failure and returns from the test, so reaching it does not run the
        // catch block.
        FAIL() << "no error";
    } catch (const ArgumentOutOfRangeError& error) {
        EXPECT_EQ(error.ParamName(), "role");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may go on with further detail.
        EXPECT_EQ(std::string(error.what()).rfind("Unknown UI colour role.", 0), 0u);
    }
    EXPECT_THROW((void)ThemeCatalog::PrismUi()[static_cast<UiRole>(-1)], ArgumentOutOfRangeError);
}

// One expected board theme. The colours are matched by position with the pointer array in the
// test, so both lists must keep the order given beside the field.
struct ThemeCase {
    BoardSkin skin;
    const char* name;
    const char* key;
    const char* colors[12];  // Background Body Rim Field PointA PointB White Black Accent Ink Panel Muted
    float metallic, smoothness;
    bool dark;
};

// Prism is the one row with a metallic body (0.32) and has by far the highest smoothness (0.93);
// the other four have zero metallic.
const ThemeCase Themes[] = {
    {BoardSkin::Prism,
     "PRISM",
     "theme.prism",
     {"301321", "A7143B", "F7A18A", "E6A58F", "76142D", "EDB49A", "F8E3CB", "9D1234", "FFC0A2", "FFF0E6",
      "291B29", "C7AEB8"},
     0.32f,
     0.93f,
     true},
    {BoardSkin::Solstice,
     "SOLSTICE",
     "theme.solstice",
     {"D9D6D0", "E5CDB0", "F7E5CC", "EEDDC5", "E7632C", "F7E5CC", "F8E8D2", "1B2CAC", "2846BD", "302C36",
      "F7EDDF", "5E554D"},
     0,
     0.33f,
     false},
    {BoardSkin::HighContrast,
     "CONTRAST",
     "theme.contrast",
     {"131A26", "242E40", "52627C", "F0E6D0", "29374D", "A28C68", "FFF8E7", "172033", "FFD16C", "FFFFFF",
      "202B3D", "CCD7E7"},
     0,
     0.2f,
     true},
    {BoardSkin::Obsidian,
     "OBSIDIAN",
     "cosmetics.obsidian_material",
     {"172127", "202A2E", "A58E62", "D1C9B5", "34454A", "AD8A54", "F4EDD8", "27363C", "D5B580", "F5EFDF",
      "202E37", "BEC6C8"},
     0,
     0.32f,
     true},
    {BoardSkin::Celadon,
     "CELADON",
     "cosmetics.celadon_material",
     {"BDCEC0", "B6CEC0", "DFE4CC", "E9E1C8", "376D68", "A6BBA7", "FAF1DC", "1F514D", "29665E", "25362F",
      "EFF0DF", "5C6A60"},
     0,
     0.46f,
     false},
};

TEST(ThemeCatalogTest, EveryBoardThemeHasItsTabledValues) {
    for (const ThemeCase& c : Themes) {
        const BoardTheme& t = ThemeCatalog::Get(c.skin);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.Id, c.skin);
        EXPECT_EQ(t.Name, c.name);
        EXPECT_EQ(t.Description.Key(), c.key);
        // Gathers the fields by address in the table's order, so that one loop can compare them
        // and report the failing index.
        const UiColor* colors[] = {&t.Background, &t.Body,  &t.Rim,    &t.Field, &t.PointA, &t.PointB,
                                   &t.White,      &t.Black, &t.Accent, &t.Ink,   &t.Panel,  &t.Muted};
        for (int i = 0; i < 12; ++i) EXPECT_EQ(HexOf(*colors[i]), c.colors[i]) << "field " << i;
        EXPECT_FLOAT_EQ(t.BodyMetallic, c.metallic);
        EXPECT_FLOAT_EQ(t.BodySmoothness, c.smoothness);
        EXPECT_EQ(t.IsDark, c.dark);
    }
}

// Two calls for Obsidian must return the same address, so a reference kept by a caller stays the
// catalogue's own object. Values above and below the known skins (9 and -3) both fall back to
// Prism.
TEST(ThemeCatalogTest, DerivedThemesAreMadeOnceAndUnknownSkinsGivePrism) {
    EXPECT_EQ(&ThemeCatalog::Get(BoardSkin::Obsidian), &ThemeCatalog::Get(BoardSkin::Obsidian));
    EXPECT_EQ(&ThemeCatalog::Get(static_cast<BoardSkin>(9)), &ThemeCatalog::Prism());
    EXPECT_EQ(&ThemeCatalog::Get(static_cast<BoardSkin>(-3)), &ThemeCatalog::Prism());
    EXPECT_EQ(ThemeCatalog::GetUi(BoardSkin::Celadon).MoveMark(),
              ThemeCatalog::GetUi(BoardSkin::Celadon).Accent());
    EXPECT_EQ(ThemeCatalog::GetUi(BoardSkin::Celadon).WallEnd(),
              ThemeCatalog::GetUi(BoardSkin::Celadon).Wall());
}

// Six digits are red, green and blue with full alpha, and eight add alpha at the end. In the
// three-digit form each digit is doubled: F80 becomes FF, 88, 00, and 88 is 136, hence 136 / 255.
// Lower-case digits are accepted.
TEST(ThemeCatalogTest, HexReadsTheHtmlForms) {
    EXPECT_EQ(ThemeCatalog::Hex("FF8000"), UiColor(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(ThemeCatalog::Hex("ff800080"), UiColor(1, 128 / 255.0f, 0, 128 / 255.0f));
    EXPECT_EQ(ThemeCatalog::Hex("F80"), UiColor(1, 136 / 255.0f, 0, 1));
    // Anything else is transparent black, never an error.
    for (const char* bad : {"", "12345", "GG0000", "#FF0000", "FF00 0", "FF80000", "F8G", "ff80008z"}) {
        // Starts as opaque white so that the comparison with transparent black can pass only if
        // Hex really returned that value.
        UiColor read{1, 1, 1, 1};
        EXPECT_NO_THROW(read = ThemeCatalog::Hex(bad)) << bad;
        EXPECT_EQ(read, UiColor(0, 0, 0, 0)) << bad;
    }
}

// C = ceramic, L = lit, O = optical; a, b, c as the factories take them.
struct SurfaceCase {
    // Selects how ExpectSurface reads a, b and c. For 'C' they are smoothness, reflectance and
    // grain; for 'L' they are metallic and smoothness, with c unused; for 'O' none is read,
    // because the optical values are fixed.
    char kind;
    const char* color;
    float a, b, c;
    const char* edge;
};
// A ceramic surface has no edge colour of its own, so the expected edge is the base colour.
SurfaceCase C(const char* x, float s, float r, float g) {
    return {'C', x, s, r, g, x};
}
// Metallic comes before smoothness here, whereas C takes smoothness first. The edge again repeats
// the base.
SurfaceCase Lt(const char* x, float m, float s) {
    return {'L', x, m, s, 0, x};
}
// The one builder that takes a separate edge colour; its three numbers stay zero and are never
// compared.
SurfaceCase O(const char* x, const char* e) {
    return {'O', x, 0, 0, 0, e};
}
// The ceramic finish shared by the court and both points of the first three boards; Obsidian and
// Celadon spell out their own numbers.
SurfaceCase CS(const char* x) {
    return C(x, 0.13f, 0.65f, 0.05f);
}

// Checks the colours first, then the numbers that the kind allows to vary, and finally those the
// kind fixes. A lit surface, for instance, must have reflectance 0.35 and no grain whatever the
// table row says.
void ExpectSurface(const CosmeticSurface& s, const SurfaceCase& c) {
    EXPECT_EQ(HexOf(s.Base), c.color);
    EXPECT_EQ(HexOf(s.Edge), c.edge);
    switch (c.kind) {
        case 'C':
            EXPECT_EQ(s.Shader, CosmeticSurfaceShader::Ceramic);
            EXPECT_FLOAT_EQ(s.Smoothness, c.a);
            EXPECT_FLOAT_EQ(s.Reflectance, c.b);
            EXPECT_FLOAT_EQ(s.Grain, c.c);
            EXPECT_FLOAT_EQ(s.Metallic, 0);
            break;
        case 'L':
            EXPECT_EQ(s.Shader, CosmeticSurfaceShader::Lit);
            EXPECT_FLOAT_EQ(s.Metallic, c.a);
            EXPECT_FLOAT_EQ(s.Smoothness, c.b);
            EXPECT_FLOAT_EQ(s.Reflectance, 0.35f);
            EXPECT_FLOAT_EQ(s.Grain, 0);
            break;
        default:
            EXPECT_EQ(s.Shader, CosmeticSurfaceShader::Optical);
            EXPECT_FLOAT_EQ(s.Smoothness, 0.95f);
            EXPECT_FLOAT_EQ(s.Metallic, 0.3f);
            EXPECT_FLOAT_EQ(s.Reflectance, 0.35f);
            EXPECT_FLOAT_EQ(s.Grain, 0);
    }
}

// studio and ui are separate because a board may borrow another skin's studio preset while keeping
// its own palette: obsidian uses the HighContrast studio, and celadon the Solstice one.
struct BoardCase {
    const char* id;
    BoardSkin studio;
    BoardSkin ui;
    SurfaceCase body, rim, court, pointA, pointB;
    const char *stage, *gameplay, *glow, *sun;
    bool glass, accessibility;
    const char *checkers, *dice;
};

TEST(CosmeticArtProfilesTest, EveryBoardProfileHasItsTabledValuesInOrder) {
    const BoardCase boards[] = {
        {"solstice", BoardSkin::Solstice, BoardSkin::Solstice, C("E5CDB0", 0.14f, 0.38f, 0.045f),
         C("F7E5CC", 0.12f, 0.48f, 0.035f), CS("EEDDC5"), CS("E7632C"), CS("F7E5CC"), "D4B292", "CFC5B8",
         "F2D2B0", "E96733", false, false, "checkers-solstice", "dice-solstice"},
        {"prism", BoardSkin::Prism, BoardSkin::Prism, O("A7143B", "F7A18A"), O("A7143B", "F7A18A"),
         CS("E6A58F"), CS("76142D"), CS("EDB49A"), "301321", "2A1A24", "8D343D", "F18B60", true, false,
         "checkers-prism", "dice-prism"},
        {"high-contrast", BoardSkin::HighContrast, BoardSkin::HighContrast, C("242E40", 0.14f, 0.38f, 0.045f),
         C("52627C", 0.12f, 0.48f, 0.035f), CS("F0E6D0"), CS("29374D"), CS("A28C68"), "131A26", "131A26",
         "344663", "E96733", false, true, "checkers-contrast", "dice-contrast"},
        {"obsidian", BoardSkin::HighContrast, BoardSkin::Obsidian, C("202A2E", 0.32f, 0.42f, 0.022f),
         Lt("A58E62", 0.78f, 0.44f), C("D1C9B5", 0.12f, 0.52f, 0.028f), C("34454A", 0.16f, 0.5f, 0.02f),
         C("AD8A54", 0.19f, 0.52f, 0.028f), "172127", "172127", "52615E", "B99D6E", false, false,
         "checkers-obsidian", "dice-obsidian"},
        {"celadon", BoardSkin::Solstice, BoardSkin::Celadon, C("B6CEC0", 0.46f, 0.48f, 0.022f),
         C("DFE4CC", 0.31f, 0.5f, 0.015f), C("E9E1C8", 0.13f, 0.56f, 0.025f),
         C("376D68", 0.19f, 0.52f, 0.02f), C("A6BBA7", 0.22f, 0.56f, 0.025f), "BDCEC0", "CAD1C2", "E9E8CE",
         "C7825B", false, false, "checkers-celadon", "dice-celadon"},
    };
    const auto& map = CosmeticArtProfiles::Boards();
    // Fatal on purpose: with fewer than five profiles the loop would ask for items that do not
    // exist.
    ASSERT_EQ(map.Size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const BoardCase& c = boards[i];
        SCOPED_TRACE(c.id);
        const BoardArtProfile& b = map.Item(i);
        EXPECT_EQ(b.Id, c.id);
        // Finding a profile by id and by position must reach the same object, so neither route may
        // return a copy.
        EXPECT_EQ(&map.At(c.id), &b);
        EXPECT_EQ(b.StudioPreset, c.studio);
        // The profile refers to the catalogue's palette object itself, so equal colours held in a
        // copy would not pass.
        EXPECT_EQ(&b.Ui, &ThemeCatalog::GetUi(c.ui));
        ExpectSurface(b.Body, c.body);
        ExpectSurface(b.Rim, c.rim);
        ExpectSurface(b.Court, c.court);
        ExpectSurface(b.PointA, c.pointA);
        ExpectSurface(b.PointB, c.pointB);
        EXPECT_EQ(HexOf(b.Stage), c.stage);
        EXPECT_EQ(HexOf(b.GameplayStage), c.gameplay);
        EXPECT_EQ(HexOf(b.Glow), c.glow);
        EXPECT_EQ(HexOf(b.Sun), c.sun);
        EXPECT_EQ(b.GlassFrame, c.glass);
        EXPECT_EQ(b.Accessibility, c.accessibility);
        EXPECT_EQ(b.DefaultCheckers, c.checkers);
        EXPECT_EQ(b.DefaultDice, c.dice);
    }
    // The two lookups treat a missing id differently: Find returns null, while At throws.
    EXPECT_EQ(map.Find("Prism"), nullptr);  // ordinal, case-sensitive
    EXPECT_THROW((void)map.At("marble"), ArgumentError);
}

// gameplayDark is the dark checker's colour during play. It equals the dark surface's base in each
// row but prism, where it is a blend of the base and edge colours.
struct CheckerCase {
    const char* id;
    SurfaceCase light, dark;
    const char *gameplayDark, *countInk;
    bool optical;
};

TEST(CosmeticArtProfilesTest, EveryCheckerSetHasItsTabledValuesInOrder) {
    const CheckerCase sets[] = {
        {"checkers-solstice", C("F8E8D2", 0.18f, 0.48f, 0.045f), C("1B2CAC", 0.18f, 0.48f, 0.04f), "1B2CAC",
         "2B2730", false},
        // 9D1234 moved 13% toward F7A18A.
        {"checkers-prism", C("F8E3CB", 0.18f, 0.48f, 0.045f), O("9D1234", "F7A18A"), "A9253F", "34121F",
         true},
        {"checkers-contrast", C("FFF8E7", 0.18f, 0.48f, 0.045f), C("172033", 0.18f, 0.48f, 0.04f), "172033",
         "131A26", false},
        {"checkers-obsidian", C("F4EDD8", 0.22f, 0.46f, 0.022f), C("27363C", 0.34f, 0.48f, 0.018f), "27363C",
         "18232B", false},
        {"checkers-celadon", C("FAF1DC", 0.31f, 0.5f, 0.02f), C("1F514D", 0.38f, 0.5f, 0.018f), "1F514D",
         "25362F", false},
    };
    const auto& map = CosmeticArtProfiles::Checkers();
    ASSERT_EQ(map.Size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const CheckerCase& c = sets[i];
        SCOPED_TRACE(c.id);
        const CheckerArtProfile& p = map.Item(i);
        EXPECT_EQ(p.Id, c.id);
        ExpectSurface(p.Light, c.light);
        ExpectSurface(p.Dark, c.dark);
        EXPECT_EQ(HexOf(p.GameplayDark), c.gameplayDark);
        EXPECT_EQ(HexOf(p.CountInk), c.countInk);
        EXPECT_EQ(p.UsesOptical(), c.optical);
    }
    // Red goes from 157 toward 247: 157 + 90 * 0.13 = 168.7, which rounds to 169, or A9. Blue goes
    // from 52 toward 138 and gives 63.18, or 3F. The table check sees only those rounded bytes, so
    // these lines compare the unrounded channels and would notice a blend that had been rounded
    // first.
    const UiColor from = ThemeCatalog::Hex("9D1234"), to = ThemeCatalog::Hex("F7A18A");
    const UiColor blend = map.At("checkers-prism").GameplayDark;
    EXPECT_NEAR(blend.r, from.r + (to.r - from.r) * 0.13f, 1e-6);
    EXPECT_NEAR(blend.b, from.b + (to.b - from.b) * 0.13f, 1e-6);
}

// For the opening roll the second die reverses the pair. With dice-solstice the normal die is
// F8E8D2 with 1B2CAC pips, and the opening dark die is 1B2CAC with F8E8D2 pips. The finish does
// not swap: the body stays ceramic with the set's own smoothness, and the pips stay lit at 0.2.
TEST(CosmeticArtProfilesTest, EveryDiceSetHasItsTabledValuesAndSwapsColoursForTheOpening) {
    struct DiceCase {
        const char *id, *body, *pips;
        float smoothness;
    };
    const DiceCase sets[] = {{"dice-solstice", "F8E8D2", "1B2CAC", 0.22f},
                             {"dice-prism", "F8E3CB", "9D1234", 0.22f},
                             {"dice-contrast", "FFF8E7", "172033", 0.22f},
                             {"dice-obsidian", "DFBE79", "1B252B", 0.28f},
                             {"dice-celadon", "D4E4D5", "244D46", 0.32f}};
    const auto& map = CosmeticArtProfiles::Dice();
    ASSERT_EQ(map.Size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const DiceCase& c = sets[i];
        SCOPED_TRACE(c.id);
        const DiceArtProfile& p = map.Item(i);
        EXPECT_EQ(p.Id, c.id);
        ExpectSurface(p.Body, C(c.body, c.smoothness, 0.55f, 0.032f));
        ExpectSurface(p.Pips, Lt(c.pips, 0, 0.2f));
        ExpectSurface(p.OpeningDarkBody, C(c.pips, c.smoothness, 0.55f, 0.032f));
        ExpectSurface(p.OpeningLightPips, Lt(c.body, 0, 0.2f));
    }
}

}  // namespace
}  // namespace velmo
