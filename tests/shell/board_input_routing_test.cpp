// Presses reach the board only when they were the board's as they happened: a click on a control
// whose handler opens the game (Home's main action, a section's button) ends on the game screen with
// the control gone, and still neither its press nor its release is a gesture on the board. The same
// pixel clicked on the game screen is one, so every case shows the control lay over the board.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "home/rules/game_start_rules.h"
#include "localisation/game_locale.h"
#include "platform/input/input_event.h"
#include "platform/ui2d/node.h"
#include "sessions/local_match_controller.h"
#include "shell/app_fixture.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::InputEvent;
using platform::InputKind;
using platform::ui2d::Node;

class BoardInputRouting;

// A control whose handler opens a game screen: on Home (open: none) or where `open` leads, clicked
// with the press and the release in one frame (a quick click, or one that a slow frame gathers
// whole) or in two.
struct Entry {
    const char* name;
    bool firstRun;
    void (*open)(BoardInputRouting&);
    const char* control;
    bool oneFrame;
    int width = 1280, height = 720;  // the window
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << entry.name;
}

class BoardInputRouting : public AppFixture, public ::testing::WithParamInterface<Entry> {
public:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
    }

    AppHandle& App() { return *app; }
    void Start() {
        Create();
        Frame();
        Frame();
        BoardView& board = *app->Services().Board();
        subscriptions.emplace_back(board.PointPressed, [this](int p) { Log("PointPressed", p); });
        subscriptions.emplace_back(board.DiePressed, [this](int d) { Log("DiePressed", d); });
        subscriptions.emplace_back(board.SourceFocused, [this](int p) { Log("SourceFocused", p); });
        plain.emplace_back(board.ConfirmPressed, [this] { Log("ConfirmPressed"); });
        plain.emplace_back(board.SelectionCancelled, [this] { Log("SelectionCancelled"); });
        plain.emplace_back(board.BearOffPressed, [this] { Log("BearOffPressed"); });
        plain.emplace_back(board.BackgroundPressed, [this] { Log("BackgroundPressed"); });
        dropped =
            ScopedSubscription<int, int>(board.CheckerDropped, [this](int, int) { Log("CheckerDropped"); });
        rejected = ScopedSubscription<const MoveRejectionNotice&>(
            app->Match().Training()->MoveRejected(),
            [this](const MoveRejectionNotice&) { Log("MoveRejected"); });
    }
    void Log(const std::string& what, int value = -1) {
        gestures.push_back(value < 0 ? what : what + " " + std::to_string(value));
    }

    // The event as the desktop host routes it: into the frame's summary first, then to the canvas.
    void Route(InputKind kind, platform::ui2d::Vec2 at) {
        InputEvent event;
        event.Kind = kind;
        event.Finger = platform::MouseFinger;
        event.Button = 0;
        event.X = at.x;
        event.Y = at.y;
        input.Apply(event);
        canvas.HandleInput(event);
    }
    void HostFrame() {
        Frame();
        input.BeginFrame();
    }
    // A left click at the pixel, its press and release in one frame or in two.
    void Click(platform::ui2d::Vec2 at, bool oneFrame) {
        input.BeginFrame();
        Route(InputKind::FingerDown, at);
        if (!oneFrame) HostFrame();
        Route(InputKind::FingerUp, at);
        HostFrame();
    }
    // The named control's action, as a tap on it would run it.
    void Activate(const std::string& name) {
        canvas.ForceLayout();
        Node* node = FindActive(canvas.Root(), name);
        ASSERT_NE(node, nullptr) << name;
        auto* control = node->GetComponent<UiControl>();
        ASSERT_NE(control, nullptr) << name;
        control->Activate();
        Wait(0.5);
    }
    // The middle of the named control on the current screen.
    std::optional<platform::ui2d::Vec2> Middle(const std::string& name) {
        canvas.ForceLayout();
        Node* node = FindActive(canvas.Root(), name);
        if (!node) return std::nullopt;
        const auto r = node->ScreenRect();
        return platform::ui2d::Vec2{r.X + r.Width / 2, r.Y + r.Height / 2};
    }
    static Node* FindActive(Node& root, const std::string& name) {
        if (root.Name() == name && root.ActiveInHierarchy()) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (Node* found = FindActive(root.Child(i), name)) return found;
        return nullptr;
    }
    void Wait(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            clock.Advance(0.05);
            HostFrame();
        }
    }
    // Until the board has shown what the game opened with and the opening brief is gone.
    void Settle() { Wait(10); }

    std::vector<std::string> gestures;
    std::vector<ScopedSubscription<int>> subscriptions;
    std::vector<ScopedSubscription<>> plain;
    ScopedSubscription<int, int> dropped;
    ScopedSubscription<const MoveRejectionNotice&> rejected;
};

TEST_P(BoardInputRouting, AClickThatOpensTheGameIsNoGestureOnTheBoard) {
    const Entry& entry = GetParam();
    device.Width = entry.width;
    device.Height = entry.height;
    device.Safe = {0, 0, static_cast<float>(entry.width), static_cast<float>(entry.height)};
    canvas.SetScreenSize(entry.width, entry.height);
    if (!entry.firstRun) preferences.SetInt(game_start::FirstRunChoiceKey, 1);
    Start();
    if (!entry.firstRun) {
        // A game of two players on this device, left for Home: every position takes the board's input.
        app->Match().Training()->Configure(BotDifficulty::Beginner, true);
        app->Nav().StartNewTraining();
        Settle();
        app->Nav().ShowHomeScreen();
        HostFrame();
    }
    if (entry.open) entry.open(*this);
    Wait(1.0);  // the screen's fade-in
    const auto at = Middle(entry.control);
    ASSERT_TRUE(at) << entry.control;
    gestures.clear();
    Click(*at, entry.oneFrame);
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game) << "the click did not open the game";
    for (int i = 0; i < 5; ++i) HostFrame();
    EXPECT_TRUE(gestures.empty()) << "first: " << gestures.front();

    // The same pixel on the game screen is the board's.
    Settle();
    gestures.clear();
    Click(*at, entry.oneFrame);
    EXPECT_FALSE(gestures.empty()) << "the control did not lie over the board";
}

void OpenLessons(BoardInputRouting& test) {
    test.App().Nav().ShowTrainingLibrary();
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, BoardInputRouting,
    ::testing::Values(Entry{"ContinueGame", false, nullptr, "Home primary", true},
                      Entry{"ContinueGameOverTwoFrames", false, nullptr, "Home primary", false},
                      Entry{"LearnToPlay", true, nullptr, "First run learn", true},
                      Entry{"LearnToPlayOverTwoFrames", true, nullptr, "First run learn", false},
                      // At 1920 by 1080 the lessons' main action lies over a point of the board's left half.
                      Entry{"LessonsContinue", false, OpenLessons, "Continue learning", true, 1920, 1080},
                      Entry{"LessonsContinueOverTwoFrames", false, OpenLessons, "Continue learning", false,
                            1920, 1080}),
    [](const ::testing::TestParamInfo<Entry>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo::testing
