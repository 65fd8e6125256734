// The settings that follow the account: the device's copy for the account preference sync, adopting
// the account's copy, and the synced switches of the settings screen.
#include "board/board_view.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/synced_settings.h"
#include "services/account_preference_sync.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/match_host.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "sound/velmo_audio.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"

namespace velmo {

CosmeticLook SettingsScreen::PreferenceLook(const MetaPreferences& preferences) {
    return SyncedSettings::Look(preferences);
}

// The device's side of the sync, read anew on each call. Without a preference store a new memory
// store takes its place, so the look is still real and the switches take their defaults.
MetaPreferences SettingsScreen::ReadDevicePreferences() {
    const CosmeticLook current = look.SavedOrStoredLook();
    if (!services.Preferences()) return SyncedSettings::Read(current, MemoryPreferenceStore());
    return SyncedSettings::Read(current, *services.Preferences());
}

// Adopts the account's copy on this device. If the caller's check is missing or says the request
// is no longer current, nothing is changed and completed is not called. The switches are stored
// before the audio is told to apply its settings.
void SettingsScreen::ApplyAccountPreferences(const MetaPreferences& value, bool,
                                             std::function<bool()> current,
                                             std::function<void(UiText)> completed) {
    if (!current || !current()) return;
    if (services.Preferences()) SyncedSettings::StoreSwitches(*services.Preferences(), value);
    if (services.AudioFeedback()) services.AudioFeedback()->ApplySettings();
    if (auto saved = SyncedSettings::LookToSave(value, look.SavedLook().get(), look.PreviewLook() != nullptr))
        look.SaveLook(*saved, false);
    if (completed) completed(L::T("settings.applied"));
}

// The value is saved before the audio and the sync are told, because the sync reads the device's
// copy back from the store through ReadDevicePreferences.
void SettingsScreen::SetAudioPreference(const char* key, bool enabled) {
    if (services.Preferences()) {
        services.Preferences()->SetInt(key, enabled ? 1 : 0);
        services.Preferences()->Save();
    }
    if (services.AudioFeedback()) services.AudioFeedback()->ApplySettings();
    if (settingsCloud) settingsCloud->NotifyLocalChange();
    DemandRendering::RequestFullRate(0.35f);
}

void SettingsScreen::InitializeSettingsSync() {
    // The panel side and the owner's look do not depend on the sync, so they are set before the
    // early return below.
    if (services.Board()) services.Board()->SetPanelOnLeft(GamePreferences::PanelLeft());
    look.RestoreOwnerArtForIdentity();
    // Without a store or a host settingsCloud stays empty, and its users test for that.
    if (!services.Preferences() || !services.Host()) return;
    settingsCloud = services.Host()->AddComponent<AccountPreferenceSync>(*services.Preferences());
    settingsCloud->Initialize(
        services.Api().Get(), [this] { return ReadDevicePreferences(); },
        [this](const MetaPreferences& value, bool fromPending, std::function<bool()> current,
               std::function<void(UiText)> completed) {
            ApplyAccountPreferences(value, fromPending, std::move(current), std::move(completed));
        });
    // Carries a new sync status to the header.
    settingsCloud->Changed.Subscribe([this] { RefreshSettingsControls(); });
}

}  // namespace velmo
