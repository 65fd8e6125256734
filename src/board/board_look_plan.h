#pragma once
// Everything a look changes on the board, worked out before any material is made: the theme, the
// board family's placement, and the spec of every material in the order they are made. The board
// view realises a plan; the per-view tints and backdrop switches are derived separately because they
// change with every view mode.

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "board/board_material_spec.h"
#include "ui/board_skin.h"
#include "ui/ui_color.h"

namespace velmo {

struct BoardTheme;
struct DiceArtProfile;
class RenderedCosmeticLook;

// Where the board family (the glass Prism board against the ceramic ones) puts its parts.
struct BoardFamilyPlacement {
    bool GlassBoard = false;
    float FrameBaseY = -0.46f;
    float FrameHeight = 0.8f;
    float GroundY = -0.5f;  // "_VelmoGroundY"
    float StageY = -0.66f;  // ground - 0.16
    glm::vec3 SunPosition{7.8f, -0.496f, 9.5f};
    glm::vec3 CobaltPosition{-12.0f, -0.499f, 10.0f};
    glm::vec3 CausticPosition{0.0f, -0.499f, 0.0f};
    bool CausticActive = false;
    bool SubstrateActive = true;

    static BoardFamilyPlacement For(bool glassBoard);
};

// The board details that follow the theme and the dice: tray channels, played dice, keylines.
struct BoardDetailPlan {
    BoardMaterialSpec Trays;
    BoardMaterialSpec PlayedDie;
    BoardMaterialSpec PlayedPips;
    std::optional<BoardMaterialSpec> ContrastMark;  // HighContrast theme only

    static BoardDetailPlan Build(const BoardTheme& theme, const DiceArtProfile& dice,
                                 const BoardShaderSupport& shaders);
};

struct BoardLookPlan {
    const BoardTheme* Theme = nullptr;
    BoardSkin StudioPreset = BoardSkin::Solstice;
    bool RequiresOpaqueTexture = false;
    BoardFamilyPlacement Placement;
    UiColor Background{0, 0, 0, 1};

    BoardMaterialSpec Body;
    BoardMaterialSpec Courts;
    BoardMaterialSpec Spine;
    BoardMaterialSpec PointA;
    BoardMaterialSpec PointB;
    BoardMaterialSpec Stage;
    BoardMaterialSpec Sun;
    BoardMaterialSpec Cobalt;
    BoardMaterialSpec LightCheckers;
    BoardMaterialSpec DarkCheckers;
    BoardMaterialSpec DiceBody;
    BoardMaterialSpec DicePips;
    BoardMaterialSpec OpeningDarkDie;
    BoardMaterialSpec OpeningLightPips;
    BoardMaterialSpec Mark;
    BoardDetailPlan Details;
    std::optional<BoardMaterialSpec> Caustic;  // glass board with the caustic shader only

    // The plan of a resolved look with the renderer's shaders.
    static BoardLookPlan Build(const RenderedCosmeticLook& look, const BoardShaderSupport& shaders);

    // Every material of the plan, in the order they are made.
    std::vector<const BoardMaterialSpec*> Materials() const;
};

// Which view the board is shown in.
struct BoardViewMode {
    bool GameView = false;
    bool ArtView = false;
    bool ShowcaseView = false;
    bool HomeShowcaseView = false;

    bool Gameplay() const { return GameView && !ArtView; }
};

// Which backdrop objects show in a view.
struct BoardBackdropVisibility {
    bool Stage = true;  // the stage and the input markers
    bool Sun = false;
    bool Cobalt = false;

    static BoardBackdropVisibility For(BoardSkin theme, const BoardViewMode& view);
};

// Property values that follow the view: the stage's colour and finish, optical dark checkers, the
// glass board's even points and its caustic.
struct BoardViewTints {
    UiColor StageColor{0, 0, 0, 1};
    float StudioStage = 1;
    float StageGrain = 0.06f;
    std::optional<UiColor> DarkCheckers;    // only for optical checker sets
    std::optional<UiColor> EvenPoints;      // only on the glass board
    std::optional<float> CausticIntensity;  // only on the glass board

    static BoardViewTints For(const RenderedCosmeticLook& look, const BoardTheme& theme, bool gameplay);
};

// Which materials a die wears.
enum class BoardDieLook { Fresh, Played, Opening };

// The second die (index 1) wears the opening colours while they show, whatever its state; a muted
// die is drawn played.
BoardDieLook ChooseDieLook(int index, bool openingColors, bool muted) noexcept;

}  // namespace velmo
