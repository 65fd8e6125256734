// The saved look: read at start-up (migrating older installs), saved with its board-skin mirror,
// shown on the board, the theme and the HUD, and reset when the signed-in account changes.
#include <memory>

#include "board/board_view.h"
#include "screens/settings/look_keeper.h"
#include "screens/settings/stored_look.h"
#include "services/velmo_api_client.h"
#include "shell/velmo_app.h"
#include "ui/theme_catalog.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo {

LookKeeper::LookKeeper(ScreenContext context) : app(context.App), nav(context.Nav) {}

namespace {

std::string SignedInAccount(const VelmoApiClient* api) {
    if (!api || !api->Account() || !api->Account()->id) return {};
    return *api->Account()->id;
}

}  // namespace

CosmeticLook LookKeeper::ReadSavedLook() {
    if (!app.Platform().Preferences) return CosmeticLook::FromLegacy(BoardSkin::Solstice);
    return StoredLook::Read(*app.Platform().Preferences);
}

void LookKeeper::SaveLook(const CosmeticLook& value, bool notify) {
    // `value` may be the saved look itself, which the assignment below releases: keep the copy.
    const auto look = std::make_shared<const CosmeticLook>(value);
    app.savedLook = look;
    if (app.Platform().Preferences) StoredLook::Write(*app.Platform().Preferences, *look);
    app.previewLook.reset();
    app.previewSkin.reset();
    PresentLook(*look);
    if (notify) EditedLocally.Raise();
}

void LookKeeper::PresentLook(const CosmeticLook& look) {
    app.skin = CosmeticLook::Skin(look.Board());
    if (app.ui) app.ui->SetTheme(ThemeCatalog::Get(app.skin));
    if (app.Board) app.Board->SetLook(std::make_shared<const CosmeticLook>(look));
    UiTheme::Set(app.skin);
    Presented.Raise();
    if (app.CurrentScreen == ScreenId::Game && app.hud) app.UpdateHud();
}

CosmeticLook LookKeeper::DisplayLook() const {
    if (app.previewLook) return *app.previewLook;
    if (app.savedLook) return *app.savedLook;
    return CosmeticLook::FromLegacy(app.skin);
}

void LookKeeper::RestoreOwnerArtForIdentity() {
    SaveLook(app.savedLook ? *app.savedLook : CosmeticLook::Default(), false);
}

void LookKeeper::CosmeticIdentityChanged() {
    const std::string account = SignedInAccount(app.api.Get());
    if (account == cosmeticAccount) return;
    // Signing in from no account keeps the look of a fresh guest; a linked account starts afresh.
    const bool reset = cosmeticAccount.empty() && !account.empty() ? (app.api && app.api->IsLinked()) : true;
    cosmeticAccount = account;
    app.previewLook.reset();
    app.previewSkin.reset();
    app.collectionAwards.clear();
    if (reset) app.savedLook = std::make_shared<const CosmeticLook>(CosmeticLook::Default());
    RestoreOwnerArtForIdentity();
}

void LookKeeper::Initialize() {
    app.savedLook = std::make_shared<const CosmeticLook>(ReadSavedLook());
    cosmeticAccount = SignedInAccount(app.api.Get());
    PresentLook(*app.savedLook);
    if (app.api) app.api->AccountChanged.Subscribe([this] { CosmeticIdentityChanged(); });
}

}  // namespace velmo
