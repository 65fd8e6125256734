// The settings screen "AccountSettings": every switch of the game in two columns that scroll on their
// own (sound and game behaviour on the left; appearance, language, account and help on the right),
// the sync status in the header, and the account data page reached from it.
#include "screens/settings/settings_screen.h"

#include <algorithm>

#include "common/preference_store.h"
#include "game/auto_turn_finish.h"
#include "game/social_preferences.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/settings_columns.h"
#include "screens/settings/synced_settings.h"
#include "services/account_preference_sync.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/shell_services.h"
#include "ui/game_preferences.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/segmented.h"
#include "ui/shape_graphics.h"
#include "ui/switch.h"
#include "ui/text_action.h"
#include "ui/theme_catalog.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

// The references come straight from the context and nothing is built here: the screen's nodes
// exist only after ShowUnifiedSettings, and the sync only after InitializeSettingsSync.
SettingsScreen::SettingsScreen(ScreenContext context, LookKeeper& look, CollectionScreen& collection)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav),
      look(look),
      collection(collection) {
    // A look the player saved goes to the account too.
    look.EditedLocally.Subscribe([this] {
        // The sync component is added later, by InitializeSettingsSync, and not at all when the
        // device has no preference store or host, so the handle is tested at each edit.
        if (settingsCloud) settingsCloud->NotifyLocalChange();
    });
}

// ---------------------------------------------------------------------------------------------------
// Entry points

void SettingsScreen::ShowAccountSettings() {
    ShowUnifiedSettings(false, false);
}
// The flag is ignored: both values open the same screen as the plain call, without keeping an
// earlier way back.
void SettingsScreen::ShowAccountSettings(bool) {
    ShowUnifiedSettings(false, false);
}
void SettingsScreen::ShowCloudSettings(bool) {
    ShowUnifiedSettings(false, false);
}
void SettingsScreen::ShowSettings() {
    ShowUnifiedSettings(false, false);
}
// The one entry that asks for the right column, where the language choice sits, to be shown from
// its top.
void SettingsScreen::ShowLanguageSettings() {
    ShowUnifiedSettings(true, false);
}
// The pages reached from settings use this as their way back. With preserveReturn set, the place
// the player first came from stays kept: from home to settings to the account data and back, the
// back button of settings still leads home and not to the data page.
void SettingsScreen::ReturnToSettings() {
    ShowUnifiedSettings(false, true);
}

// Builds the whole screen anew on each call. Each helper below places one row at the running
// height of its column and, for switches and choices, adds a refresh action to settingsRefresh;
// RefreshSettingsControls then runs them all. The way back is captured before NewScreen, while the
// screen being left is still the current one. Opening settings on top of itself captures nothing,
// otherwise its back would lead to itself.
void SettingsScreen::ShowUnifiedSettings(bool language, bool preserveReturn) {
    // 1. Coming back from one of its own sub-screens keeps the first way back.
    if (!preserveReturn && screenFrame.CurrentScreen() != ScreenId::AccountSettings)
        sectionPage.Back().KeepReturn(BackNavigation::Family::Settings,
                                      sectionPage.Back().CaptureMetaReturn());
    // 2. The screen and its back.
    screenFrame.NewScreen(ScreenId::AccountSettings);
    // With no return kept for the settings family, back goes to the home screen.
    sectionPage.Back().SetMetaBack(ScreenId::AccountSettings,
                                   sectionPage.Back().KeptReturn(BackNavigation::Family::Settings)
                                       ? sectionPage.Back().KeptReturn(BackNavigation::Family::Settings)
                                       : Callback([this] { nav.ShowHomeScreen(); }));
    // 3. The refresh actions of the last build go.
    settingsRefresh.clear();
    // The handles are emptied together with the refresh actions, before the root is tested. If the
    // build stops early, RefreshSettingsControls finds no shell and leaves at once instead of
    // writing to the last build.
    settingsAccount = {};
    settingsBoard = {};
    settingsBoardThumbnail = {};
    settingsShell = {};
    // 4. The section shell.
    Node* outer = screenFrame.CurrentScreenRoot() ? &screenFrame.CurrentScreenRoot()->Rect() : nullptr;
    if (!outer) return;
    SectionShell& shell = SectionShell::Create(
        *outer, L::T("common.settings"), "Settings",
        [this] {
            // The back action is looked up when the button is pressed, so a back set after this
            // build is the one that runs. It is held in a local copy, as running it may replace
            // the stored one.
            if (Callback action = sectionPage.Back().MetaBack()) action();
        },
        {}, false, services.Device());
    settingsShell = platform::ui2d::Handle<SectionShell>(&shell);
    // 5. The two columns.
    SettingsColumns& columns = shell.Content()->AddComponent<SettingsColumns>();
    // One height serves as the row height of both columns; only headings, the note and switches
    // with a hint differ from it.
    const float h = gamePanel.PrecisionButtonHeight();
    columns.Initialize(h);
    Node& left = *columns.Left();
    Node& right = *columns.Right();
    // Distance from the top of each column to the next free place. The helpers take it by
    // reference and move it on, so the order of the calls below is the order on screen, and the
    // final values are the column heights given to Finish.
    float leftY = 0, rightY = 0;
    IPreferenceStore* store = services.Preferences();
    // Makes a getter that reads the store each time it is called. Only a stored 1 counts as on;
    // the fallback applies to a missing key, and without a store the switch shows off whatever the
    // fallback is.
    auto stored = [store](const char* key, int fallback) {
        return [store, key, fallback] { return store && store->GetInt(key, fallback) == 1; };
    };
    // Makes the setter for the switches that follow the account. SetAudioPreference also tells the
    // sync about the change, which is why reduced motion goes through it as well although it is
    // not a sound setting.
    auto audio = [this](const char* key) {
        return [this, key](bool value) { SetAudioPreference(key, value); };
    };

    // 6. Left: sound, then the game.
    SettingsHeading(left, L::T("section.settings.audio_group"), leftY);
    SettingsToggle(left, SyncedSettings::SoundKey, L::T("section.settings.sounds"),
                   stored(SyncedSettings::SoundKey, 1), audio(SyncedSettings::SoundKey), leftY, h, UiText());
    SettingsToggle(left, SyncedSettings::MusicKey, L::T("settings.music"),
                   stored(SyncedSettings::MusicKey, 1), audio(SyncedSettings::MusicKey), leftY, h, UiText());
    SettingsToggle(left, SyncedSettings::HapticsKey, L::T("settings.haptics"),
                   stored(SyncedSettings::HapticsKey, 1), audio(SyncedSettings::HapticsKey), leftY, h,
                   UiText());
    // Reads through UiMotion::ReduceMotionIn, as SyncedSettings::Read does, so the switch and the
    // copy sent to the account follow the same rule.
    SettingsToggle(
        left, SyncedSettings::ReduceMotionKey, L::T("settings.motion"),
        [store] { return store && UiMotion::ReduceMotionIn(*store); }, audio(SyncedSettings::ReduceMotionKey),
        leftY, h, UiText());
    SettingsHeading(left, L::T("section.settings.game_group"), leftY);
    // From here to the end of the left column the setters write to the game's own preferences and
    // do not notify the account sync.
    SettingsToggle(
        left, "Match reactions setting", L::T("social.reactions_setting"),
        [] { return SocialPreferences::ReactionsEnabled(); },
        [](bool value) { SocialPreferences::SetReactionsEnabled(value); }, leftY, h,
        L::T("social.reactions_local"));
    SettingsToggle(
        left, "Move hints setting", L::T("section.settings.hints"),
        [] { return GamePreferences::MoveHints(); }, [](bool value) { GamePreferences::SetMoveHints(value); },
        leftY, h, UiText());
    SettingsToggle(
        left, "Pip count setting", L::T("section.settings.pips"), [] { return GamePreferences::ShowPips(); },
        [](bool value) { GamePreferences::SetShowPips(value); }, leftY, h, UiText());
    // The match's auto finish may not exist. The switch then reads off and its setter does
    // nothing, so a tap is undone by the refresh that follows every change.
    SettingsToggle(
        left, "Auto finish setting", L::T("section.settings.auto_finish"),
        [this] { return matchHost.AutoFinish() && matchHost.AutoFinish()->Enabled(); },
        [this](bool value) {
            if (matchHost.AutoFinish()) matchHost.AutoFinish()->SetEnabled(value);
        },
        leftY, h, L::T("section.settings.auto_delay"));
    SettingsToggle(
        left, "Precision input setting", L::T("section.settings.precision"),
        [] { return GamePreferences::PrecisionInput(); },
        [](bool value) { GamePreferences::SetPrecisionInput(value); }, leftY, h, UiText());
    SettingsToggle(
        left, "Panel left setting", L::T("section.settings.panel_left"),
        [] { return GamePreferences::PanelLeft(); }, [](bool value) { GamePreferences::SetPanelLeft(value); },
        leftY, h, UiText());
    // Index 0 is top and 1 is bottom; the getter, the setter and the list of labels must keep that
    // order.
    SettingsChoice(
        left, "Home position setting", L::T("section.settings.home"),
        {L::T("section.settings.home_top"), L::T("section.settings.home_bottom")},
        [] { return GamePreferences::HomeBottom() ? 1 : 0; },
        [](int index) { GamePreferences::SetHomeBottom(index == 1); }, leftY, h, {});

    // Right: appearance and language, the account, help.
    SettingsHeading(right, L::T("section.settings.appearance_group"), rightY);
    ListRow& board = SettingsRow(
        right, "Settings collection", L::T("section.settings.board"),
        [this] { collection.ShowCollectionFromSettings(); }, rightY, h);
    // SettingsDetail also creates the board thumbnail and keeps its handle. The thumbnail has no
    // final place yet, because that depends on the width of the name and is worked out in
    // RefreshSettingsControls.
    settingsBoard = Label(&SettingsDetail(board, L::Raw(ThemeCatalog::Get(look.Skin()).Name)));
    // The language names are raw text, so each reads the same whichever language is in use.
    // Labels, node names and the index in both lambdas share one order: 0 Russian, 1 English.
    SettingsChoice(
        right, "Language settings", L::T("common.language"), {L::Raw("Русский"), L::Raw("English")},
        [] { return GameLocale::IsEnglish() ? 1 : 0; },
        [](int index) { GameLocale::SetLanguage(index == 1 ? UiLanguage::English : UiLanguage::Russian); },
        rightY, h, {"Language Russian", "Language English"});
    SettingsHeading(right, L::T("section.settings.account_group"), rightY);
    ListRow& account = SettingsRow(
        right, "Settings account", L::T("section.settings.link_account"),
        [this] {
            // The link is checked at the tap and not at the build, since the player may have
            // signed in or out while the screen was open. A missing client counts as not linked
            // and leads to the login.
            const VelmoApiClient* client = services.Api().Get();
            if (!client || !client->IsLinked()) {
                nav.ShowEmailLogin([this] { ReturnToSettings(); });
                return;
            }
            nav.ShowProfile();
            // Set after ShowProfile, so that back from the profile opened here returns to
            // settings.
            sectionPage.Back().SetMetaBack([this] { ReturnToSettings(); });
        },
        rightY, h);
    // Kept because the text of this row changes with the account: it is built as the offer to
    // link, and the refresh at the end of the build corrects it for a linked player.
    settingsAccount = Label(account.Label());
    SettingsRow(
        right, "Settings data", L::T("section.account.data"), [this] { OpenSettingsData(); }, rightY, h);
    SettingsNote(right, L::T("section.settings.cloud_scope"), rightY, 72);
    SettingsHeading(right, L::T("section.settings.help_group"), rightY);
    // Without a diagnostics service the switch reads off, and a tap falls back to off on the next
    // refresh.
    SettingsToggle(
        right, "Share diagnostics", L::T("settings.diagnostics"),
        [this] { return services.Diagnostics() && services.Diagnostics()->Enabled(); },
        [this](bool value) {
            if (services.Diagnostics()) services.Diagnostics()->SetConsent(value);
        },
        rightY, h, L::T("settings.diagnostics_detail"));
    SettingsRow(
        right, "Settings rules", L::T("section.settings.rules"), [this] { nav.ShowRulesReference(); }, rightY,
        h);
    SettingsRow(
        right, "Settings support", L::T("section.settings.support"), [this] { nav.ShowSupport(); }, rightY,
        h);
    SettingsRow(
        right, "Settings reset lessons", L::T("section.settings.reset_lessons"),
        [this] { nav.ConfirmResetLessons(); }, rightY, h);
    SettingsRow(
        right, "Settings information", L::T("section.settings.information"),
        [this] { nav.ShowInformation(); }, rightY, h);

    // 7. Heights, then every control from what is stored.
    columns.Finish(leftY, rightY);
    // Needed on the first showing too: the header status, the account text and the place of the
    // thumbnail are set only there.
    RefreshSettingsControls();
    // 8. The language choice is in the right column: show it from the top.
    if (language) columns.ShowRightColumnTop();
}

// ---------------------------------------------------------------------------------------------------
// Rows

Node& SettingsScreen::SettingsSlot(Node& parent, const std::string& name, float& y, float height) {
    // Hangs a full-width slot from the top edge of the column and moves y past it. Offsets are
    // negative because y counts downwards while the layout's axis points up: with y 28 and height
    // 44 the slot spans -72 to -28, and y becomes 72.
    Node& slot = UiElements::Rect(name, parent);
    slot.SetAnchors({0, 1}, {1, 1});
    slot.SetPivot({0.5f, 1});
    slot.SetOffsetMin({0, -(y + height)});
    slot.SetOffsetMax({0, -y});
    y += height;
    return slot;
}

void SettingsScreen::SettingsHeading(Node& parent, const UiText& text, float& y) {
    // A gap of 14 separates a group from the one above; the first heading, at y 0, gets none. A
    // heading at y 160 takes 174 to 202.
    if (y > 0) y += 14;
    Node& slot = SettingsSlot(parent, "Settings group", y, 28);
    auto& label = UiElements::Label(slot, "Heading", text, 14, UiRole::Muted, 600, false, true);
    UiElements::Stretch(label.GetNode());
}

// Adds a labelled switch whose state always comes from get. Set may be refused or have side
// effects, so the switch is never taken as the truth: each change calls set and then reads all
// controls again. An empty detail means no hint line.
void SettingsScreen::SettingsToggle(Node& parent, const std::string& name, const UiText& text,
                                    std::function<bool()> get, std::function<void(bool)> set, float& y,
                                    float target, const UiText& detail) {
    const bool explained = static_cast<bool>(detail);
    const float d = explained ? 36.0f : 0.0f;
    // A row with a hint is at least 92 high: the lowest 36 hold the hint and the rest the label
    // and the switch.
    Node& slot = SettingsSlot(parent, name + " row", y, explained ? std::max(target, 92.0f) : target);
    auto& label = UiElements::Label(slot, "Label", text, 18, UiRole::Ink, 500, false, true);
    label.SetWrap(true);
    UiElements::Stretch(label.GetNode());
    label.GetNode().SetOffsetMin({0, d});
    label.GetNode().SetOffsetMax({-78, 0});
    Switch& toggle = Switch::Create(slot, get ? get() : false, {});
    Node& node = toggle.Rect();
    node.SetName(name);
    node.SetAnchors({1, 0.5f}, {1, 0.5f});
    node.SetPivot({0.5f, 0.5f});
    node.SetSizeDelta({44, 23});
    // Half of d lifts the switch to the middle of the part above the hint: in a slot of 92 the
    // middle is 46, plus 18 gives 64, halfway between 36 and 92. Without a hint d is 0 and the
    // switch sits in the middle of the row.
    node.SetAnchoredPosition({-28, d / 2});
    if (explained) {
        auto& hint = UiElements::Label(slot, "Hint", detail, 13, UiRole::Muted, 400, false, true);
        hint.SetWrap(true);
        Node& h = hint.GetNode();
        h.SetAnchors({0, 0}, {1, 0});
        h.SetPivot({0.5f, 0});
        h.SetOffsetMin({0, 2});
        h.SetOffsetMax({0, d});
    }
    sectionPage.MetaDivider(slot);
    toggle.Changed.Subscribe([this, set](bool value) {
        if (set) set(value);
        RefreshSettingsControls();
    });
    platform::ui2d::Handle<Switch> handle(&toggle);
    // The action holds a handle and not the switch itself, and skips a control that is gone.
    // Refreshing must not raise Changed, as the handler above would write the value back and start
    // another refresh.
    settingsRefresh.push_back([handle, get] {
        if (Switch* s = handle.Get(); s && get) s->SetValue(get(), false);
    });
}

// Adds a label over the left 35% of the row and a segmented control from 36% to the right edge.
// Get and set speak in indexes into choices; names are optional node names for the buttons in the
// same order.
void SettingsScreen::SettingsChoice(Node& parent, const std::string& name, const UiText& text,
                                    const std::vector<UiText>& choices, std::function<int()> get,
                                    std::function<void(int)> set, float& y, float target,
                                    const std::vector<std::string>& names) {
    Node& slot = SettingsSlot(parent, name + " row", y, target);
    auto& label = UiElements::Label(slot, "Label", text, 18, UiRole::Ink, 400, false, true);
    Node& l = label.GetNode();
    l.SetAnchors({0, 0}, {0.35f, 1});
    l.SetOffsetMin({0, 0});
    l.SetOffsetMax({0, 0});
    Segmented& choice = Segmented::Create(slot, choices, get ? get() : 0, {});
    Node& node = choice.Rect();
    node.SetName(name);
    node.SetAnchors({0.36f, 0.5f}, {1, 0.5f});
    node.SetOffsetMin({0, -15});
    node.SetOffsetMax({0, 15});
    const auto& buttons = choice.Choices();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        TextAction* button = buttons[i].Get();
        if (!button) continue;
        if (TouchSurface* touch = button->Touch()) {
            // The control is only 30 high, from -15 to 15 around the middle of the row, so its
            // buttons ask for the minimum touch target. The padding is refreshed after the flag is
            // set so that it takes the flag into account.
            touch->MinimumTarget = true;
            touch->RefreshPadding();
        }
        // The list may be shorter than the choices or empty, as for the home position; buttons
        // beyond its end keep the names they have.
        if (i < names.size()) button->Rect().SetName(names[i]);
    }
    sectionPage.MetaDivider(slot);
    choice.Changed.Subscribe([this, set](int index) {
        if (set) set(index);
        RefreshSettingsControls();
    });
    platform::ui2d::Handle<Segmented> handle(&choice);
    settingsRefresh.push_back([handle, get] {
        if (Segmented* s = handle.Get(); s && get) s->SetSelected(get(), false);
    });
}

// Adds a row that runs an action when chosen; an empty action makes the tap do nothing. The row is
// returned so the caller can add a value to it or keep its label for later updates.
ListRow& SettingsScreen::SettingsRow(Node& parent, const std::string& name, const UiText& text,
                                     Callback action, float& y, float height) {
    Node& slot = SettingsSlot(parent, name + " row", y, height);
    ListRow& row = ListRow::Create(slot, text, [action] {
        if (action) action();
    });
    row.Rect().SetName(name);
    UiElements::Stretch(row.Rect());
    if (auto* label = row.Label()) {
        label->SetFontSize(18);
        label->SetWrap(true);
    }
    return row;
}

// Splits the row at 43%: the label keeps the left part, the value is aligned right and ends 32
// before the edge. It also overwrites settingsBoardThumbnail, so only one row on the screen can
// use it.
LocalizedTextLabel& SettingsScreen::SettingsDetail(ListRow& row, const UiText& text) {
    if (auto* label = row.Label()) label->GetNode().SetAnchorMax({0.43f, 1});
    Node& visual = row.Visual() ? *row.Visual() : row.Rect();
    auto& value = UiElements::Label(visual, "Value", text, 14, UiRole::Muted, 500, false, true);
    value.SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Middle);
    Node& v = value.GetNode();
    v.SetAnchors({0.43f, 0}, {1, 1});
    v.SetOffsetMin({0, 0});
    v.SetOffsetMax({-32, 0});

    Node& thumbnail = UiElements::Rect("Selected board thumbnail", visual);
    thumbnail.SetAnchors({1, 0.5f}, {1, 0.5f});
    thumbnail.SetPivot({0.5f, 0.5f});
    thumbnail.SetSizeDelta({26, 18});
    settingsBoardThumbnail = platform::ui2d::Handle<Node>(&thumbnail);
    // The board's own colours, read from the skin in use whenever the theme changes.
    auto theme = [this] { return ThemeCatalog::Get(look.Skin()); };
    Capsule& field = UiElements::Shape<Capsule>(thumbnail, "Field", UiRole::Paper);
    field.Radius = 3;
    field.Bind(UiGraphic::Tint([theme](const UiPalette&) { return theme().Field; }));
    UiElements::Stretch(field.GetNode());
    for (const auto& [name, x, y, rotation] :
         {std::tuple{"Upper point", 4.0f, 0.0f, 180.0f}, std::tuple{"Lower point", 14.0f, 9.0f, 0.0f}}) {
        // Two points of 8 by 9 on a field of 26 by 18: one at x 4 to 12 in the upper half, turned
        // by 180 degrees, the other at x 14 to 22 in the lower half.
        Triangle& point = UiElements::Shape<Triangle>(thumbnail, name, UiRole::Ink);
        point.Rotation = rotation;
        point.Bind(UiGraphic::Tint([theme](const UiPalette&) { return theme().PointA; }));
        UiElements::Box(point.GetNode(), x, y, 8, 9);
    }
    return value;
}

// The height is fixed by the caller and does not grow with the text, so a longer translation needs
// a larger value.
void SettingsScreen::SettingsNote(Node& parent, const UiText& text, float& y, float height) {
    Node& slot = SettingsSlot(parent, "Settings explanation", y, height);
    auto& label = UiElements::Label(slot, "Note", text, 14, UiRole::Muted, 400, false, true);
    label.SetWrap(true);
    UiElements::Stretch(label.GetNode());
}

// ---------------------------------------------------------------------------------------------------
// Refresh

void SettingsScreen::RefreshSettingsControls() {
    // 1. Only the settings screen on show.
    SectionShell* shell = settingsShell.Get();
    // The sync's Changed event calls this whichever screen is up, so both tests are needed: the
    // current screen must be settings and its shell must still exist.
    if (screenFrame.CurrentScreen() != ScreenId::AccountSettings || !shell) return;
    // 2. Every control from what is stored (a refresh may rebuild the list: run a copy).
    for (const Callback& refresh : std::vector<Callback>(settingsRefresh))
        if (refresh) refresh();
    // 3. The sync's status, or the device's own.
    if (LocalizedTextLabel* status = shell->Status()) {
        // Without a sync, or while it has no status to tell, the header says that the settings are
        // kept on the device.
        const AccountPreferenceSync* sync = settingsCloud.Get();
        L::Set(*status, sync && sync->Status() ? sync->Status() : L::T("section.sync.device"));
    }
    // 4. The account row.
    if (LocalizedTextLabel* account = settingsAccount.Get()) {
        const VelmoApiClient* client = services.Api().Get();
        L::Set(*account, L::T(client && client->IsLinked() ? "section.settings.linked"
                                                           : "section.settings.link_account"));
    }
    // 5-6. The board row: the theme's name, the thumbnail just left of it.
    if (LocalizedTextLabel* board = settingsBoard.Get()) {
        // The name is set before the thumbnail is placed, because the place depends on its width.
        // For a name 60 wide the centre lies at -(32 + 60 + 12 + 13) = -117: the value's right
        // margin, the name, a gap of 12 and half the thumbnail's 26.
        L::Set(*board, L::Raw(ThemeCatalog::Get(look.Skin()).Name));
        if (Node* thumbnail = settingsBoardThumbnail.Get())
            thumbnail->SetAnchoredPosition({-(32 + board->PreferredWidth() + 12 + 13), 0});
    }
}

// ---------------------------------------------------------------------------------------------------
// Account data

void SettingsScreen::OpenSettingsData() {
    // Opens the page in its loading state first; the routine then fills it or shows the failure.
    // The page token lets the routine notice that the player has left.
    const SectionPage::Page page = sectionPage.OpenSection(
        ScreenId::AccountData, L::T("section.account.data"), [this] { ReturnToSettings(); }, false,
        "profile.loading");
    services.StartRoutine(LoadSettingsData(page));
}

// Runs across two waits, for an account and then for its current data. After each wait the page is
// tested again before anything is shown, since the player may have moved on meanwhile.
platform::Routine SettingsScreen::LoadSettingsData(SectionPage::Page page) {
    // 1. Some account, a guest when none is signed in.
    bool finished = false, ok = false;
    UiText error;
    if (VelmoApiClient* client = services.Api().Get()) {
        auto call = client->EnsureGuest(
            [&finished, &ok, &error](bool success, ApiErrorText failure) {
                finished = true;
                ok = success;
                error = std::move(failure);
            },
            [page] { return page.Alive(); });
        co_await AwaitCall(std::move(call));
    } else {
        error = L::T("api.offline");
    }
    // 2. The page may be gone; a failure shows with its retry.
    if (!page.Alive()) co_return;
    // A call that ended without its callback leaves finished false and counts as a failure, as
    // does a missing client. The retry opens the section again with a new page.
    if (!finished || !ok) {
        sectionPage.MetaClear();
        sectionPage.MetaFailure(error, [this] { OpenSettingsData(); });
        co_return;
    }
    // 3. The account as the backend has it now, for the account that asked.
    VelmoApiClient* client = services.Api().Get();
    // Names the account signed in at the moment of the call, or gives an empty string when there
    // is no client, account or id.
    auto ownerOf = [this] {
        const VelmoApiClient* c = services.Api().Get();
        return c && c->Account() ? c->Account()->id.value_or("") : std::string();
    };
    // Fixed before the request and compared afterwards. If A asked and B has signed in by the time
    // the reply arrives, the names differ and A's data is not shown to B.
    const std::string owner = ownerOf();
    // Stays empty when the request fails; the error itself is dropped, because the account the
    // client already holds can be shown instead.
    std::optional<ApiAccount> reply;
    if (client) {
        auto call = client->Send<ApiAccount>(
            "GET", "/me", std::nullopt,
            [&reply](std::optional<ApiAccount> value, ApiErrorText) { reply = std::move(value); }, true,
            [page, owner, ownerOf] { return page.Alive() && ownerOf() == owner; });
        co_await AwaitCall(std::move(call));
    }
    // 4. The page, fresh when the reply came.
    if (!page.Alive() || ownerOf() != owner) co_return;
    // Looked up again after the wait instead of reusing the earlier pointer.
    client = services.Api().Get();
    if (reply) {
        // The second argument tells the page whether the data is fresh: true for the reply, false
        // for the account the client held before.
        nav.ShowAccountData(*reply, true, [this] { ReturnToSettings(); });
    } else if (client && client->Account()) {
        nav.ShowAccountData(*client->Account(), false, [this] { ReturnToSettings(); });
    }
}

}  // namespace velmo
