#pragma once
// The settings screen "AccountSettings": every switch of the game in two columns, the sync status in
// its header and the account data page reached from it; and the settings that follow the account (the
// device's copy for the account preference sync, adopting the account's copy).
#include <functional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "platform/ui2d/handle.h"
#include "rules/cosmetic_look.h"
#include "services/meta_records.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;
class SectionPage;

namespace platform::ui2d {
class Node;
}

class AccountPreferenceSync;
class CollectionScreen;
class ListRow;
class LocalizedTextLabel;
class LookKeeper;
class SectionShell;

class SettingsScreen {
public:
    using Callback = std::function<void()>;
    using Node = platform::ui2d::Node;
    using Label = platform::ui2d::Handle<LocalizedTextLabel>;

    SettingsScreen(ScreenContext context, LookKeeper& look, CollectionScreen& collection);
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    // The screen (settings_screen.cpp).
    void ShowAccountSettings();
    void ShowAccountSettings(bool restore);
    void ShowCloudSettings(bool restore);
    void ShowSettings();
    void ShowLanguageSettings();
    void ReturnToSettings();
    void ShowUnifiedSettings(bool language, bool preserveReturn);
    void RefreshSettingsControls();
    void OpenSettingsData();
    platform::Routine LoadSettingsData(SectionPage::Page page);

    // The synced settings (settings_sync.cpp).
    static CosmeticLook PreferenceLook(const MetaPreferences& preferences);
    MetaPreferences ReadDevicePreferences();
    void ApplyAccountPreferences(const MetaPreferences& value, bool fromPending,
                                 std::function<bool()> current, std::function<void(UiText)> completed);
    void SetAudioPreference(const char* key, bool enabled);
    // The creation step: the board's panel side, the owner's look, and the sync.
    void InitializeSettingsSync();

    platform::WeakHandle<AccountPreferenceSync> settingsCloud;
    platform::ui2d::Handle<SectionShell> settingsShell;
    std::vector<Callback> settingsRefresh;
    Label settingsAccount;
    Label settingsBoard;
    platform::ui2d::Handle<Node> settingsBoardThumbnail;

private:
    Node& SettingsSlot(Node& parent, const std::string& name, float& y, float height);
    void SettingsHeading(Node& parent, const UiText& text, float& y);
    void SettingsToggle(Node& parent, const std::string& name, const UiText& text, std::function<bool()> get,
                        std::function<void(bool)> set, float& y, float target, const UiText& detail);
    void SettingsChoice(Node& parent, const std::string& name, const UiText& text,
                        const std::vector<UiText>& choices, std::function<int()> get,
                        std::function<void(int)> set, float& y, float target,
                        const std::vector<std::string>& names);
    ListRow& SettingsRow(Node& parent, const std::string& name, const UiText& text, Callback action, float& y,
                         float height);
    LocalizedTextLabel& SettingsDetail(ListRow& row, const UiText& text);
    void SettingsNote(Node& parent, const UiText& text, float& y, float height);

    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
    LookKeeper& look;
    CollectionScreen& collection;
};

}  // namespace velmo
