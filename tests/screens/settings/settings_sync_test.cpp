// The synced settings: what the device reports, what adopting the account's copy writes, and two
// devices signed in to one account meeting through the local backend's preferences route; and the
// settings screen on the small section context, beside a second device of its account.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/preference_routes.h"
#include "backend/test_backend.h"
#include "common/preference_store.h"
#include "game/social_preferences.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/section_context.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/synced_settings.h"
#include "services/account_preference_sync.h"
#include "services/api_client_fixture.h"
#include "services/wire_json.h"
#include "sessions/local_match_controller.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/stored_look.h"
#include "support/interface_fonts.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/segmented.h"
#include "ui/switch.h"
#include "ui/text_action.h"
#include "ui/theme_catalog.h"
#include "ui/ui_motion.h"
#include "ui/ui_screen_root.h"

namespace velmo {
namespace {

TEST(SyncedSettings, ReadsTheLookAndTheFourSwitchesWithTheirDefaults) {
    MemoryPreferenceStore store;
    const CosmeticLook look("obsidian", "checkers-prism", "dice-celadon", "avatar-moon");
    MetaPreferences value = SyncedSettings::Read(look, store);
    EXPECT_EQ(value.boardSkin, "obsidian");
    EXPECT_EQ(value.checkerSkin, "checkers-prism");
    EXPECT_EQ(value.diceSkin, "dice-celadon");
    EXPECT_EQ(value.avatarId, "avatar-moon");
    EXPECT_EQ(value.badgeId, "");
    EXPECT_TRUE(value.soundEnabled && value.musicEnabled && value.hapticsEnabled);
    EXPECT_FALSE(value.reducedMotion);

    // Only 1 counts as on.
    store.SetInt("sound-enabled", 0);
    store.SetInt("music-enabled", 2);
    store.SetInt("reduce-motion", 1);
    value = SyncedSettings::Read(look, store);
    EXPECT_FALSE(value.soundEnabled);
    EXPECT_FALSE(value.musicEnabled);
    EXPECT_TRUE(value.hapticsEnabled);
    EXPECT_TRUE(value.reducedMotion);

    value.hapticsEnabled = false;
    value.musicEnabled = true;
    SyncedSettings::StoreSwitches(store, value);
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_EQ(store.GetInt("sound-enabled", 9), 0);
    EXPECT_EQ(store.GetInt("music-enabled", 9), 1);
    EXPECT_EQ(store.GetInt("haptics-enabled", 9), 0);
    EXPECT_EQ(store.GetInt("reduce-motion", 9), 1);
}

TEST(SyncedSettings, ThePreferencesLookFillsUnnamedSlotsFromTheBoardsCollection) {
    MetaPreferences value;
    value.boardSkin = "celadon";
    const CosmeticLook celadon = CosmeticLook::FromLegacy(BoardSkin::Celadon);
    EXPECT_EQ(SyncedSettings::Look(value), celadon);
    value.checkerSkin = "checkers-prism";
    value.avatarId = "avatar-moon";
    value.badgeId = "badge-1";
    EXPECT_EQ(SyncedSettings::Look(value),
              CosmeticLook("celadon", "checkers-prism", celadon.Dice(), "avatar-moon", "badge-1"));
    // Named but empty: the look's own defaults; an empty badge is no badge.
    value.diceSkin = "";
    value.badgeId = "";
    EXPECT_EQ(SyncedSettings::Look(value).Dice(), CosmeticLook::DefaultDice);
    EXPECT_FALSE(SyncedSettings::Look(value).HasBadge());

    // The saved look is rewritten only when it differs or a preview is showing.
    const CosmeticLook same = SyncedSettings::Look(value);
    EXPECT_FALSE(SyncedSettings::LookToSave(value, &same, false));
    EXPECT_EQ(SyncedSettings::LookToSave(value, &same, true), same);
    EXPECT_EQ(SyncedSettings::LookToSave(value, nullptr, false), same);
    const CosmeticLook other = CosmeticLook::Default();
    EXPECT_EQ(SyncedSettings::LookToSave(value, &other, false), same);
}

// One device: its preference store, its saved look and its own client and sync, wired the way the
// app object wires them.
struct Device {
    MemoryPreferenceStore store;
    CosmeticLook saved = CosmeticLook::Default();
    platform::MemorySecureStorage secure;
    std::unique_ptr<VelmoApiClient> client;
    std::unique_ptr<platform::ComponentHost> host;
    platform::WeakHandle<AccountPreferenceSync> sync;
    int applied = 0;

    void Start() {
        sync = host->AddComponent<AccountPreferenceSync>(store);
        sync->Initialize(
            client.get(), [this] { return SyncedSettings::Read(saved, store); },
            [this](const MetaPreferences& value, bool, std::function<bool()> current,
                   std::function<void(UiText)> completed) {
                if (!current()) return;
                SyncedSettings::StoreSwitches(store, value);
                if (auto look = SyncedSettings::LookToSave(value, &saved, false)) {
                    saved = *look;
                    StoredLook::Write(store, saved);
                }
                ++applied;
                completed(L::T("settings.applied"));
            });
    }
    void Switch(const char* key, bool on) {
        store.SetInt(key, on ? 1 : 0);
        store.Save();
        sync->NotifyLocalChange();
    }
    void Wear(const CosmeticLook& look) {
        saved = look;
        StoredLook::Write(store, look);
        sync->NotifyLocalChange();
    }
};

class SettingsSyncTest : public testing::ComponentApiFixture {
protected:
    void SetUp() override {
        ComponentApiFixture::SetUp();
        if (IsSkipped()) return;
        for (Device* device : {&first, &second}) {
            device->client = std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
                .appConfig = AppConfig(), .clock = &clock, .secureStorage = &device->secure});
            device->host = std::make_unique<platform::ComponentHost>(clock);
        }
    }
    void TearDown() override {
        first.host.reset();
        second.host.reset();
        ComponentApiFixture::TearDown();
    }
    void Frame() override {
        for (Device* device : {&first, &second}) {
            device->host->Step();
            device->client->Update();
        }
        clock.Advance(frameStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void SignIn(Device& device) {
        SessionReply session;
        server.Exclusive([&] {
            if (account.empty()) account = server.Auth().CreateLinkedAccount("player@example.com");
            session = server.Auth().IssueSession(account);
        });
        device.client->Adopt(session, false);
    }
    std::size_t Puts() const { return server.CountRequests("PUT", "/api/v1/me/preferences"); }

    std::string account;
    Device first, second;
};

TEST_F(SettingsSyncTest, SettingsChangedOnOneDeviceReachTheOtherThroughTheAccount) {
    SignIn(first);
    first.Start();
    ASSERT_TRUE(FramesUntil([&] { return !first.sync->IsPending(); }));

    first.Switch(SyncedSettings::SoundKey, false);
    first.Switch(SyncedSettings::ReduceMotionKey, true);
    const CosmeticLook worn("obsidian", "checkers-celadon", "dice-prism", "avatar-moon", "badge-7");
    first.Wear(worn);
    EXPECT_TRUE(first.sync->IsPending());
    ASSERT_TRUE(FramesUntil([&] { return Puts() >= 1 && !first.sync->IsPending(); }));

    // A second device signs in to the same account and adopts what the first one uploaded.
    second.store.SetInt(SyncedSettings::MusicKey, 1);
    SignIn(second);
    second.Start();
    ASSERT_TRUE(FramesUntil([&] { return second.applied > 0 && !second.sync->IsPending(); }));
    EXPECT_EQ(second.store.GetInt(SyncedSettings::SoundKey, 9), 0);
    EXPECT_EQ(second.store.GetInt(SyncedSettings::MusicKey, 9), 1);
    EXPECT_EQ(second.store.GetInt(SyncedSettings::HapticsKey, 9), 1);
    EXPECT_EQ(second.store.GetInt(SyncedSettings::ReduceMotionKey, 9), 1);
    EXPECT_EQ(second.saved, worn);
    EXPECT_EQ(second.store.GetString(StoredLook::LookKey), first.store.GetString(StoredLook::LookKey));
    EXPECT_EQ(second.store.GetInt(StoredLook::BoardSkinKey), static_cast<int>(BoardSkin::Obsidian));
    EXPECT_EQ(std::string(second.sync->Status().Key()), "settings.applied");

    // And back: the second device's edit is uploaded for the account.
    second.Switch(SyncedSettings::HapticsKey, false);
    const std::size_t before = Puts();
    ASSERT_TRUE(FramesUntil([&] { return Puts() > before && !second.sync->IsPending(); }));
    MetaPreferences uploaded;
    bool found = false;
    for (const auto& request : server.Requests()) {
        if (request.method != "PUT" || request.path != "/api/v1/me/preferences") continue;
        auto parsed = ParseRecord<MetaPreferences>(request.body);
        if (parsed) {
            uploaded = *parsed;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_FALSE(uploaded.hapticsEnabled);
    EXPECT_FALSE(uploaded.soundEnabled);
    EXPECT_TRUE(uploaded.reducedMotion);
    EXPECT_EQ(uploaded.boardSkin, "obsidian");
    EXPECT_EQ(uploaded.badgeId, "badge-7");
}

// The settings screen on the small section context (the collection it opens built beside it, the
// look keeper's look and the sync set up as the app does at its start), its device and (for the
// sync) a second device of the same account against the local backend's preferences route.
class SettingsScreenTest : public ::testing::Test, protected testing::SettingsControls {
protected:
    SettingsScreen& Settings() const override { return *settings; }
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})";
        if (auto missing = testing::MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::SetLanguage(UiLanguage::Russian);
        // The app's own window size.
        context = std::make_unique<testing::SectionContext>(appConfig, 1280, 720);
        testing::BuildSettingsPages(*context, collection, settings);
        Steps(3);
    }
    void TearDown() override {
        other.host.reset();
        settings.reset();
        collection.reset();
        context.reset();
        GameLocale::SetLanguage(UiLanguage::English);
        server.Stop();
    }
    void Step() override {
        context->Frame();
        if (other.host) {
            other.host->Step();
            other.client->Update();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SessionReply Session() { return testing::LinkedAccountSession(server, account); }
    void StartOther() {
        other.client = std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
            .appConfig = appConfig, .clock = &context->clock, .secureStorage = &other.secure});
        other.host = std::make_unique<platform::ComponentHost>(context->clock);
        other.client->Adopt(Session(), false);
        other.Start();
    }
    platform::ui2d::Node* Named(const std::string& name) override {
        auto* screen = context->frame->CurrentScreenRoot().Get();
        return screen ? testing::FindShown(&screen->GetNode(), name) : nullptr;
    }
    std::size_t Puts() const { return server.CountRequests("PUT", "/api/v1/me/preferences"); }

    backend::TestBackend server;
    backend::PreferenceRoutes routes{server};
    std::string appConfig;
    std::string account;
    Device other;
    std::unique_ptr<testing::SectionContext> context;
    std::unique_ptr<CollectionScreen> collection;
    std::unique_ptr<SettingsScreen> settings;
};

TEST_F(SettingsScreenTest, EverySwitchIsStoredAndEveryControlReReadsWhatIsStored) {
    Settings().ShowSettings();
    Steps(15);
    ASSERT_EQ(context->frame->CurrentScreen(), ScreenId::AccountSettings);
    EXPECT_EQ(context->section->Back().MetaNavigationScreen(), ScreenId::AccountSettings);
    // The four synced switches with their defaults, each written on every change.
    const std::pair<const char*, bool> synced[] = {{"sound-enabled", true},
                                                   {"music-enabled", true},
                                                   {"haptics-enabled", true},
                                                   {"reduce-motion", false}};
    for (const auto& [key, initial] : synced) {
        ASSERT_NE(Toggle(key), nullptr) << key;
        EXPECT_EQ(Toggle(key)->Value(), initial) << key;
        const int saves = context->preferences.SaveCount();
        Flip(key);
        EXPECT_EQ(context->preferences.GetInt(key, 9), initial ? 0 : 1) << key;
        EXPECT_GT(context->preferences.SaveCount(), saves);
        Flip(key);
        EXPECT_EQ(context->preferences.GetInt(key, 9), initial ? 1 : 0) << key;
        EXPECT_EQ(Toggle(key)->Value(), initial);
    }
    // The device's own switches.
    Flip("Move hints setting");
    EXPECT_FALSE(GamePreferences::MoveHints());
    Flip("Pip count setting");
    EXPECT_FALSE(GamePreferences::ShowPips());
    Flip("Panel left setting");
    EXPECT_TRUE(GamePreferences::PanelLeft());
    // The reactions switch goes through its owner, so the HUD and the reactions service hear it.
    int reactionChanges = 0;
    const ScopedSubscription heard(SocialPreferences::Changed(), [&] { ++reactionChanges; });
    Flip("Match reactions setting");
    EXPECT_EQ(context->preferences.GetInt("social.reactions-enabled", 9), 0);
    EXPECT_FALSE(SocialPreferences::ReactionsEnabled());
    EXPECT_EQ(reactionChanges, 1);
    Choose("Home position setting", 1);
    EXPECT_TRUE(GamePreferences::HomeBottom());
    // A toggle with an explanation is at least 92 high, its switch 18 above the middle.
    auto* explained = Named("Match reactions setting row");
    ASSERT_NE(explained, nullptr);
    EXPECT_GE(explained->LocalRect().Height, 92);
    EXPECT_FLOAT_EQ(Named("Match reactions setting")->AnchoredPosition().y, 18);
    // The first heading of a column sits at the top, a later one 14 below the row above it.
    auto* left = Named("Settings left content");
    ASSERT_NE(left, nullptr);
    EXPECT_FLOAT_EQ(left->Child(0).OffsetMax().y, 0);

    // A value changed behind the screen shows on the next refresh.
    context->preferences.SetInt("music-enabled", 0);
    GamePreferences::SetMoveHints(true);
    Settings().RefreshSettingsControls();
    EXPECT_FALSE(Toggle("music-enabled")->Value());
    EXPECT_TRUE(Toggle("Move hints setting")->Value());
    EXPECT_EQ(TextOf("Value"), ThemeCatalog::Get(context->looks->Skin()).Name);

    // The language: the screen is relabelled, the controls keep their state.
    const std::string russian = TextOf("Settings group");
    EXPECT_EQ(Named("Language settings")->GetComponent<Segmented>()->SelectedIndex(), 0);
    Choose("Language settings", 1);
    Steps(5);
    EXPECT_EQ(GameLocale::Language(), UiLanguage::English);
    EXPECT_NE(TextOf("Settings group"), russian);
    EXPECT_EQ(TextOf("Settings group"), L::T("section.settings.audio_group").Resolve());
    EXPECT_EQ(Named("Language settings")->GetComponent<Segmented>()->SelectedIndex(), 1);
    EXPECT_FALSE(Toggle("music-enabled")->Value());
    EXPECT_TRUE(GamePreferences::HomeBottom());
    EXPECT_EQ(Named("Home position setting")->GetComponent<Segmented>()->SelectedIndex(), 1);
}

TEST_F(SettingsScreenTest, SwitchesChangedOnTheScreenReachASecondDeviceOfTheAccountAndBack) {
    Settings().ShowSettings();
    Steps(15);
    // Signed out the switches stay on the device.
    EXPECT_EQ(StatusText(), L::T("section.sync.device").Resolve());
    EXPECT_EQ(TextOf("Settings account"), L::T("section.settings.link_account").Resolve());

    // Another device of the account turns sound off and wears a look first.
    StartOther();
    ASSERT_TRUE(StepsUntil([&] { return !other.sync->IsPending(); }));
    other.Switch(SyncedSettings::SoundKey, false);
    const CosmeticLook worn("obsidian", "checkers-celadon", "dice-prism", "avatar-moon", "badge-7");
    other.Wear(worn);
    ASSERT_TRUE(StepsUntil([&] { return Puts() >= 1 && !other.sync->IsPending(); }));

    // The app signs in to the account: it adopts them and the open screen shows them.
    context->Client()->Adopt(Session(), false);
    ASSERT_TRUE(StepsUntil([&] { return context->preferences.GetInt(SyncedSettings::SoundKey, 9) == 0; }));
    Steps(5);
    EXPECT_FALSE(Toggle("sound-enabled")->Value());
    EXPECT_EQ(StatusText(), L::T("settings.applied").Resolve());
    EXPECT_EQ(TextOf("Settings account"), L::T("section.settings.linked").Resolve());
    ASSERT_TRUE(context->looks->SavedLook());
    EXPECT_EQ(*context->looks->SavedLook(), worn);

    // A switch turned on the screen is pending at once, then uploaded for the account.
    const std::size_t before = Puts();
    Toggle("music-enabled")->Activate();
    ASSERT_TRUE(StepsUntil([&] { return context->preferences.GetInt(SyncedSettings::MusicKey, 9) == 0; }));
    EXPECT_TRUE(Settings().settingsCloud->IsPending());
    EXPECT_EQ(StatusText(), Settings().settingsCloud->Status().Resolve());
    ASSERT_TRUE(StepsUntil([&] { return Puts() > before && !Settings().settingsCloud->IsPending(); }));

    // The other device picks it up when it next reads the account's copy.
    other.host.reset();
    other.applied = 0;
    other.store.SetInt(SyncedSettings::MusicKey, 1);
    StartOther();
    ASSERT_TRUE(StepsUntil([&] { return other.applied > 0 && !other.sync->IsPending(); }));
    EXPECT_EQ(other.store.GetInt(SyncedSettings::MusicKey, 9), 0);
    EXPECT_EQ(other.store.GetInt(SyncedSettings::SoundKey, 9), 0);
    EXPECT_EQ(other.saved, worn);
}

TEST_F(SettingsScreenTest, ReduceMotionReadsTheSameOnTheScreenInTheMotionsAndInTheSync) {
    // Written as 1 or 0, but any stored value other than 0 asks for reduced motion everywhere.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
    for (const auto& [stored, on] : cases) {
        SCOPED_TRACE(stored);
        context->preferences.SetInt(SyncedSettings::ReduceMotionKey, stored);
        Settings().ShowSettings();
        Steps(15);
        ASSERT_NE(Toggle(SyncedSettings::ReduceMotionKey), nullptr);
        EXPECT_EQ(Toggle(SyncedSettings::ReduceMotionKey)->Value(), on);
        EXPECT_EQ(UiMotion::ReduceMotion(), on);
        EXPECT_EQ(SyncedSettings::Read(CosmeticLook::Default(), context->preferences).reducedMotion, on);
    }
}

}  // namespace
}  // namespace velmo
