// How the composition root serves settings, the collection and the look.
#include "app/velmo_screens.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/look_keeper.h"
#include "screens/settings/settings_screen.h"
#include "shell/screen_context.h"

namespace velmo {

void VelmoScreens::BuildSettings() {
    // The look first: the collection and the settings follow what it shows and saves.
    look = std::make_unique<LookKeeper>(ScreenContext{app, *this});
    collection = std::make_unique<CollectionScreen>(ScreenContext{app, *this}, *look);
    settings = std::make_unique<SettingsScreen>(ScreenContext{app, *this}, *look, *collection);
}

void VelmoScreens::ShowSettings() {
    settings->ShowSettings();
}
void VelmoScreens::ShowUnifiedSettings(bool language, bool preserveReturn) {
    settings->ShowUnifiedSettings(language, preserveReturn);
}
void VelmoScreens::ShowLanguageSettings() {
    settings->ShowLanguageSettings();
}
void VelmoScreens::ReturnToSettings() {
    settings->ReturnToSettings();
}
void VelmoScreens::ShowCollectionScreen(bool fromGame, bool keepPreview) {
    collection->ShowCollectionScreen(fromGame, keepPreview);
}
void VelmoScreens::ReturnFromCollection() {
    collection->ReturnFromCollection();
}
void VelmoScreens::ShowAvatarCollection() {
    collection->ShowAvatarCollection();
}
void VelmoScreens::CancelCosmeticPreview() {
    collection->CancelCosmeticPreview();
}
void VelmoScreens::EquipCosmetic(CosmeticSlot slot, const std::string& id) {
    look->EquipCosmetic(slot, id);
}
void VelmoScreens::ApplySkin(BoardSkin id) {
    look->ApplySkin(id);
}
void VelmoScreens::SetAudioPreference(const char* key, bool enabled) {
    settings->SetAudioPreference(key, enabled);
}
CosmeticPicture VelmoScreens::OwnBadgeArtwork(const ApiAccount& account) {
    return look->OwnBadgeArtwork(account);
}

void VelmoScreens::InitializeSettings() {
    look->Initialize();
    settings->InitializeSettingsSync();
}

}  // namespace velmo
