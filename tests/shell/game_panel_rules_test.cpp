// The game panel on its own, over a bare canvas: one panel at a time, what the screens and the
// game around it hear as panels open and close, and the screen's capsules a section panel hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localisation/l.h"
#include "platform/core/fake_clock.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "shell/game_panel.h"
#include "shell/game_panel_layout.h"
#include "shell/navigator.h"
#include "support/interface_fonts.h"
#include "ui/primary_capsule.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Screen events that log what the panel tells the screens, in order; "closing:" names the panel.
class PanelLog final : public ScreenEvents {
public:
    std::vector<std::string> Calls;

    void Initialize() override {}
    void InitializeFirstRun() override {}
    void LateUpdate() override {}
    void RefreshHomeActions() override {}
    void PanelOpening() override { Calls.push_back("opening"); }
    void PanelClosing(Node* open) override {
        Calls.push_back("closing:" + (open ? open->Name() : std::string("none")));
    }
    void PanelClosed() override { Calls.push_back("closed"); }
    void RestoreExpiredMatch(const std::string&, const std::string&) override {}
    void AccountCleared() override {}
};

class GamePanelRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No device: touch targets are read at the density of 1 (an app run before may have left its own).
        UiFactory::UseDevice(nullptr);
        UiTheme::Set(BoardSkin::Solstice);
        canvas.SetScreenSize(960, 540);
        canvas.SetClock(&clock);
        Node& root = UiElements::Rect("Canvas root", canvas.Root());
        UiElements::Stretch(root);
        canvasRoot = GamePanel::Rect(&root);
        Node& safe = UiElements::Rect("Safe area", root);
        UiElements::Stretch(safe);
        safeRoot = GamePanel::Rect(&safe);
        Node& screen = UiElements::Rect("Screen", safe);
        UiElements::Stretch(screen);
        screenRoot = platform::ui2d::Handle<UiScreenRoot>(&screen.AddComponent<UiScreenRoot>());
        for (const char* name : {"Play", "Train"})
            capsules.push_back(&PrimaryCapsule::Create(
                screen, L::Raw(name), [] {}, std::nullopt, 18));
    }
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }

    // A panel whose hooks log into the same list as the screens, marked "game:".
    GamePanel& Make(bool sectionScreen) {
        GamePanel::Hooks hooks;
        hooks.Opening = [this] { events.Calls.push_back("game:opening"); };
        hooks.SectionScreen = [sectionScreen] { return sectionScreen; };
        hooks.ClearRoutePreview = [this] { events.Calls.push_back("game:route preview"); };
        hooks.Closing = [this](bool expanded) {
            events.Calls.push_back(expanded ? "game:closing expanded" : "game:closing");
        };
        panel = std::make_unique<GamePanel>(&events, canvasRoot, safeRoot, screenRoot, nullptr, &canvas,
                                            std::move(hooks));
        return *panel;
    }
    int ActiveCapsules() const {
        int active = 0;
        for (const PrimaryCapsule* capsule : capsules) active += capsule->GetNode().ActiveSelf() ? 1 : 0;
        return active;
    }

    platform::FakeClock clock{0.02};
    platform::ui2d::Canvas canvas{InterfaceFonts()};
    PanelLog events;
    GamePanel::Rect canvasRoot, safeRoot;
    platform::ui2d::Handle<UiScreenRoot> screenRoot;
    std::vector<PrimaryCapsule*> capsules;
    std::unique_ptr<GamePanel> panel;
};

TEST_F(GamePanelRulesTest, ASecondPanelClosesTheFirstAndTheScreensHearItOnce) {
    GamePanel& sheet = Make(false);
    EXPECT_FALSE(sheet.IsOpen());
    sheet.OpenGamePanel(L::Raw("First"), UiText(), false, false);
    ASSERT_TRUE(sheet.IsOpen());
    Node* first = sheet.Open();
    first->SetName("First panel");
    events.Calls.clear();

    Node& content = sheet.OpenGamePanel(L::Raw("Second"), UiText(), false, false);
    Node* second = sheet.Open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(sheet.Content(), &content);
    EXPECT_NE(sheet.Footer(), nullptr);
    EXPECT_NE(sheet.Layout(), nullptr);
    // The first panel goes before the second is begun, and only once.
    EXPECT_EQ(events.Calls,
              (std::vector<std::string>{"game:route preview", "closing:First panel", "game:closing expanded",
                                        "closed", "game:opening", "opening"}));
    EXPECT_EQ(std::count(events.Calls.begin(), events.Calls.end(), "closing:First panel"), 1);
    EXPECT_TRUE(first->IsDestroyPending() || !first->ActiveSelf());
    // Only one panel hangs under the canvas's root, in front of the safe area.
    int panels = 0;
    for (int i = 0; i < canvasRoot->ChildCount(); ++i)
        panels += canvasRoot->Child(i).ActiveSelf() && canvasRoot->Child(i).Name() == "Game panel";
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(second->SiblingIndex(), canvasRoot->ChildCount() - 1);

    // Closing it leaves nothing open and brings the safe area back in front.
    events.Calls.clear();
    sheet.CloseDialog();
    EXPECT_FALSE(sheet.IsOpen());
    EXPECT_EQ(sheet.Open(), nullptr);
    EXPECT_EQ(sheet.Content(), nullptr);
    EXPECT_EQ(sheet.Footer(), nullptr);
    EXPECT_EQ(sheet.Layout(), nullptr);
    EXPECT_EQ(safeRoot->SiblingIndex(), canvasRoot->ChildCount() - 1);
    EXPECT_EQ(events.Calls, (std::vector<std::string>{"game:route preview", "closing:Game panel",
                                                      "game:closing expanded", "closed"}));

    // Closing with nothing open still tells the screens, naming no panel, and no expanded panel.
    events.Calls.clear();
    sheet.CloseDialog();
    EXPECT_EQ(events.Calls,
              (std::vector<std::string>{"game:route preview", "closing:none", "game:closing", "closed"}));
}

TEST_F(GamePanelRulesTest, SectionPanelsHideTheScreensCapsulesUntilTheyClose) {
    struct Case {
        const char* name;
        bool sectionScreen;  // what the game says of the current screen
        bool section;        // what the opener asks for
        bool hides;
    };
    const Case cases[] = {
        {"a section screen", true, false, true},
        {"a section panel on a play screen", false, true, true},
        {"a plain panel on a play screen", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePanel& sheet = Make(c.sectionScreen);
        sheet.OpenGamePanel(L::Raw("Sheet"), L::Raw("Subtitle"), false, c.section);
        EXPECT_EQ(ActiveCapsules(), c.hides ? 0 : 2);
        EXPECT_EQ(sheet.BackgroundActions().size(), c.hides ? 2u : 0u);
        EXPECT_EQ(sheet.Layout()->SectionHeader(), c.hides);
        // A second panel over the first keeps them hidden, and holds each once.
        sheet.OpenGamePanel(L::Raw("Another"), UiText(), false, c.section);
        EXPECT_EQ(ActiveCapsules(), c.hides ? 0 : 2);
        EXPECT_EQ(sheet.BackgroundActions().size(), c.hides ? 2u : 0u);
        sheet.CloseDialog();
        EXPECT_EQ(ActiveCapsules(), 2);
        EXPECT_TRUE(sheet.BackgroundActions().empty());
    }
}

TEST_F(GamePanelRulesTest, BuildersWorkOnTheOpenPanelAndWidthFallsBackWithoutOne) {
    GamePanel& sheet = Make(false);
    EXPECT_FLOAT_EQ(sheet.GamePanelWidth(), 285);
    Node& content = sheet.OpenGamePanel(L::Raw("Menu"), UiText(), false, false);
    sheet.GamePanelRow(
        "Row", L::Raw("Row"), [] {}, 0);
    sheet.GamePanelAction(
        "Primary", L::Raw("Go"), [] {}, true, 0);
    sheet.FinishGamePanel(sheet.GamePanelTarget());
    EXPECT_NE(content.FindChild("Row"), nullptr);
    EXPECT_NE(sheet.Footer()->FindChild("Primary"), nullptr);
    EXPECT_FLOAT_EQ(content.SizeDelta().y, sheet.GamePanelTarget());
    EXPECT_FLOAT_EQ(sheet.GamePanelWidth(), sheet.Layout()->ContentWidth());
    sheet.CloseDialog();
    EXPECT_FLOAT_EQ(sheet.GamePanelWidth(), 285);
}

}  // namespace
}  // namespace velmo::testing
