// The interface frame on its own: the layer it builds on a canvas, and a screen change asking the rest
// of the shell, in order, to let the old screen go and to dress the new one.
#include "shell/screen_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "support/interface_fonts.h"
#include "ui/theme_catalog.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Builds a ScreenFrame straight on a canvas and a fake device, without the rest of the app. The
// steps a frame asks for are written to log, which the tests compare as a whole list.
class ScreenFrameTest : public ::testing::Test {
protected:
    ScreenFrameTest() { canvas.SetClock(&frameClock); }
    // The current skin is static state that a screen change sets, so it is put back here to keep
    // one test's skin from reaching the next.
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }

    // A frame that writes down each step it asks for, with what the frame shows at that moment.
    ScreenFrame::ChangeSteps Recording(ScreenFrame*& self) {
        ScreenFrame::ChangeSteps steps;
        steps.Leaving = [this, &self](ScreenId next) {
            // At this step the frame still reports the old screen, so going from Home to Profile
            // logs "leaving Profile from Home".
            Log("leaving " + std::string(ScreenName(next)) + " from " +
                std::string(ScreenName(self->CurrentScreen())));
            leavingRoot = self->CurrentScreenRoot().Get();
        };
        steps.Retired = [this, &self] {
            Log("retired");
            EXPECT_FALSE(self->CurrentScreenRoot()) << "the old root is let go before the HUD goes";
        };
        // Reads themeSkin when it is called, not when the steps are made, so a test can choose
        // another skin between two screen changes.
        steps.ThemeSkin = [this] {
            Log("theme");
            return themeSkin;
        };
        steps.Entered = [this, &self](ScreenId id) {
            Log("entered " + std::string(ScreenName(id)) + " as " +
                std::string(ScreenName(self->CurrentScreen())));
            // Nothing of the new screen exists yet: the sleep policy reads the id alone.
            EXPECT_FALSE(self->CurrentScreenRoot());
        };
        // By now the root is set again, and it must be the component on the very node that is
        // handed over.
        steps.Built = [this, &self](ScreenId id, Node& outer) {
            Log("built " + outer.Name());
            ASSERT_TRUE(self->CurrentScreenRoot());
            EXPECT_EQ(&self->CurrentScreenRoot()->GetNode(), &outer);
            EXPECT_EQ(self->CurrentScreen(), id);
        };
        return steps;
    }
    void Log(std::string line) { log.push_back(std::move(line)); }

    // Declared before the canvas, which is given its address, so the clock is still there when the
    // canvas is destroyed.
    platform::FakeClock frameClock{1.0 / 60};
    platform::FakeDevice device;
    platform::ui2d::Canvas canvas{InterfaceFonts()};
    std::vector<std::string> log;
    // Differs from the Solstice skin that the recording tests build their layer with, so finding
    // Prism afterwards shows that the screen change asked for the skin.
    BoardSkin themeSkin = BoardSkin::Prism;
    UiScreenRoot* leavingRoot = nullptr;
};

TEST_F(ScreenFrameTest, TheInterfaceLayerIsTheCanvasRootWithASafeAreaAndAFactoryInTheSkin) {
    // Empty steps are enough here because no screen change is made; the layer alone is under test.
    ScreenFrame frame(&canvas, &device, {});
    EXPECT_FALSE(frame.Ui());
    EXPECT_EQ(frame.CurrentScreen(), ScreenId::None);
    frame.BuildInterfaceLayer(BoardSkin::Prism);
    ASSERT_TRUE(frame.CanvasRoot());
    EXPECT_EQ(frame.CanvasRoot().Get(), &canvas.Root());
    EXPECT_EQ(canvas.Root().Name(), "Interface");
    ASSERT_TRUE(frame.SafeRoot());
    EXPECT_EQ(frame.SafeRoot()->Parent(), &canvas.Root());
    ASSERT_TRUE(frame.Ui());
    EXPECT_EQ(&frame.Ui()->Theme(), &ThemeCatalog::Get(BoardSkin::Prism));
    EXPECT_FALSE(frame.ScreenRoot());
}

TEST_F(ScreenFrameTest, TheControlsForgetTheFramesDeviceWhenTheFrameGoes) {
    {
        // The inner scope ends the frame's life before the last check, while the fixture's device
        // still exists. The null must therefore come from the frame going, not from the device
        // going.
        ScreenFrame frame(&canvas, &device, {});
        frame.BuildInterfaceLayer(BoardSkin::Solstice);
        EXPECT_EQ(UiFactory::Device(), &device);
    }
    // A later frame or test must not size its controls from a device that is gone.
    EXPECT_EQ(UiFactory::Device(), nullptr);
}

TEST_F(ScreenFrameTest, AScreenChangeAsksTheShellInItsOrderAndBuildsTheNewScreenUnderTheSafeArea) {
    ScreenFrame* self = nullptr;
    ScreenFrame frame(&canvas, &device, Recording(self));
    // Has to come before the first NewScreen, whose steps read through this pointer.
    self = &frame;
    frame.BuildInterfaceLayer(BoardSkin::Solstice);

    frame.NewScreen(ScreenId::Home);
    ASSERT_TRUE(frame.CurrentScreenRoot());
    // Kept aside because CurrentScreenRoot moves on to the next screen, while the checks below
    // still need the old one.
    UiScreenRoot* home = frame.CurrentScreenRoot().Get();
    EXPECT_EQ(frame.CurrentScreen(), ScreenId::Home);
    ASSERT_TRUE(frame.ScreenRoot());
    EXPECT_EQ(frame.ScreenRoot()->Name(), "Home");
    // Two levels are built: an outer node that carries the UiScreenRoot, and inside it the node
    // named after the screen, which is what ScreenRoot gives.
    EXPECT_EQ(frame.ScreenRoot()->Parent(), &home->GetNode());
    // The safe area stays above every screen.
    EXPECT_EQ(frame.SafeRoot()->SiblingIndex(), canvas.Root().ChildCount() - 1);
    EXPECT_EQ(&frame.Ui()->Theme(), &ThemeCatalog::Get(BoardSkin::Prism));
    EXPECT_EQ(UiTheme::CurrentSkin(), BoardSkin::Prism);

    // Drops the entries of the change to Home, so the expected list covers the second change
    // alone.
    log.clear();
    themeSkin = BoardSkin::HighContrast;
    frame.NewScreen(ScreenId::Profile);
    const std::vector<std::string> expected{"leaving Profile from Home", "retired", "theme",
                                            "entered Profile as Profile", "built Profile screen"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(leavingRoot, home) << "the old screen is still current while it is let go";
    EXPECT_TRUE(home->IsRetiring());
    EXPECT_EQ(frame.ScreenRoot()->Name(), "Profile");
    EXPECT_EQ(&frame.Ui()->Theme(), &ThemeCatalog::Get(BoardSkin::HighContrast));
    EXPECT_EQ(UiTheme::CurrentSkin(), BoardSkin::HighContrast);
}

// The shell's steps still run in order when there is nothing to draw on. Only "built" is absent
// from the log, and the name after "from" is blank because the frame starts at ScreenId::None.
TEST_F(ScreenFrameTest, WithoutACanvasTheScreenChangesButNothingIsBuilt) {
    ScreenFrame* self = nullptr;
    ScreenFrame frame(nullptr, nullptr, Recording(self));
    self = &frame;
    frame.BuildInterfaceLayer(BoardSkin::Solstice);
    EXPECT_FALSE(frame.CanvasRoot());
    EXPECT_FALSE(frame.Ui());
    frame.NewScreen(ScreenId::Game);
    EXPECT_EQ(frame.CurrentScreen(), ScreenId::Game);
    const std::vector<std::string> expected{"leaving Game from ", "retired", "theme", "entered Game as Game"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(frame.ScreenRoot());
}

}  // namespace
}  // namespace velmo::testing
