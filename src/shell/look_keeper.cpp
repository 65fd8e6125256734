// The saved look and its changes: read at start-up (migrating older installs), saved with its
// board-skin mirror, changed one slot or one board collection at a time, previewed, shown on the
// board, the theme and the HUD, and reset when the signed-in account changes; the badge picture of
// the profile, and the slot and description tables of the collection.
#include "shell/look_keeper.h"

#include <algorithm>
#include <utility>

#include "board/board_view.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "rules/cosmetic_catalog.h"
#include "services/api_records.h"
#include "services/season_records.h"
#include "services/velmo_api_client.h"
#include "shell/stored_look.h"
#include "ui/ui_theme.h"

namespace velmo {

namespace {

// A missing client, account or id all give the empty string, the same value cosmeticAccount uses
// for no account, so the two can be compared directly.
std::string SignedInAccount(const VelmoApiClient* api) {
    if (!api || !api->Account() || !api->Account()->id) return {};
    return *api->Account()->id;
}

}  // namespace

LookKeeper::LookKeeper(LookKeeperServices services) : services(std::move(services)) {}

// ---------------------------------------------------------------------------------------------------
// The saved look

void LookKeeper::UseStoredSkin() {
    // Runs before Initialize and leaves savedLook empty; only the skin and the theme are set.
    const int stored = services.Preferences ? services.Preferences->GetInt(StoredLook::BoardSkinKey, 1) : 1;
    // The clamp keeps a stored number outside the enum from becoming an invalid skin: -3 gives 0,
    // and a number too large gives the last skin.
    skin = static_cast<BoardSkin>(std::clamp(stored, 0, BoardSkinCount - 1));
    UiTheme::Set(skin);
}

CosmeticLook LookKeeper::ReadSavedLook() {
    if (!services.Preferences) return CosmeticLook::FromLegacy(BoardSkin::Solstice);
    return StoredLook::Read(*services.Preferences);
}

// Lets a change be built on the stored look even before Initialize has filled savedLook.
CosmeticLook LookKeeper::SavedOrStoredLook() {
    return savedLook ? *savedLook : ReadSavedLook();
}

void LookKeeper::SaveLook(const CosmeticLook& value, bool notify) {
    // `value` may be the saved look itself, which the assignment below releases: keep the copy.
    const auto look = std::make_shared<const CosmeticLook>(value);
    // Set before the look is presented, so that listeners of Presented already find the new look
    // here.
    savedLook = look;
    if (services.Preferences) StoredLook::Write(*services.Preferences, *look);
    // The preview goes before presenting too, because DisplayLook would otherwise still answer
    // with it.
    previewLook.reset();
    previewSkin.reset();
    PresentLook(*look);
    // Raised last, when the look is stored and on show. Callers pass false when the change is not
    // the player's own edit.
    if (notify) EditedLocally.Raise();
}

// Shows a look without storing it. The skin is set first and the HUD refreshed last, so whoever
// reads the keeper in between sees the new skin. The board gets its own copy and does not depend
// on the caller's reference.
void LookKeeper::PresentLook(const CosmeticLook& look) {
    skin = CosmeticLook::Skin(look.Board());
    if (services.ThemeControls) services.ThemeControls(skin);
    if (BoardView* board = Board()) board->SetLook(std::make_shared<const CosmeticLook>(look));
    UiTheme::Set(skin);
    Presented.Raise();
    if (services.RefreshHud) services.RefreshHud();
}

CosmeticLook LookKeeper::DisplayLook() const {
    if (previewLook) return *previewLook;
    if (savedLook) return *savedLook;
    return CosmeticLook::FromLegacy(skin);
}

// Writes the look in memory back to the preferences and shows it, without reporting a player's
// edit.
void LookKeeper::RestoreOwnerArtForIdentity() {
    SaveLook(savedLook ? *savedLook : CosmeticLook::Default(), false);
}

// Moves the look over to another account. The id is compared first, so a change within the same
// account, such as a new name, leaves look, preview and awards alone.
void LookKeeper::CosmeticIdentityChanged() {
    VelmoApiClient* api = Api();
    const std::string account = SignedInAccount(api);
    if (account == cosmeticAccount) return;
    // Signing in from no account keeps the look of a fresh guest; a linked account starts afresh.
    const bool reset = cosmeticAccount.empty() && !account.empty() ? (api && api->IsLinked()) : true;
    cosmeticAccount = account;
    previewLook.reset();
    previewSkin.reset();
    collectionAwards.clear();
    if (reset) savedLook = std::make_shared<const CosmeticLook>(CosmeticLook::Default());
    // Stores and shows the result in both cases, whether it was reset or kept.
    RestoreOwnerArtForIdentity();
}

void LookKeeper::Initialize() {
    savedLook = std::make_shared<const CosmeticLook>(ReadSavedLook());
    VelmoApiClient* api = Api();
    // The account is noted before the subscription, so a later event for this same account is no
    // change and does not reset the look just read.
    cosmeticAccount = SignedInAccount(api);
    PresentLook(*savedLook);
    if (api) api->AccountChanged.Subscribe([this] { CosmeticIdentityChanged(); });
}

// ---------------------------------------------------------------------------------------------------
// Look changes

void LookKeeper::EquipCosmetic(CosmeticSlot slot, const std::string& id) {
    // Built on the saved look and not on the preview, so equipping one slot does not also save
    // something previewed in another.
    SaveLook(SavedOrStoredLook().With(slot, id), true);
}

void LookKeeper::EquipCollection(const std::string& id) {
    SaveLook(SavedOrStoredLook().WithCollection(id), true);
}

// Each preview starts from the saved look. Previewing dice and then checkers shows the new
// checkers with the saved dice. Nothing is written to the preferences.
void LookKeeper::PreviewCosmetic(CosmeticSlot slot, const std::string& id) {
    previewLook = std::make_shared<const CosmeticLook>(SavedOrStoredLook().With(slot, id));
    previewSkin = CosmeticLook::Skin(previewLook->Board());
    PresentLook(*previewLook);
}

void LookKeeper::CancelCosmeticPreview() {
    previewLook.reset();
    previewSkin.reset();
    PresentLook(savedLook ? *savedLook : CosmeticLook::FromLegacy(skin));
}

// Equips the board's whole collection and saves it, whereas PresentSkin swaps only the board slot
// and saves nothing.
void LookKeeper::ApplySkin(BoardSkin id) {
    EquipCollection(CosmeticLook::BoardId(id));
}

// The saved look stays as it was, so the next time it is presented, this skin gives way to it.
void LookKeeper::PresentSkin(BoardSkin id) {
    previewLook.reset();
    previewSkin.reset();
    const CosmeticLook base = savedLook ? *savedLook : CosmeticLook::Default();
    PresentLook(base.With(CosmeticSlot::Board, CosmeticLook::BoardId(id)));
}

// ---------------------------------------------------------------------------------------------------
// The collection's awards, the profile's badge and the collection's tables

void LookKeeper::SetCollectionAwards(const std::vector<SeasonAwardReply>& awards) {
    // Replaces the list instead of adding to it, and keeps copies, so the caller's vector may go
    // afterwards.
    collectionAwards.clear();
    for (const auto& award : awards)
        collectionAwards.push_back(std::make_shared<const SeasonAwardReply>(award));
}

// Gives null when no badge is worn, or when neither the account nor the awards know the one worn.
CosmeticPicture LookKeeper::OwnBadgeArtwork(const ApiAccount& account) const {
    if (!savedLook || !savedLook->HasBadge()) return nullptr;
    const std::string& badge = savedLook->Badge();
    // The account's record comes first because it needs no loaded awards. It counts only while it
    // names the badge worn in the saved look.
    if (account.badgeId && *account.badgeId == badge)
        return CosmeticArtwork::Award(account.badgeEdition.value_or(""), account.badgeLeague.value_or(""));
    // Takes the first award that matches and is granted; one with any other status gives no
    // picture.
    for (const auto& award : collectionAwards)
        if (award && award->cosmeticId.value_or("") == badge && award->status.value_or("") == "granted")
            return CosmeticArtwork::Award(award->artEdition.value_or(""), award->league.value_or(""));
    return nullptr;
}

// Only boards have their own descriptions. Three ids use fixed keys and the rest build theirs: an
// id "marble" would read "cosmetics.marble_material", so a new board needs a text under that key.
UiText LookKeeper::CosmeticDescription(const CosmeticDefinition& item) {
    if (item.Kind() != CosmeticCatalog::BoardKind) return L::T("cosmetics.single_slot");
    const std::string& id = item.Id();
    if (id == "prism") return L::T("appearance.prism_material");
    if (id == "solstice") return L::T("appearance.solstice_material");
    if (id == "high-contrast") return L::T("appearance.contrast_material");
    return L::T(std::string("cosmetics.") + id + "_material");
}

// The inverse of SlotForKind; a new slot has to be added to both. Each falls back to the board for
// a value it does not list.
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

CosmeticSlot LookKeeper::SlotForKind(std::string_view kind) {
    if (kind == "checkers") return CosmeticSlot::Checkers;
    if (kind == "dice") return CosmeticSlot::Dice;
    if (kind == "avatar") return CosmeticSlot::Avatar;
    if (kind == "badge") return CosmeticSlot::Badge;
    return CosmeticSlot::Board;
}

}  // namespace velmo
