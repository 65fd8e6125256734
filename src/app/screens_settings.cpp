// How the composition root serves settings, the collection and the look.
#include "app/velmo_screens.h"
#include "shell/velmo_app.h"

namespace velmo {

void VelmoScreens::BuildSettings() {}

void VelmoScreens::ShowSettings() {
    app.ShowSettings();
}
void VelmoScreens::ShowUnifiedSettings(bool language, bool preserveReturn) {
    app.ShowUnifiedSettings(language, preserveReturn);
}
void VelmoScreens::ShowLanguageSettings() {
    app.ShowLanguageSettings();
}
void VelmoScreens::ReturnToSettings() {
    app.ReturnToSettings();
}
void VelmoScreens::ShowCollection(bool fromGame) {
    app.ShowCollection(fromGame);
}
void VelmoScreens::ShowCollectionScreen(bool fromGame, bool keepPreview) {
    app.ShowCollectionScreen(fromGame, keepPreview);
}
void VelmoScreens::ReturnFromCollection() {
    app.ReturnFromCollection();
}
void VelmoScreens::ShowAvatarCollection() {
    app.ShowAvatarCollection();
}
void VelmoScreens::CancelCosmeticPreview() {
    app.CancelCosmeticPreview();
}
void VelmoScreens::EquipCosmetic(CosmeticSlot slot, const std::string& id) {
    app.EquipCosmetic(slot, id);
}
void VelmoScreens::ApplySkin(BoardSkin id) {
    app.ApplySkin(id);
}
void VelmoScreens::SetAudioPreference(const char* key, bool enabled) {
    app.SetAudioPreference(key, enabled);
}
CosmeticPicture VelmoScreens::OwnBadgeArtwork(const ApiAccount& account) {
    return app.OwnBadgeArtwork(account);
}

void VelmoScreens::InitializeSettings() {
    app.InitializeCosmetics();
    app.InitializeSettingsSync();
}

}  // namespace velmo
