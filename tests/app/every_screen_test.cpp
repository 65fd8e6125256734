// A person reaches every screen from Home by tapping, against the whole local backend: the sections
// of the settings, the profile and its tabs, the lessons and the rules, the collection, an
// invitation and a ranked match. Each step taps a control by the name the player sees it under
// and checks the screen that opens, so a feature left as an empty stand-in shows up here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/velmo_screens.h"
#include "board/board_view.h"
#include "platform/ui2d/draw_list.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "screens/social/friend_invites.h"
#include "sessions/online_match_controller.h"
#include "shell/local_backend_app_fixture.h"
#include "shell/look_keeper.h"
#include "shell/stored_look.h"
#include "ui/input_bar.h"
#include "ui/segmented.h"
#include "ui/text_action.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

class EveryScreenTest : public LocalBackendAppFixture {
protected:
    void SetUp() override {
        LocalBackendAppFixture::SetUp();
        if (IsSkipped()) return;
        Home();
    }
    void Settle() {
        for (int i = 0; i < 30; ++i) Frame();
    }
    void Home() {
        app->Nav().ShowHomeScreen();
        Settle();
        ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
        EXPECT_FALSE(platform::ui2d::CoversScreenOpaquely(canvas.BuildDrawList())) << "Home hides its board";
    }
    // The first control of that name on the canvas (screens, panels and sheets), depth first.
    static Node* Search(Node& node, const std::string& name) {
        if (node.Name() == name && node.ActiveInHierarchy() && node.GetComponent<UiControl>()) return &node;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (Node* found = Search(node.Child(i), name)) return found;
        return nullptr;
    }
    // Taps the named control once it is there and usable (a loading section shows it when its
    // data has come), then lets the screen settle.
    void Tap(const std::string& name) {
        UiControl* control = nullptr;
        ASSERT_TRUE(FramesUntil([&] {
            Node* node = Search(canvas.Root(), name);
            control = node ? node->GetComponent<UiControl>() : nullptr;
            return control && control->IsInteractable();
        })) << "no usable \""
            << name << "\" on " << app->Frame().CurrentScreen();
        control->Activate();
        Settle();
    }
    // Types into the named field of the open form.
    void Type(const std::string& field, const std::string& text) {
        Node* node = nullptr;
        ASSERT_TRUE(FramesUntil([&] {
            node = FindActive(canvas.Root(), field);
            return node != nullptr;
        })) << "no field \""
            << field << "\" on " << app->Frame().CurrentScreen();
        auto* input = node->GetComponent<platform::ui2d::InputField>();
        ASSERT_NE(input, nullptr) << field;
        input->SetText(text);
        Frame();
    }
    static Node* FindActive(Node& node, const std::string& name) {
        if (node.Name() == name && node.ActiveInHierarchy() && !node.IsDestroyPending()) return &node;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (Node* found = FindActive(node.Child(i), name)) return found;
        return nullptr;
    }
    // The device as a guest without an e-mail, as a new player on the friend panel is.
    void BecomeGuest() {
        SessionReply session;
        backend.Server().Exclusive([&] { session = backend.Server().Auth().CreateGuest(); });
        app->Services().Api()->Adopt(session, false);
        ASSERT_FALSE(app->Services().Api()->IsLinked());
    }
    // Signs in by e-mail on the open address form, with the code the backend mailed.
    void SignInByEmail(const std::string& email) {
        Type("Email", email);
        Tap("Send code");
        std::optional<std::string> code;
        ASSERT_TRUE(FramesUntil([&] {
            backend.Server().Exclusive([&] { code = backend.Server().Auth().MailedCode(email); });
            return code.has_value() && FindActive(canvas.Root(), "Code") != nullptr;
        })) << "no code form";
        Type("Code", *code);
        Tap("Verify");
        ASSERT_TRUE(FramesUntil([&] { return app->Services().Api()->IsLinked(); })) << "not signed in";
        Settle();
    }
    void ExpectScreen(ScreenId screen) {
        EXPECT_TRUE(FramesUntil([&] { return app->Frame().CurrentScreen() == screen; }, 5))
            << "expected " << screen << ", on " << app->Frame().CurrentScreen();
    }
};

TEST_F(EveryScreenTest, TheSectionsOfSettingsAndProfileOpenFromHome) {
    struct Road {
        std::vector<std::string> taps;
        ScreenId screen;
    };
    const Road roads[] = {
        {{"Settings"}, ScreenId::AccountSettings},
        {{"Settings", "Settings collection"}, ScreenId::Collection},
        {{"Settings", "Settings data"}, ScreenId::AccountData},
        {{"Settings", "Settings rules"}, ScreenId::Rules},
        {{"Settings", "Settings support"}, ScreenId::Support},
        {{"Settings", "Settings information"}, ScreenId::Information},
        {{"Profile"}, ScreenId::Profile},
        {{"Profile", "Meta tab Ladder"}, ScreenId::Ladder},
        {{"Profile", "Meta tab History"}, ScreenId::History},
        {{"Profile", "Meta tab Friends"}, ScreenId::Friends},
        {{"Profile", "Meta tab Friends", "Blocked players"}, ScreenId::BlockedPlayers},
        {{"Profile", "Meta tab SeasonAwards"}, ScreenId::SeasonAwards},
        {{"Training library"}, ScreenId::Lessons},
        {{"Collection"}, ScreenId::Collection},
    };
    for (const auto& road : roads) {
        std::string trail;
        for (const auto& tap : road.taps) trail += " > " + tap;
        SCOPED_TRACE("Home" + trail);
        Home();
        for (const auto& tap : road.taps) Tap(tap);
        ExpectScreen(road.screen);
        // Each section is an opaque page over the whole screen: the board under it is not drawn. A
        // section that loads builds its page again when the reply comes, and fades over the old one.
        EXPECT_TRUE(
            FramesUntil([&] { return platform::ui2d::CoversScreenOpaquely(canvas.BuildDrawList()); }, 5))
            << road.screen;
    }
}

TEST_F(EveryScreenTest, AnInvitationAndARankedMatchStartFromHome) {
    Tap("Friend");
    Tap("Create invite");
    EXPECT_TRUE(FramesUntil([&] { return VelmoScreens::Of(*app).Invites().metaInvite != nullptr; }))
        << "no invitation was made";

    Home();
    Tap("Ranked");
    ASSERT_TRUE(FramesUntil([&] { return app->Match().Online() && app->Match().Online()->HasMatch(); }));
    ExpectScreen(ScreenId::Game);
}

TEST_F(EveryScreenTest, SigningInFromTheFriendPanelGoesOnToTheInvitation) {
    // Create invite: after the e-mail sign-in the invitation is made, not a ranked queue.
    BecomeGuest();
    Home();
    Tap("Friend");
    Tap("Create invite");
    SignInByEmail("friend-maker@example.com");
    EXPECT_TRUE(FramesUntil([&] { return VelmoScreens::Of(*app).Invites().metaInvite != nullptr; }))
        << "no invitation was made";
    EXPECT_FALSE(app->Home().Queue().Active());
    EXPECT_FALSE(app->Match().Online() && app->Match().Online()->HasMatch());

    // Enter invite: after the sign-in the join form opens.
    BecomeGuest();
    Home();
    Tap("Friend");
    Tap("Enter invite");
    SignInByEmail("friend-joiner@example.com");
    EXPECT_NE(FindActive(canvas.Root(), "Join invitation"), nullptr) << "the join form did not open";
    EXPECT_NE(FindActive(canvas.Root(), "Join code"), nullptr);
    EXPECT_FALSE(app->Home().Queue().Active());
}

TEST_F(EveryScreenTest, TheComponentGalleryOpensFromAboutAndItsSkinIsWorn) {
    Tap("Settings");
    Tap("Settings information");
    ExpectScreen(ScreenId::Information);
    Tap("info.gallery");
    ExpectScreen(ScreenId::ComponentControls);
    // The gallery's board design chooser wears the chosen skin as the saved look.
    Node* theme = FindActive(canvas.Root(), "Theme");
    ASSERT_NE(theme, nullptr);
    auto* chooser = theme->GetComponent<Segmented>();
    ASSERT_NE(chooser, nullptr);
    const BoardSkin before = app->Looks().Skin();
    const int choice = before == BoardSkin::HighContrast ? 0 : 2;
    const BoardSkin chosen = choice == 0 ? BoardSkin::Solstice : BoardSkin::HighContrast;
    chooser->Choices()[static_cast<std::size_t>(choice)]->Activate();
    Settle();
    ExpectScreen(ScreenId::ComponentControls);
    EXPECT_EQ(app->Looks().Skin(), chosen);
    ASSERT_TRUE(app->Looks().SavedLook());
    EXPECT_EQ(CosmeticLook::Skin(app->Looks().SavedLook()->Board()), chosen);
    EXPECT_EQ(StoredLook::Read(preferences), *app->Looks().SavedLook()) << "the chosen skin was not stored";
    ASSERT_TRUE(app->Services().Board()->CurrentLook());
    EXPECT_EQ(CosmeticLook::Skin(app->Services().Board()->CurrentLook()->Board()), chosen)
        << "the board kept its look";
    // The reference sheet and back again.
    Home();
    EXPECT_EQ(app->Looks().Skin(), chosen);
}

}  // namespace
}  // namespace velmo::testing
