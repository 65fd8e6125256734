/*
 * Turns constant tables of colours and surface numbers into three id-keyed collections of
 * immutable profiles, for boards, checker sets and dice sets. Each collection is a function-local
 * static filled on its first request. Rows flow from a table through Make, PaletteFor or a blend
 * into a profile constructor, which parses the remaining hex strings. Boards refer to their
 * default checkers and dice by id only, so the ids in the three tables have to agree. Table order
 * becomes the order seen through ProfileMap's Item.
 */
#include "ui/cosmetic_art_profiles.h"

#include <array>
#include <optional>
#include <string>

#include "common/errors.h"
#include "ui/theme_catalog.h"

namespace velmo {

namespace {

// One surface as the tables write it: C(x, s, r, g), L(x, m, s), O(x, e) or CS(x).
struct SurfaceRow {
    // Decides which of the later fields count: Make reads edge only for Optical, a and b for Lit,
    // and all three numbers for Ceramic. The unused ones are filled with null or zero by the
    // helpers below.
    CosmeticSurfaceShader shader;
    const char* color;
    const char* edge;  // optical only
    float a, b, c;     // ceramic: smoothness, reflectance, grain; lit: metallic, smoothness
};
constexpr SurfaceRow C(const char* x, float s, float r, float g) {
    return {CosmeticSurfaceShader::Ceramic, x, nullptr, s, r, g};
}
// Metallic goes into slot a and smoothness into b, whereas C puts smoothness into a. The Obsidian
// rim, L("A58E62", 0.78f, 0.44f), is therefore 0.78 metallic and 0.44 smooth.
constexpr SurfaceRow L(const char* x, float m, float s) {
    return {CosmeticSurfaceShader::Lit, x, nullptr, m, s, 0};
}
constexpr SurfaceRow O(const char* x, const char* e) {
    return {CosmeticSurfaceShader::Optical, x, e, 0, 0, 0};
}
// The common ceramic of courts and points.
constexpr SurfaceRow CS(const char* x) {
    return C(x, 0.13f, 0.65f, 0.05f);
}

// Ceramic leaves the switch by break and is built after it, so every path returns a value while
// the switch still names each shader.
CosmeticSurface Make(const SurfaceRow& row) {
    switch (row.shader) {
        case CosmeticSurfaceShader::Lit:
            return CosmeticSurface::Lit(row.color, row.a, row.b);
        case CosmeticSurfaceShader::Optical:
            return CosmeticSurface::Optical(row.color, row.edge);
        case CosmeticSurfaceShader::Ceramic:
            break;
    }
    return CosmeticSurface::Ceramic(row.color, row.a, row.b, row.c);
}

// The palettes that the Obsidian and Celadon boards bring, in CosmeticArtProfiles::Palette's order.
struct ArtPaletteRow {
    // Nine pointers of one type, filled by position: two swapped columns in the table still
    // compile and merely give the wrong colours. Keep this order in step with the table and with
    // the call in ArtPalette.
    const char *wall, *onWall, *table, *paper, *ink, *muted, *accent, *secondary, *danger;
};
// clang-format off
constexpr std::array<ArtPaletteRow, 2> ArtPaletteTable{{
    // Wall     OnWall    Table     Paper     Ink       Muted     Accent    Secondary Danger
    {"D5B580", "18232B", "19242B", "202E37", "F5EFDF", "BEC6C8", "D5B580", "8CA9AF", "FF8A80"},  // obsidian
    {"29665E", "F8F0DC", "CDD6C9", "EFF0DF", "25362F", "5C6A60", "29665E", "C1734F", "B3261E"},  // celadon
}};
// clang-format on

enum class UiSource { Solstice, Prism, HighContrast, Obsidian, Celadon };

// The five surfaces sit in the order the BoardArtProfile constructor takes them, and the colour
// strings follow in the same way, so a new column has to be added here, in each row and in the
// call in Boards.
struct BoardRow {
    const char* id;
    // Chosen separately from ui and not unique to a board: obsidian shares HighContrast and
    // celadon shares Solstice, while each brings its own palette. Code that needs to tell boards
    // apart must use the id.
    BoardSkin studio;
    UiSource ui;
    SurfaceRow body, rim, court, pointA, pointB;
    const char *stage, *gameplayStage, *glow, *sun;
    bool glassFrame, accessibility;
};
// clang-format off
const std::array<BoardRow, 5> BoardTable{{
    // Id             StudioPreset             Ui                      Body                            Rim                             Court                           PointA                          PointB                          Stage     Gameplay  Glow      Sun       Glass  Access
    {"solstice",      BoardSkin::Solstice,     UiSource::Solstice,     C("E5CDB0", 0.14f, 0.38f, 0.045f), C("F7E5CC", 0.12f, 0.48f, 0.035f), CS("EEDDC5"),                   CS("E7632C"),                   CS("F7E5CC"),                   "D4B292", "CFC5B8", "F2D2B0", "E96733", false, false},
    {"prism",         BoardSkin::Prism,        UiSource::Prism,        O("A7143B", "F7A18A"),          O("A7143B", "F7A18A"),          CS("E6A58F"),                   CS("76142D"),                   CS("EDB49A"),                   "301321", "2A1A24", "8D343D", "F18B60", true,  false},
    {"high-contrast", BoardSkin::HighContrast, UiSource::HighContrast, C("242E40", 0.14f, 0.38f, 0.045f), C("52627C", 0.12f, 0.48f, 0.035f), CS("F0E6D0"),                   CS("29374D"),                   CS("A28C68"),                   "131A26", "131A26", "344663", "E96733", false, true},
    {"obsidian",      BoardSkin::HighContrast, UiSource::Obsidian,     C("202A2E", 0.32f, 0.42f, 0.022f), L("A58E62", 0.78f, 0.44f),       C("D1C9B5", 0.12f, 0.52f, 0.028f), C("34454A", 0.16f, 0.5f, 0.02f),  C("AD8A54", 0.19f, 0.52f, 0.028f), "172127", "172127", "52615E", "B99D6E", false, false},
    {"celadon",       BoardSkin::Solstice,     UiSource::Celadon,      C("B6CEC0", 0.46f, 0.48f, 0.022f), C("DFE4CC", 0.31f, 0.5f, 0.015f),  C("E9E1C8", 0.13f, 0.56f, 0.025f), C("376D68", 0.19f, 0.52f, 0.02f),  C("A6BBA7", 0.22f, 0.56f, 0.025f), "BDCEC0", "CAD1C2", "E9E8CE", "C7825B", false, false},
}};
// clang-format on

// GameplayDark: absent means the dark base; otherwise `blendFrom` moved `share` toward `blendTo`.
struct CheckerRow {
    // A null blendFrom switches the blend off, and then blendTo and share are never read. A row
    // that sets blendFrom must set blendTo too, because both are parsed together.
    const char* id;
    SurfaceRow light, dark;
    const char* blendFrom;
    const char* blendTo;
    float share;
};
// clang-format off
const std::array<CheckerRow, 5> CheckerTable{{
    // Id                  Light                             Dark                              GameplayDark
    {"checkers-solstice",  C("F8E8D2", 0.18f, 0.48f, 0.045f), C("1B2CAC", 0.18f, 0.48f, 0.04f),  nullptr,  nullptr,  0},
    {"checkers-prism",     C("F8E3CB", 0.18f, 0.48f, 0.045f), O("9D1234", "F7A18A"),           "9D1234", "F7A18A", 0.13f},
    {"checkers-contrast",  C("FFF8E7", 0.18f, 0.48f, 0.045f), C("172033", 0.18f, 0.48f, 0.04f),  nullptr,  nullptr,  0},
    {"checkers-obsidian",  C("F4EDD8", 0.22f, 0.46f, 0.022f), C("27363C", 0.34f, 0.48f, 0.018f), nullptr,  nullptr,  0},
    {"checkers-celadon",   C("FAF1DC", 0.31f, 0.5f, 0.02f),   C("1F514D", 0.38f, 0.5f, 0.018f),  nullptr,  nullptr,  0},
}};
// clang-format on

struct DiceRow {
    // Body and pips are each used twice by DiceArtProfile, once as written and once exchanged for
    // the opening dice, so changing either colour alters both looks.
    const char *id, *body, *pips;
    float smoothness;
};
// clang-format off
constexpr std::array<DiceRow, 5> DiceTable{{
    // Id               Body      Pips      Smoothness
    {"dice-solstice",  "F8E8D2", "1B2CAC", 0.22f},
    {"dice-prism",     "F8E3CB", "9D1234", 0.22f},
    {"dice-contrast",  "FFF8E7", "172033", 0.22f},
    {"dice-obsidian",  "DFBE79", "1B252B", 0.28f},
    {"dice-celadon",   "D4E4D5", "244D46", 0.32f},
}};
// clang-format on

// The stack-count ink on light checkers, by set.
struct CountInkRow {
    const char *id, *ink;
};
// Lists only the sets with an ink of their own. checkers-obsidian is absent and so takes
// OtherCountInk, as would any new set without a row here.
constexpr std::array<CountInkRow, 4> CountInkTable{{
    {"checkers-solstice", "2B2730"},
    {"checkers-prism", "34121F"},
    {"checkers-contrast", "131A26"},
    {"checkers-celadon", "25362F"},
}};
constexpr const char* OtherCountInk = "18232B";

// Builds both palettes on the first call and keeps them in a static, so the returned reference
// stays valid for later callers. The row is an index into ArtPaletteTable, 0 for obsidian and 1
// for celadon, and is not range-checked. Reordering that table means changing the indices in
// PaletteFor as well.
const UiPalette& ArtPalette(std::size_t row) {
    static const std::array<std::unique_ptr<const UiPalette>, 2> palettes = [] {
        std::array<std::unique_ptr<const UiPalette>, 2> made;
        for (std::size_t i = 0; i < ArtPaletteTable.size(); ++i) {
            const ArtPaletteRow& r = ArtPaletteTable[i];
            made[i] = CosmeticArtProfiles::Palette(r.wall, r.onWall, r.table, r.paper, r.ink, r.muted,
                                                   r.accent, r.secondary, r.danger);
        }
        return made;
    }();
    return *palettes[row];
}

// Celadon breaks out to the final return, which keeps a value on every path. Only the last two
// sources reach ArtPalette; the others hand on the theme catalogue's own palettes.
const UiPalette& PaletteFor(UiSource source) {
    switch (source) {
        case UiSource::Solstice:
            return ThemeCatalog::SolsticeUi();
        case UiSource::Prism:
            return ThemeCatalog::PrismUi();
        case UiSource::HighContrast:
            return ThemeCatalog::HighContrastUi();
        case UiSource::Obsidian:
            return ArtPalette(0);
        case UiSource::Celadon:
            break;
    }
    return ArtPalette(1);
}

// Checker and dice ids shorten one board's name: "high-contrast" becomes "contrast", giving
// "checkers-contrast" and "dice-contrast". Other ids pass through unchanged, so "prism" gives
// "checkers-prism".
std::string CollectionKey(const std::string& id) {
    return id == "high-contrast" ? "contrast" : id;
}

}  // namespace

// Defined here rather than in the header, so other source files can link to it only for the types
// instantiated below. Find returns null for an unknown id, and this turns that into an exception,
// which lets it return a reference.
template <typename T>
const T& ProfileMap<T>::At(std::string_view id) const {
    if (const T* found = Find(id)) return *found;
    throw ArgumentError("No art profile '" + std::string(id) + "'.", "id");
}
// A further profile type used with At or operator[] needs its own line here, or the program will
// not link.
template class ProfileMap<BoardArtProfile>;
template class ProfileMap<CheckerArtProfile>;
template class ProfileMap<DiceArtProfile>;

// The default ids are built from the member Id, not the parameter id, which has already been moved
// from. Members are initialised in the order the class declares them, so Id must stay declared
// ahead of DefaultCheckers and DefaultDice.
BoardArtProfile::BoardArtProfile(std::string id, BoardSkin studio, const UiPalette& ui, CosmeticSurface body,
                                 CosmeticSurface rim, CosmeticSurface court, CosmeticSurface pointA,
                                 CosmeticSurface pointB, std::string_view stage,
                                 std::string_view gameplayStage, std::string_view glow, std::string_view sun,
                                 bool glass, bool accessibility)
    : Id(std::move(id)),
      DefaultCheckers("checkers-" + CollectionKey(Id)),
      DefaultDice("dice-" + CollectionKey(Id)),
      StudioPreset(studio),
      Ui(ui),
      Body(body),
      Rim(rim),
      Court(court),
      PointA(pointA),
      PointB(pointB),
      Stage(ThemeCatalog::Hex(stage)),
      GameplayStage(ThemeCatalog::Hex(gameplayStage)),
      Glow(ThemeCatalog::Hex(glow)),
      Sun(ThemeCatalog::Hex(sun)),
      GlassFrame(glass),
      Accessibility(accessibility) {}

// A null gameplayDark means the dark surface's base colour serves in play too. The pointer is read
// only during construction, so the caller may pass the address of a local.
CheckerArtProfile::CheckerArtProfile(std::string id, CosmeticSurface light, CosmeticSurface dark,
                                     const UiColor* gameplayDark)
    : Id(std::move(id)),
      Light(light),
      Dark(dark),
      GameplayDark(gameplayDark ? *gameplayDark : dark.Base),
      CountInk(ThemeCatalog::Hex(OtherCountInk)) {
    // Overrides the fallback ink set in the initialiser list when the id has a row; without a
    // match the fallback stands.
    for (const CountInkRow& row : CountInkTable)
        if (Id == row.id) CountInk = ThemeCatalog::Hex(row.ink);
}

// One optical side is enough. Among the table's sets only checkers-prism qualifies, through its
// dark checker.
bool CheckerArtProfile::UsesOptical() const {
    return Light.Shader == CosmeticSurfaceShader::Optical || Dark.Shader == CosmeticSurfaceShader::Optical;
}

// The opening pair swaps the two colours and keeps the finishes: for dice-solstice the body is
// F8E8D2 with 1B2CAC pips, and the opening dark body is 1B2CAC with F8E8D2 pips. Smoothness from
// the row applies to both bodies, while the pips have a fixed 0.2.
DiceArtProfile::DiceArtProfile(std::string id, std::string_view body, std::string_view pips, float smoothness)
    : Id(std::move(id)),
      Body(CosmeticSurface::Ceramic(body, smoothness, 0.55f, 0.032f)),
      Pips(CosmeticSurface::Lit(pips, 0, 0.2f)),
      OpeningDarkBody(CosmeticSurface::Ceramic(pips, smoothness, 0.55f, 0.032f)),
      OpeningLightPips(CosmeticSurface::Lit(body, 0, 0.2f)) {}

// The first call also triggers ArtPalette's static, by way of PaletteFor. Neither that nor the
// theme lookup may call back into Boards, since re-entering a static while it is being initialised
// is undefined behaviour.
const ProfileMap<BoardArtProfile>& CosmeticArtProfiles::Boards() {
    static const ProfileMap<BoardArtProfile> boards = [] {
        ProfileMap<BoardArtProfile> made;
        for (const BoardRow& r : BoardTable)
            made.Add(std::make_unique<const BoardArtProfile>(
                r.id, r.studio, PaletteFor(r.ui), Make(r.body), Make(r.rim), Make(r.court), Make(r.pointA),
                Make(r.pointB), r.stage, r.gameplayStage, r.glow, r.sun, r.glassFrame, r.accessibility));
        // The map owns its profiles through unique_ptr, so handing it over to the static does not
        // move the profiles themselves.
        return made;
    }();
    return boards;
}

const ProfileMap<CheckerArtProfile>& CosmeticArtProfiles::Checkers() {
    static const ProfileMap<CheckerArtProfile> checkers = [] {
        ProfileMap<CheckerArtProfile> made;
        for (const CheckerRow& r : CheckerTable) {
            // Declared inside the loop so that each row starts empty and one set's blend cannot
            // carry over to the next.
            std::optional<UiColor> gameplayDark;
            if (r.blendFrom) {
                const UiColor from = ThemeCatalog::Hex(r.blendFrom), to = ThemeCatalog::Hex(r.blendTo);
                // Share 0 would give blendFrom and share 1 blendTo. For checkers-prism, 0.13 keeps
                // 87% of 9D1234 and takes 13% of F7A18A, lightening the dark checker in play.
                gameplayDark = from + (to - from) * r.share;
            }
            made.Add(std::make_unique<const CheckerArtProfile>(r.id, Make(r.light), Make(r.dark),
                                                               gameplayDark ? &*gameplayDark : nullptr));
        }
        return made;
    }();
    return checkers;
}

const ProfileMap<DiceArtProfile>& CosmeticArtProfiles::Dice() {
    static const ProfileMap<DiceArtProfile> dice = [] {
        ProfileMap<DiceArtProfile> made;
        // Surfaces are made inside the DiceArtProfile constructor, so unlike the other two
        // collections the raw strings are passed on without Make.
        for (const DiceRow& r : DiceTable)
            made.Add(std::make_unique<const DiceArtProfile>(r.id, r.body, r.pips, r.smoothness));
        return made;
    }();
    return dice;
}

std::unique_ptr<const UiPalette> CosmeticArtProfiles::Palette(std::string_view wall, std::string_view onWall,
                                                              std::string_view table, std::string_view paper,
                                                              std::string_view ink, std::string_view muted,
                                                              std::string_view accent,
                                                              std::string_view secondary,
                                                              std::string_view danger) {
    // Parsed up front because each fills two places in the palette: w the first two arguments, a
    // both the accent and the one before the final flag.
    const UiColor w = ThemeCatalog::Hex(wall), a = ThemeCatalog::Hex(accent);
    // The arguments are positional and mostly of one type, so a change to UiPalette's constructor
    // order must be mirrored here by hand. Ownership passes to the caller.
    return std::make_unique<const UiPalette>(w, w, ThemeCatalog::Hex(onWall), ThemeCatalog::Hex(table),
                                             ThemeCatalog::Hex(paper), ThemeCatalog::Hex(ink),
                                             ThemeCatalog::Hex(muted), a, ThemeCatalog::Hex(secondary),
                                             ThemeCatalog::Hex(danger), a, false);
}

}  // namespace velmo
