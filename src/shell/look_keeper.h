#pragma once
// The player's look: the saved one (read at start-up, migrating older installs, saved with its
// board-skin mirror), the one previewed one slot at a time, the skin on show, and the season awards
// the collection lists. It shows the look on the board, the theme and the HUD, and starts afresh when
// the signed-in account changes. Every screen reads it here; only its operations change it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"
#include "ui/cosmetic_artwork.h"

namespace velmo {

class BoardView;
class CosmeticDefinition;
class IPreferenceStore;
class VelmoApiClient;
struct ApiAccount;
struct SeasonAwardReply;

// What the look is shown on and follows. The getters are read at each use: the board and the
// backend client come later than the keeper, and either may be missing.
struct LookKeeperServices {
    IPreferenceStore* Preferences = nullptr;
    std::function<BoardView*()> Board;
    // The client whose signed-in account the look belongs to.
    std::function<VelmoApiClient*()> Api;
    // The interface's controls take the theme of a skin on show.
    std::function<void(BoardSkin)> ThemeControls;
    // A look went on show: the HUD follows it when it is up.
    std::function<void()> RefreshHud;
};

class LookKeeper {
public:
    using Awards = std::vector<std::shared_ptr<const SeasonAwardReply>>;

    explicit LookKeeper(LookKeeperServices services);
    LookKeeper(const LookKeeper&) = delete;
    LookKeeper& operator=(const LookKeeper&) = delete;

    // A look went on show (saved or previewed), before the HUD follows it.
    Event<> Presented;
    // The player changed the saved look: the account's copy should follow.
    Event<> EditedLocally;

    // The creation step, first: the skin the board-skin mirror holds, for the first theme.
    void UseStoredSkin();
    // The creation step, later: the saved look on show, and the look following the signed-in account.
    void Initialize();

    // What is on show. None of the looks before Initialize; the preview is none while nothing is
    // previewed.
    const std::shared_ptr<const CosmeticLook>& SavedLook() const { return savedLook; }
    const std::shared_ptr<const CosmeticLook>& PreviewLook() const { return previewLook; }
    BoardSkin Skin() const { return skin; }
    std::optional<BoardSkin> PreviewSkin() const { return previewSkin; }
    // Whether a preview is on show, and the skin a new screen's theme takes (the previewed one first).
    bool Previewing() const { return previewLook || previewSkin; }
    BoardSkin ThemeSkin() const { return previewSkin.value_or(skin); }
    // The saved look, else the stored one (before Initialize).
    CosmeticLook SavedOrStoredLook();

    // The saved look.
    CosmeticLook ReadSavedLook();
    void SaveLook(const CosmeticLook& look, bool notify);
    void PresentLook(const CosmeticLook& look);
    CosmeticLook DisplayLook() const;
    void RestoreOwnerArtForIdentity();
    void CosmeticIdentityChanged();

    // Look changes. Equip* save and tell EditedLocally.
    void EquipCosmetic(CosmeticSlot slot, const std::string& id);
    void EquipCollection(const std::string& id);
    void PreviewCosmetic(CosmeticSlot slot, const std::string& id);
    // Drops a preview and shows the saved look again.
    void CancelCosmeticPreview();
    void ApplySkin(BoardSkin id);
    void PresentSkin(BoardSkin id);

    // The season awards of the signed-in account as last loaded (the badge slot lists the granted
    // ones); an account change drops them.
    const Awards& CollectionAwards() const { return collectionAwards; }
    void SetCollectionAwards(const std::vector<SeasonAwardReply>& awards);

    // The picture of the saved badge: the account's own badge, else a granted award of the collection.
    CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) const;
    static UiText CosmeticDescription(const CosmeticDefinition& item);
    static std::string KindForSlot(CosmeticSlot slot);
    static CosmeticSlot SlotForKind(std::string_view kind);

    // The account whose look is on show ("" for none).
    const std::string& CosmeticAccount() const { return cosmeticAccount; }

private:
    BoardView* Board() const { return services.Board ? services.Board() : nullptr; }
    VelmoApiClient* Api() const { return services.Api ? services.Api() : nullptr; }

    LookKeeperServices services;
    std::shared_ptr<const CosmeticLook> savedLook;
    std::shared_ptr<const CosmeticLook> previewLook;
    BoardSkin skin = BoardSkin::Solstice;
    std::optional<BoardSkin> previewSkin;
    Awards collectionAwards;
    std::string cosmeticAccount;
};

}  // namespace velmo
