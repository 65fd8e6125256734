// The settings that follow the account: the device's copy for the account preference sync, adopting
// the account's copy, and the synced switches of the settings screen.
#include "board/board_view.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/synced_settings.h"
#include "services/account_preference_sync.h"
#include "shell/look_keeper.h"
#include "shell/velmo_app.h"
#include "sound/velmo_audio.h"
#include "ui/game_preferences.h"

namespace velmo {

CosmeticLook SettingsScreen::PreferenceLook(const MetaPreferences& preferences) {
    return SyncedSettings::Look(preferences);
}

MetaPreferences SettingsScreen::ReadDevicePreferences() {
    const CosmeticLook current = look.SavedOrStoredLook();
    if (!app.Services().Preferences()) return SyncedSettings::Read(current, MemoryPreferenceStore());
    return SyncedSettings::Read(current, *app.Services().Preferences());
}

void SettingsScreen::ApplyAccountPreferences(const MetaPreferences& value, bool,
                                             std::function<bool()> current,
                                             std::function<void(UiText)> completed) {
    if (!current || !current()) return;
    if (app.Services().Preferences()) SyncedSettings::StoreSwitches(*app.Services().Preferences(), value);
    if (app.Services().AudioFeedback()) app.Services().AudioFeedback()->ApplySettings();
    if (auto saved = SyncedSettings::LookToSave(value, look.SavedLook().get(), look.PreviewLook() != nullptr))
        look.SaveLook(*saved, false);
    if (completed) completed(L::T("settings.applied"));
}

void SettingsScreen::SetAudioPreference(const char* key, bool enabled) {
    if (app.Services().Preferences()) {
        app.Services().Preferences()->SetInt(key, enabled ? 1 : 0);
        app.Services().Preferences()->Save();
    }
    if (app.Services().AudioFeedback()) app.Services().AudioFeedback()->ApplySettings();
    if (settingsCloud) settingsCloud->NotifyLocalChange();
    app.RequestFullRate(0.35f);
}

void SettingsScreen::InitializeSettingsSync() {
    if (app.Services().Board()) app.Services().Board()->SetPanelOnLeft(GamePreferences::PanelLeft());
    look.RestoreOwnerArtForIdentity();
    if (!app.Services().Preferences() || !app.Platform().Host) return;
    settingsCloud = app.Platform().Host->AddComponent<AccountPreferenceSync>(*app.Services().Preferences());
    settingsCloud->Initialize(
        app.Services().Api().Get(), [this] { return ReadDevicePreferences(); },
        [this](const MetaPreferences& value, bool fromPending, std::function<bool()> current,
               std::function<void(UiText)> completed) {
            ApplyAccountPreferences(value, fromPending, std::move(current), std::move(completed));
        });
    settingsCloud->Changed.Subscribe([this] { RefreshSettingsControls(); });
}

}  // namespace velmo
