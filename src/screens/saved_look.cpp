// The saved look: read at start-up (migrating older installs), saved with its board-skin mirror,
// shown on the board, the theme and the HUD, and reset when the signed-in account changes.
#include <memory>

#include "board/board_view.h"
#include "screens/stored_look.h"
#include "services/account_preference_sync.h"
#include "services/velmo_api_client.h"
#include "shell/velmo_app.h"
#include "ui/theme_catalog.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo {

namespace {

std::string SignedInAccount(const VelmoApiClient* api) {
    if (!api || !api->Account() || !api->Account()->id) return {};
    return *api->Account()->id;
}

}  // namespace

CosmeticLook VelmoApp::ReadSavedLook() {
    if (!platform.Preferences) return CosmeticLook::FromLegacy(BoardSkin::Solstice);
    return StoredLook::Read(*platform.Preferences);
}

void VelmoApp::SaveLook(const CosmeticLook& value, bool notify) {
    // `value` may be the saved look itself, which the assignment below releases: keep the copy.
    const auto look = std::make_shared<const CosmeticLook>(value);
    savedLook = look;
    if (platform.Preferences) StoredLook::Write(*platform.Preferences, *look);
    previewLook.reset();
    previewSkin.reset();
    PresentLook(*look);
    if (notify && settingsCloud) settingsCloud->NotifyLocalChange();
}

void VelmoApp::PresentLook(const CosmeticLook& look) {
    skin = CosmeticLook::Skin(look.Board());
    if (ui) ui->SetTheme(ThemeCatalog::Get(skin));
    if (Board) Board->SetLook(std::make_shared<const CosmeticLook>(look));
    UiTheme::Set(skin);
    if (CurrentScreen == ScreenId::Collection) RefreshCollectionSelection();
    if (CurrentScreen == ScreenId::Game && hud) UpdateHud();
}

CosmeticLook VelmoApp::DisplayLook() const {
    if (previewLook) return *previewLook;
    if (savedLook) return *savedLook;
    return CosmeticLook::FromLegacy(skin);
}

void VelmoApp::RestoreOwnerArtForIdentity() {
    SaveLook(savedLook ? *savedLook : CosmeticLook::Default(), false);
}

void VelmoApp::CosmeticIdentityChanged() {
    const std::string account = SignedInAccount(api.Get());
    if (account == cosmeticAccount) return;
    // Signing in from no account keeps the look of a fresh guest; a linked account starts afresh.
    const bool reset = cosmeticAccount.empty() && !account.empty() ? (api && api->IsLinked()) : true;
    cosmeticAccount = account;
    previewLook.reset();
    previewSkin.reset();
    collectionAwards.clear();
    if (reset) savedLook = std::make_shared<const CosmeticLook>(CosmeticLook::Default());
    RestoreOwnerArtForIdentity();
}

void VelmoApp::InitializeCosmetics() {
    savedLook = std::make_shared<const CosmeticLook>(ReadSavedLook());
    cosmeticAccount = SignedInAccount(api.Get());
    PresentLook(*savedLook);
    if (api) api->AccountChanged.Subscribe([this] { CosmeticIdentityChanged(); });
}

}  // namespace velmo
