#pragma once
// The art profiles of boards, checker sets and dice sets: the surfaces and colours from which the 3D
// board view builds its materials. Made once by CosmeticArtProfiles and shared by reference.

#include <string>
#include <string_view>

#include "ui/board_skin.h"
#include "ui/cosmetic_surface.h"
#include "ui/ui_palette.h"

namespace velmo {

struct BoardArtProfile {
    // Derives DefaultCheckers "checkers-" + k and DefaultDice "dice-" + k, k being the id except that
    // "high-contrast" gives "contrast".
    BoardArtProfile(std::string id, BoardSkin studio, const UiPalette& ui, CosmeticSurface body,
                    CosmeticSurface rim, CosmeticSurface court, CosmeticSurface pointA,
                    CosmeticSurface pointB, std::string_view stage, std::string_view gameplayStage,
                    std::string_view glow, std::string_view sun, bool glass, bool accessibility);
    BoardArtProfile(const BoardArtProfile&) = delete;
    BoardArtProfile& operator=(const BoardArtProfile&) = delete;

    std::string Id;
    std::string DefaultCheckers;
    std::string DefaultDice;
    BoardSkin StudioPreset;  // whose studio lighting the board uses
    const UiPalette& Ui;     // the interface palette while this board is shown
    CosmeticSurface Body;
    CosmeticSurface Rim;
    CosmeticSurface Court;
    CosmeticSurface PointA;
    CosmeticSurface PointB;
    UiColor Stage;          // the studio floor and backdrop outside play
    UiColor GameplayStage;  // the same during play
    UiColor Glow;           // the backdrop's glow
    UiColor Sun;            // the disc behind the board
    bool GlassFrame;        // the frame is glass, which needs the rendered scene behind it
    bool Accessibility;     // the accessible high-contrast board
};

struct CheckerArtProfile {
    // Without gameplayDark, GameplayDark is the dark surface's base colour. CountInk is chosen by id.
    CheckerArtProfile(std::string id, CosmeticSurface light, CosmeticSurface dark,
                      const UiColor* gameplayDark = nullptr);
    CheckerArtProfile(const CheckerArtProfile&) = delete;
    CheckerArtProfile& operator=(const CheckerArtProfile&) = delete;

    // True when either side is optical glass.
    bool UsesOptical() const;

    std::string Id;
    CosmeticSurface Light;
    CosmeticSurface Dark;
    UiColor GameplayDark;  // the dark side in flat marks and, for optical sets, during play
    UiColor CountInk;      // stack counts on light checkers; counts on dark ones use the light base
};

struct DiceArtProfile {
    // Body = Ceramic(body, smoothness, 0.55, 0.032), Pips = Lit(pips, 0, 0.2); the opening roll's dark
    // die swaps the two colours.
    DiceArtProfile(std::string id, std::string_view body, std::string_view pips, float smoothness);
    DiceArtProfile(const DiceArtProfile&) = delete;
    DiceArtProfile& operator=(const DiceArtProfile&) = delete;

    std::string Id;
    CosmeticSurface Body;
    CosmeticSurface Pips;
    CosmeticSurface OpeningDarkBody;
    CosmeticSurface OpeningLightPips;
};

}  // namespace velmo
