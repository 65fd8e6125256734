// Changing the saved look one slot or one board collection at a time, previews of a changed look,
// the badge picture of the profile, and the slot and description tables of the collection.
#include <memory>

#include "localisation/l.h"
#include "rules/cosmetic_catalog.h"
#include "screens/settings/look_keeper.h"
#include "services/season_records.h"
#include "shell/velmo_app.h"
#include "ui/cosmetic_artwork.h"

namespace velmo {

// Builds on the saved look, never on a previewed one, so a change tried in another slot is not
// saved along with this one. SaveLook then drops any preview and, because of the true, raises
// EditedLocally.
void LookKeeper::EquipCosmetic(CosmeticSlot slot, const std::string& id) {
    const CosmeticLook base = app.savedLook ? *app.savedLook : ReadSavedLook();
    SaveLook(base.With(slot, id), true);
}

void LookKeeper::EquipCollection(const std::string& id) {
    const CosmeticLook base = app.savedLook ? *app.savedLook : ReadSavedLook();
    SaveLook(base.WithCollection(id), true);
}

// Each preview starts again from the saved look: previewing dice after checkers shows the saved
// checkers with the new dice. Nothing is stored, and DisplayLook answers this look until the
// preview is cleared.
void LookKeeper::PreviewCosmetic(CosmeticSlot slot, const std::string& id) {
    const CosmeticLook base = app.savedLook ? *app.savedLook : ReadSavedLook();
    app.previewLook = std::make_shared<const CosmeticLook>(base.With(slot, id));
    // Kept in step with previewLook; the places that clear one clear the other too.
    app.previewSkin = CosmeticLook::Skin(app.previewLook->Board());
    PresentLook(*app.previewLook);
}

void LookKeeper::ApplySkin(BoardSkin id) {
    EquipCollection(CosmeticLook::BoardId(id));
}

// Leaves no preview behind: DisplayLook answers the saved look again, although the board and theme
// now show id.
void LookKeeper::PresentSkin(BoardSkin id) {
    app.previewLook.reset();
    app.previewSkin.reset();
    const CosmeticLook base = app.savedLook ? *app.savedLook : CosmeticLook::Default();
    PresentLook(base.With(CosmeticSlot::Board, CosmeticLook::BoardId(id)));
}

// Null without a saved look or a badge in it. The account's own badge is tried before the awards.
CosmeticPicture LookKeeper::OwnBadgeArtwork(const ApiAccount& account) const {
    if (!app.savedLook || !app.savedLook->HasBadge()) return nullptr;
    const std::string& badge = app.savedLook->Badge();
    if (account.badgeId && *account.badgeId == badge)
        return CosmeticArtwork::Award(account.badgeEdition.value_or(""), account.badgeLeague.value_or(""));
    for (const auto& award : app.collectionAwards)
        if (award && award->cosmeticId.value_or("") == badge && award->status.value_or("") == "granted")
            return CosmeticArtwork::Award(award->artEdition.value_or(""), award->league.value_or(""));
    return nullptr;
}

UiText LookKeeper::CosmeticDescription(const CosmeticDefinition& item) {
    if (item.Kind() != CosmeticCatalog::BoardKind) return L::T("cosmetics.single_slot");
    const std::string& id = item.Id();
    if (id == "prism") return L::T("appearance.prism_material");
    if (id == "solstice") return L::T("appearance.solstice_material");
    if (id == "high-contrast") return L::T("appearance.contrast_material");
    // Other boards build their key from the id: "oak" would give "cosmetics.oak_material".
    return L::T(std::string("cosmetics.") + id + "_material");
}

std::string LookKeeper::KindForSlot(CosmeticSlot slot) {
    switch (slot) {
        case CosmeticSlot::Checkers:
            return "checkers";
        case CosmeticSlot::Dice:
            return "dice";
        case CosmeticSlot::Avatar:
            return "avatar";
        case CosmeticSlot::Badge:
            return "badge";
        default:
            return "board";
    }
}

// The inverse of KindForSlot. An unknown or empty kind falls through to Board, so a misspelt one
// would change the board slot.
CosmeticSlot LookKeeper::SlotForKind(std::string_view kind) {
    if (kind == "checkers") return CosmeticSlot::Checkers;
    if (kind == "dice") return CosmeticSlot::Dice;
    if (kind == "avatar") return CosmeticSlot::Avatar;
    if (kind == "badge") return CosmeticSlot::Badge;
    return CosmeticSlot::Board;
}

}  // namespace velmo
