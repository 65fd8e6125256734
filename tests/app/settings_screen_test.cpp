// The settings screen on the app object: the ways back it keeps through the profile and the account
// data page, and the game menu's sound switch synced like the screen's own.
#include "screens/settings/settings_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/velmo_screens.h"
#include "backend/preference_routes.h"
#include "backend/test_backend.h"
#include "common/preference_store.h"
#include "game/social_preferences.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/synced_settings.h"
#include "services/account_preference_sync.h"
#include "services/api_client_fixture.h"
#include "services/wire_json.h"
#include "sessions/local_match_controller.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/stored_look.h"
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

// The app's settings screen and its device against the local backend's preferences route.
class SettingsScreenTest : public testing::AppFixture, protected testing::SettingsControls {
protected:
    SettingsScreen& Settings() const override { return VelmoScreens::Of(*app).Settings(); }
    // The server starts before the configuration is built, since the configuration carries its
    // origin, and the app is created last from that configuration. Without plain http support the
    // test is skipped before anything starts.
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})";
        AppFixture::SetUp();
        // A skip raised inside the base SetUp returns from that function alone, so it has to be
        // checked here before the app is created.
        if (IsSkipped()) return;
        // The language is static state shared by the whole process, so TearDown puts English back
        // for the tests that follow.
        GameLocale::SetLanguage(UiLanguage::Russian);
        Create();
        Steps(3);
    }
    // gtest runs this after a skipped SetUp too. The app fixture is torn down while the server is
    // still up, and the server stops last.
    void TearDown() override {
        AppFixture::TearDown();
        GameLocale::SetLanguage(UiLanguage::English);
        server.Stop();
    }
    // The pause gives the loopback server real time to answer between two frames; frames alone
    // could run out before a reply arrives.
    void Step() override {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SessionReply Session() { return testing::LinkedAccountSession(server, account); }
    // Searches below the current screen's root and yields null when there is no screen or no shown
    // match. Pointers are looked up again after a screen change instead of being reused.
    platform::ui2d::Node* Named(const std::string& name) override {
        auto* screen = app->Frame().CurrentScreenRoot().Get();
        return screen ? testing::FindShown(&screen->GetNode(), name) : nullptr;
    }
    // Counts from the start of the log, so a caller waiting for a new upload compares with a count
    // taken earlier.
    std::size_t Puts() const { return server.CountRequests("PUT", "/api/v1/me/preferences"); }

    // Declared ahead of the routes, which are constructed from it and destroyed before it.
    backend::TestBackend server;
    backend::PreferenceRoutes routes{server};
    std::string account;
};

// The path is profile, settings, account data, then back twice. If returning from the data page
// replaced the stored way back, the second step would not end on the profile.
TEST_F(SettingsScreenTest, SettingsKeepTheirFirstWayBackAndTheLanguageEntryShowsTheRightColumnFromTheTop) {
    app->Nav().ShowProfile();
    Steps(5);
    Settings().ShowSettings();
    Steps(15);
    // The account data page comes back to settings without replacing settings' own way back.
    ASSERT_NE(Named("Settings data"), nullptr);
    Named("Settings data")->GetComponent<UiControl>()->Activate();
    Steps(3);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::AccountData);
    ASSERT_TRUE(app->Section().Back().TryMetaBack());
    Steps(15);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::AccountSettings);
    ASSERT_TRUE(app->Section().Back().TryMetaBack());
    Steps(3);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Profile);

    Settings().ShowSettings();
    Steps(15);
    auto* right = Named("Settings right");
    ASSERT_NE(right, nullptr);
    auto* scroll = right->GetComponent<platform::ui2d::ScrollView>();
    ASSERT_GT(scroll->MaxPosition(), 0);
    // Moved to the bottom first, so that a position at the top afterwards can only come from the
    // language entry.
    scroll->SetPosition(scroll->MaxPosition());
    Settings().ShowLanguageSettings();
    Steps(2);
    right = Named("Settings right");
    ASSERT_NE(right, nullptr);
    EXPECT_FLOAT_EQ(right->GetComponent<platform::ui2d::ScrollView>()->NormalizedPosition(), 1);
    EXPECT_NE(Named("Language English"), nullptr);
    EXPECT_NE(Named("Language Russian"), nullptr);
}

TEST_F(SettingsScreenTest, TheGameMenusSoundSwitchIsSyncedLikeTheSettingsOne) {
    app->Services().Api()->Adopt(Session(), false);
    ASSERT_TRUE(StepsUntil([&] { return !Settings().settingsCloud->IsPending(); }));
    app->Match().Training()->Configure(BotDifficulty::Beginner, false);
    app->Match().Training()->StartNew();
    app->Match().BindTraining();
    app->Nav().ShowGame();
    app->Nav().ShowGameMenu();
    Steps(20);
    std::function<platform::ui2d::Node*(platform::ui2d::Node&)> find = [&](platform::ui2d::Node& node) {
        if (node.Name() == "Match sound" && node.ActiveInHierarchy()) return &node;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (auto* found = find(node.Child(i))) return found;
        // The cast keeps the lambda's return type the same in every branch; a bare nullptr would
        // make deduction fail.
        return static_cast<platform::ui2d::Node*>(nullptr);
    };
    ASSERT_NE(app->Panel().Open(), nullptr);
    // The game menu is an open panel, so the search starts at the panel and not at the current
    // screen's root as Named does.
    platform::ui2d::Node* node = find(*app->Panel().Open());
    ASSERT_NE(node, nullptr);
    Switch* toggle = node->GetComponent<Switch>();
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->Value());
    const std::size_t before = Puts();
    toggle->Activate();
    // The default of 9 tells a missing key from a stored 0, so the wait ends on a written "off"
    // value.
    ASSERT_TRUE(StepsUntil([&] { return preferences.GetInt(SyncedSettings::SoundKey, 9) == 0; }));
    // The change is the account's to keep: pending at once, then uploaded with sound off.
    EXPECT_TRUE(Settings().settingsCloud->IsPending());
    // The count shows that a new request reached the server, and the pending flag shows that the
    // app has finished with it.
    ASSERT_TRUE(StepsUntil([&] { return Puts() > before && !Settings().settingsCloud->IsPending(); }));
    std::optional<MetaPreferences> uploaded;
    // Keeps the last upload in the log, because an earlier one may still carry sound on.
    for (const auto& request : server.Requests())
        if (request.method == "PUT" && request.path == "/api/v1/me/preferences")
            uploaded = ParseRecord<MetaPreferences>(request.body);
    ASSERT_TRUE(uploaded);
    EXPECT_FALSE(uploaded->soundEnabled);
    app->Match().Clear();
    app->Nav().ShowHomeScreen();
}

}  // namespace
}  // namespace velmo
