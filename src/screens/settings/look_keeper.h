#pragma once
// The saved look and its changes: read at start-up (migrating older installs), saved with its
// board-skin mirror, previewed one slot at a time, shown on the board, the theme and the HUD, and
// reset when the signed-in account changes. The look itself (savedLook, previewLook, skin,
// previewSkin) is the app's: every screen shows it.
#include <string>
#include <string_view>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "rules/cosmetic_look.h"
#include "services/api_records.h"
#include "shell/screen_context.h"
#include "ui/board_skin.h"
#include "ui/cosmetic_artwork.h"

namespace velmo {

class CosmeticDefinition;

class LookKeeper {
public:
    explicit LookKeeper(ScreenContext context);
    LookKeeper(const LookKeeper&) = delete;
    LookKeeper& operator=(const LookKeeper&) = delete;

    // A look went on show (saved or previewed), before the HUD follows it.
    Event<> Presented;
    // The player changed the saved look: the account's copy should follow.
    Event<> EditedLocally;

    // The creation step: the saved look on show, and the look following the signed-in account.
    void Initialize();

    // The saved look (saved_look.cpp).
    CosmeticLook ReadSavedLook();
    void SaveLook(const CosmeticLook& look, bool notify);
    void PresentLook(const CosmeticLook& look);
    CosmeticLook DisplayLook() const;
    void RestoreOwnerArtForIdentity();
    void CosmeticIdentityChanged();

    // Look changes (look_operations.cpp). Equip* save and tell EditedLocally.
    void EquipCosmetic(CosmeticSlot slot, const std::string& id);
    void EquipCollection(const std::string& id);
    void PreviewCosmetic(CosmeticSlot slot, const std::string& id);
    void ApplySkin(BoardSkin id);
    void PresentSkin(BoardSkin id);
    // The picture of the saved badge: the account's own badge, else a granted award of the collection.
    CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) const;
    static UiText CosmeticDescription(const CosmeticDefinition& item);
    static std::string KindForSlot(CosmeticSlot slot);
    static CosmeticSlot SlotForKind(std::string_view kind);

    // The account whose look is on show ("" for none).
    std::string cosmeticAccount;

private:
    VelmoApp& app;
    Navigator& nav;
};

}  // namespace velmo
