// The synced settings: what the device reports, what adopting the account's copy writes, and two
// devices signed in to one account meeting through the local backend's preferences route.
#include "screens/synced_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/preference_store.h"
#include "localisation/l.h"
#include "screens/stored_look.h"
#include "services/account_preference_sync.h"
#include "services/api_client_fixture.h"
#include "services/wire_json.h"

namespace velmo {
namespace {

using StoredLook = VelmoApp::StoredLook;

// An empty store gives the fallbacks: sound, music and haptics on, reduced motion off. The keys
// are spelled out as plain strings, so a renamed key makes this test fail.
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
    // A stored 2 reads as off, not as the default on, so an odd value is treated differently from
    // a missing one.
    EXPECT_FALSE(value.musicEnabled);
    EXPECT_TRUE(value.hapticsEnabled);
    EXPECT_TRUE(value.reducedMotion);

    value.hapticsEnabled = false;
    value.musicEnabled = true;
    SyncedSettings::StoreSwitches(store, value);
    // The three SetInt calls above did not count as saves, and writing all four switches adds just
    // one.
    EXPECT_EQ(store.SaveCount(), 1);
    // The fallback 9 is neither 0 nor 1, so a key that was never written cannot pass for a stored
    // switch.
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
    // Dice is the one slot still unset, so it comes from the celadon set while the other three
    // override it.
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
    // The result is the look from the preferences, not the saved one it is compared with.
    EXPECT_EQ(SyncedSettings::LookToSave(value, &other, false), same);
}

// One device: its preference store, its saved look and its own client and sync, wired the way the
// app object wires them.
struct Device {
    // Members are destroyed in reverse order, so the host and its sync go before the client, the
    // saved look and this store, which the sync's callbacks use.
    MemoryPreferenceStore store;
    CosmeticLook saved = CosmeticLook::Default();
    platform::MemorySecureStorage secure;
    std::unique_ptr<VelmoApiClient> client;
    std::unique_ptr<platform::ComponentHost> host;
    platform::WeakHandle<AccountPreferenceSync> sync;
    // Counts finished adoptions, so a test can tell an adopted copy from a sync that is merely
    // idle.
    int applied = 0;

    // Needs the client and host to be set already, and must run before Switch or Wear, which use
    // the handle. The callbacks capture this, so the device must not move afterwards.
    void Start() {
        sync = host->AddComponent<AccountPreferenceSync>(store);
        sync->Initialize(
            client.get(), [this] { return SyncedSettings::Read(saved, store); },
            [this](const MetaPreferences& value, bool, std::function<bool()> current,
                   std::function<void(UiText)> completed) {
                // Asked before anything is written: an outdated adoption leaves the switches, look
                // and counter alone and never reports completion.
                if (!current()) return;
                SyncedSettings::StoreSwitches(store, value);
                if (auto look = SyncedSettings::LookToSave(value, &saved, false)) {
                    // Both copies change together, because the reader above takes the look from
                    // this member and not from the store.
                    saved = *look;
                    StoredLook::Write(store, saved);
                }
                ++applied;
                completed(L::T("settings.applied"));
            });
    }
    // The value is stored before the sync is told, since the sync reads the switches back from the
    // store.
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

// The two devices share the server, clock and account but have separate stores and clients, so a
// setting can pass between them only through the account.
class SettingsSyncTest : public testing::ComponentApiFixture {
protected:
    void SetUp() override {
        ComponentApiFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // here.
        if (IsSkipped()) return;
        for (Device* device : {&first, &second}) {
            device->client = std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
                .appConfig = AppConfig(), .clock = &clock, .secureStorage = &device->secure});
            device->host = std::make_unique<platform::ComponentHost>(clock);
        }
    }
    void TearDown() override {
        // The syncs hold raw client pointers, so the hosts go first, while the clients still
        // exist.
        first.host.reset();
        second.host.reset();
        ComponentApiFixture::TearDown();
    }
    void Frame() override {
        for (Device* device : {&first, &second}) {
            device->host->Step();
            device->client->Update();
        }
        // The clock moves after both devices have stepped, so they see the same time within a
        // frame. The short real sleep leaves the server time to answer.
        clock.Advance(frameStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The first call creates the account and later calls reuse it, so each device gets its own
    // session for one account.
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
    // Lets the first sync settle, so the pending state checked below comes from the edits.
    ASSERT_TRUE(FramesUntil([&] { return !first.sync->IsPending(); }));

    first.Switch(SyncedSettings::SoundKey, false);
    first.Switch(SyncedSettings::ReduceMotionKey, true);
    const CosmeticLook worn("obsidian", "checkers-celadon", "dice-prism", "avatar-moon", "badge-7");
    first.Wear(worn);
    EXPECT_TRUE(first.sync->IsPending());
    // Three edits need only one PUT here, as they may be uploaded together; the pending check
    // makes sure none is left waiting.
    ASSERT_TRUE(FramesUntil([&] { return Puts() >= 1 && !first.sync->IsPending(); }));

    // A second device signs in to the same account and adopts what the first one uploaded.
    second.store.SetInt(SyncedSettings::MusicKey, 1);
    SignIn(second);
    second.Start();
    ASSERT_TRUE(FramesUntil([&] { return second.applied > 0 && !second.sync->IsPending(); }));
    EXPECT_EQ(second.store.GetInt(SyncedSettings::SoundKey, 9), 0);
    EXPECT_EQ(second.store.GetInt(SyncedSettings::MusicKey, 9), 1);
    // Haptics was never set on this device, so 1 instead of the fallback 9 shows that adopting
    // writes unchanged switches too.
    EXPECT_EQ(second.store.GetInt(SyncedSettings::HapticsKey, 9), 1);
    EXPECT_EQ(second.store.GetInt(SyncedSettings::ReduceMotionKey, 9), 1);
    EXPECT_EQ(second.saved, worn);
    EXPECT_EQ(second.store.GetString(VelmoApp::LookKey), first.store.GetString(VelmoApp::LookKey));
    EXPECT_EQ(second.store.GetInt(VelmoApp::BoardSkinKey), static_cast<int>(BoardSkin::Obsidian));
    EXPECT_EQ(std::string(second.sync->Status().Key()), "settings.applied");

    // And back: the second device's edit is uploaded for the account.
    second.Switch(SyncedSettings::HapticsKey, false);
    // Puts already includes the first device's uploads, so the wait needs a count above this one.
    const std::size_t before = Puts();
    ASSERT_TRUE(FramesUntil([&] { return Puts() > before && !second.sync->IsPending(); }));
    MetaPreferences uploaded;
    bool found = false;
    for (const auto& request : server.Requests()) {
        if (request.method != "PUT" || request.path != "/api/v1/me/preferences") continue;
        auto parsed = ParseRecord<MetaPreferences>(request.body);
        if (parsed) {
            // Later bodies overwrite earlier ones, leaving the last PUT that parses.
            uploaded = *parsed;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_FALSE(uploaded.hapticsEnabled);
    // Sound, motion and the look came from the first device: the upload carries the full set, not
    // just the edited switch.
    EXPECT_FALSE(uploaded.soundEnabled);
    EXPECT_TRUE(uploaded.reducedMotion);
    EXPECT_EQ(uploaded.boardSkin, "obsidian");
    EXPECT_EQ(uploaded.badgeId, "badge-7");
}

}  // namespace
}  // namespace velmo
