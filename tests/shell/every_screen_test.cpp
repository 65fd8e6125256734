// A person reaches every screen from Home by tapping, against the whole local backend: the sections
// of the settings, the profile and its tabs, the lessons and the rules, the collection, an
// invitation and a ranked match. Each step taps a control by the name the player sees it under
// and checks the screen that opens, so a feature left as an empty stand-in shows up here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui2d/draw_list.h"
#include "platform/ui2d/node.h"
#include "sessions/online_match_controller.h"
#include "shell/local_backend_app_fixture.h"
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
        app->ShowHome();
        Settle();
        ASSERT_EQ(app->CurrentScreen, "Home");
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
        })) << "no usable \"" << name << "\" on " << app->CurrentScreen;
        control->Activate();
        Settle();
    }
    void ExpectScreen(const std::string& screen) {
        EXPECT_TRUE(FramesUntil([&] { return app->CurrentScreen == screen; }, 5))
            << "expected " << screen << ", on " << app->CurrentScreen;
    }
};

TEST_F(EveryScreenTest, TheSectionsOfSettingsAndProfileOpenFromHome) {
    struct Road {
        std::vector<std::string> taps;
        std::string screen;
    };
    const Road roads[] = {
        {{"Settings"}, "AccountSettings"},
        {{"Settings", "Settings collection"}, "Collection"},
        {{"Settings", "Settings data"}, "AccountData"},
        {{"Settings", "Settings rules"}, "Rules"},
        {{"Settings", "Settings support"}, "Support"},
        {{"Settings", "Settings information"}, "Information"},
        {{"Profile"}, "Profile"},
        {{"Profile", "Meta tab Ladder"}, "Ladder"},
        {{"Profile", "Meta tab History"}, "History"},
        {{"Profile", "Meta tab Friends"}, "Friends"},
        {{"Profile", "Meta tab Friends", "Blocked players"}, "BlockedPlayers"},
        {{"Profile", "Meta tab SeasonAwards"}, "SeasonAwards"},
        {{"Training library"}, "Lessons"},
        {{"Collection"}, "Collection"},
    };
    for (const auto& road : roads) {
        std::string trail;
        for (const auto& tap : road.taps) trail += " > " + tap;
        SCOPED_TRACE("Home" + trail);
        Home();
        for (const auto& tap : road.taps) Tap(tap);
        ExpectScreen(road.screen);
        // Each section is an opaque page over the whole screen: the board under it is not drawn.
        EXPECT_TRUE(platform::ui2d::CoversScreenOpaquely(canvas.BuildDrawList())) << road.screen;
    }
}

TEST_F(EveryScreenTest, AnInvitationAndARankedMatchStartFromHome) {
    Tap("Friend");
    Tap("Create invite");
    EXPECT_TRUE(FramesUntil([&] { return app->metaInvite != nullptr; })) << "no invitation was made";

    Home();
    Tap("Ranked");
    ASSERT_TRUE(FramesUntil([&] { return app->online && app->online->HasMatch(); }));
    ExpectScreen("Game");
}

}  // namespace
}  // namespace velmo::testing
