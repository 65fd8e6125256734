// How the composition root serves settings, the collection and the look.
#include "app/velmo_screens.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/settings_screen.h"
#include "shell/look_keeper.h"
#include "shell/screen_context.h"

namespace velmo {

// The settings screen takes a reference to the collection, so the collection must exist first. Its
// earlier declaration also keeps it alive until the settings screen is destroyed.
void VelmoScreens::BuildSettings() {
    // The collection and the settings follow what the app's look keeper shows and saves.
    collection = std::make_unique<CollectionScreen>(context, context.Looks);
    settings = std::make_unique<SettingsScreen>(context, context.Looks, *collection);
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
// The look's operations go straight to the look keeper in the context and need neither screen of
// this family. That matters because the game screens, built earlier, already hold this object as
// their look operations.
void VelmoScreens::CancelCosmeticPreview() {
    context.Looks.CancelCosmeticPreview();
}
void VelmoScreens::EquipCosmetic(CosmeticSlot slot, const std::string& id) {
    context.Looks.EquipCosmetic(slot, id);
}
void VelmoScreens::ApplySkin(BoardSkin id) {
    context.Looks.ApplySkin(id);
}
// Unlike the look, the audio switches go through the settings screen, so this must not be called
// before BuildSettings has run.
void VelmoScreens::SetAudioPreference(const char* key, bool enabled) {
    settings->SetAudioPreference(key, enabled);
}
CosmeticPicture VelmoScreens::OwnBadgeArtwork(const ApiAccount& account) {
    return context.Looks.OwnBadgeArtwork(account);
}

// The look keeper is initialized before the settings sync starts, and Initialize runs both before
// the game screen's own initialization.
void VelmoScreens::InitializeSettings() {
    context.Looks.Initialize();
    settings->InitializeSettingsSync();
}

}  // namespace velmo
