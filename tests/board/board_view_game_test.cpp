// A whole offline game against the computer played through BoardView: the device user's turns are
// drafted by synthetic mouse drags on the rendered board (ray casts against the real pick boxes) and
// confirmed by a click on the dice, the session drives the board through its published snapshots, and
// whenever the board is idle it shows exactly the session's snapshot. The board is drawn through
// SDL's offscreen driver at the start and at the end of the game.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <thread>

#include "board/board_view.h"
#include "board/board_view_fixture.h"
#include "platform/core/component_host.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/scene.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "platform/window/input_frame.h"
#include "rules/rules_engine.h"
#include "sessions/session_harness.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

using namespace platform::gfx;

// Plays a board view and a local match session against each other: gestures are queued as input
// events, Frame feeds at most one of them to a host step, and subscriptions carry board events to
// the session and its snapshots back. PlanTurn picks the next gesture from the first legal turn,
// once the board has settled on the session's latest snapshot. Snapshots are compared by pointer,
// so an idle board must hold the very object the session published. Window, shaders and renderer
// live as long as the suite, while scene, host, view and session are rebuilt for each test.
constexpr int Width = 480;
constexpr int Height = 270;

class BoardViewGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL reads the driver name when its video part starts, so this has to come before the
        // window is created. The last argument overwrites a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        // The suite keeps a raw pointer and owns the window through it until TearDownTestSuite
        // deletes it. A failed creation leaves null and a reason in error.
        window = platform::DesktopWindow::Create(
                     {.Title = "game", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = BoardTestShaders();
        renderer = new SceneRenderer();
        ASSERT_TRUE(renderer->Initialize(*shaders, error)) << error;
    }
    static void TearDownTestSuite() {
        // The renderer goes before the window, so it can release its resources while the window
        // still exists.
        delete renderer;
        renderer = nullptr;
        delete window;
        window = nullptr;
        shaders.reset();
    }

    void SetUp() override {
        // A fatal assertion leaves only the function it stands in, so a suite setup that stopped
        // at the window is caught here by the null renderer.
        ASSERT_NE(renderer, nullptr);
        GamePreferences::UseStore(&harness.preferences);
        scene = std::make_unique<Scene>(shaders);
        host = std::make_unique<platform::ComponentHost>(harness.clock);
        // The host takes ownership, and the raw view pointer is valid only while the host lives.
        // The view in turn is given plain pointers to the scene, the input and the clock.
        view = host->AddComponent(std::make_unique<BoardView>(BoardViewPlatform{
                                      .Scene = scene.get(), .Input = &input, .Clock = &harness.clock}))
                   .Get();
        view->Initialize();
        // Mouse positions come from this camera's projections, so its size has to match the one
        // Draw renders with.
        view->ViewCamera()->SetPixelSize(Width, Height);
        view->SetGameView(true, false, 72, 32);
        session = host->AddComponent(harness.Make()).Get();
    }
    void TearDown() override {
        // The host owns the view, which was given the scene's address, so the host is released
        // before the scene. The preference store points into the harness and is unset before the
        // harness dies.
        host.reset();
        scene.reset();
        GamePreferences::UseStore(nullptr);
    }

    // Writes a picture for inspection and compares it with nothing. Only a failed write is
    // reported.
    void Draw(const std::string& name) {
        renderer->Render(*scene, *view->ViewCamera(), Width, Height);
        const auto pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(
            platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }

    // One frame: this frame's mouse events, then the host's steps (the session and the board).
    void Frame() {
        // At most one event is applied per frame, so the four events of a drag need four frames
        // and the view can react between press, move and release.
        input.BeginFrame();
        if (!mouse.empty()) {
            input.Apply(mouse.front());
            mouse.pop_front();
        }
        host->Step();
    }
    void Mouse(platform::InputKind kind, Vec2 at) {
        platform::InputEvent event;
        event.Kind = kind;
        event.Finger = platform::MouseFinger;
        event.X = at.x;
        event.Y = at.y;
        mouse.push_back(event);
    }
    // The short move of 24 pixels gives the gesture a step of its own near the press point before
    // it jumps to the target.
    void Drag(Vec2 from, Vec2 to) {
        Mouse(platform::InputKind::FingerDown, from);
        Mouse(platform::InputKind::FingerMove, from + Vec2(0, 24));
        Mouse(platform::InputKind::FingerMove, to);
        Mouse(platform::InputKind::FingerUp, to);
    }
    void Click(Vec2 at) {
        Mouse(platform::InputKind::FingerDown, at);
        Mouse(platform::InputKind::FingerUp, at);
    }
    // A negative target, the bear-off, has no point to project, so it becomes a spot next to the
    // left edge of the picture, at (3, 135).
    Vec2 ScreenOf(int core) const {
        if (core < 0) return beyond;
        const Vec3 p = view->ScreenPoint(core);
        return {p.x, p.y};
    }

    // Plans the next gesture of the device user's turn once the board shows the session's snapshot.
    void PlanTurn() {
        const auto shown = view->CurrentSnapshot();
        // Queued events must be used up first, or a second gesture would be planned on a position
        // the first is about to change. Player 0 is the device user.
        if (!mouse.empty() || view->IsAnimating() || !shown || shown != session->Snapshot() ||
            !shown->InputEnabled || session->CurrentPlayerIndex() != 0)
            return;
        // A new state object means a new turn, so the plan is made once per state and the progress
        // fields start again with it.
        if (session->State() != turnState) {
            turnState = session->State();
            const auto turns = RulesEngine::GetLegalTurns(turnState, session->Dice());
            // With no legal turn the plan stays empty, and the check on steps below returns
            // without any gesture.
            turn = turns->empty() ? TurnMove{} : (*turns)[0];
            done = 0;
            confirmed = false;
        }
        // An open choice is answered directly on the session with its first entry, before another
        // step or the confirmation is attempted.
        if (!session->PendingMoveChoices().empty()) {
            session->ChooseMoveChoice(session->PendingMoveChoices().front().Id());
            return;
        }
        const auto steps = turn.Steps();
        if (steps.empty() || confirmed) return;
        // For a turn of two steps, successive calls drag step 0, drag step 1 and then click the
        // die. The confirmed flag stops a second click while the state is still the same.
        if (done == steps.size()) {
            ASSERT_TRUE(session->CanConfirm());
            const Vec3 die = view->DieScreenPoint(0);
            Click({die.x, die.y});
            confirmed = true;
            ++confirms;
            return;
        }
        // The counter advances when the drag is queued, not when the drop is accepted, so a step
        // is not retried.
        const CheckerMove step = steps[done++];
        Drag(ScreenOf(step.From()), ScreenOf(step.To()));
        ++drags;
    }

    inline static platform::DesktopWindow* window = nullptr;
    inline static SceneRenderer* renderer = nullptr;
    inline static std::shared_ptr<ShaderLibrary> shaders;

    testing::SessionHarness harness;
    platform::InputFrame input;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<platform::ComponentHost> host;
    BoardView* view = nullptr;
    LocalMatchController* session = nullptr;
    std::deque<platform::InputEvent> mouse;
    Vec2 beyond{3, Height / 2.0f};
    GameStatePtr turnState;
    TurnMove turn;
    std::size_t done = 0;
    bool confirmed = false;
    int drags = 0, confirms = 0;
};

TEST_F(BoardViewGame, AGameAgainstTheComputerIsPlayedByMouseToAResult) {
    // The shell's routing of the board's events to the session.
    view->PointPressed.Subscribe([this](int p) { session->PressPoint(p); });
    // A click confirms only when the draft is complete and the board is at rest. Otherwise it
    // selects the die by its face.
    view->DiePressed.Subscribe([this](int face) {
        if (session->CanConfirm() && !view->IsAnimating())
            session->Confirm();
        else
            session->SelectDie(face);
    });
    view->ConfirmPressed.Subscribe([this] {
        if (session->CanConfirm() && !view->IsAnimating()) session->Confirm();
    });
    view->SourceFocused.Subscribe([this](int p) { session->SelectSource(p); });
    view->SelectionCancelled.Subscribe([this] { session->CancelSelection(); });
    view->CheckerDropped.Subscribe([this](int from, int to) { session->MoveFromTo(from, to); });
    view->BearOffPressed.Subscribe([this] { session->BearOff(); });
    std::map<std::int64_t, int> played;
    view->PresentationCompleted.Subscribe([&](std::int64_t revision) { ++played[revision]; });
    std::vector<std::int64_t> published;
    // Counts a presentation once even if its snapshot is published repeatedly: revisions 7, 7, 8
    // are recorded as 7, 8. Resets are left out.
    session->Changed().Subscribe([&] {
        const auto snapshot = session->Snapshot();
        if (snapshot->Presentation && snapshot->Presentation->Kind != BoardPresentationKind::Reset &&
            (published.empty() || snapshot->Presentation->Revision > published.back()))
            published.push_back(snapshot->Presentation->Revision);
        view->SetSnapshot(snapshot);
    });

    ASSERT_TRUE(view->IsBeyondBoard(beyond));
    ASSERT_FALSE(view->IsBeyondBoard(ScreenOf(5)));
    // The subscriptions stand before this start, so whatever it publishes already reaches the
    // view.
    session->Configure(BotDifficulty::Beginner, false);
    session->StartNew();
    Draw("board_view_game_start");

    int idleChecks = 0;
    // The limit is real time, so a stuck game ends the loop and fails the check after it with the
    // session's status.
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!session->IsFinished() && std::chrono::steady_clock::now() < wallEnd) {
        PlanTurn();
        Frame();
        if (!view->IsAnimating()) {
            ASSERT_EQ(view->CurrentSnapshot(), session->Snapshot()) << "the idle board shows the session";
            ++idleChecks;
        }
        if (session->IsThinking()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(session->IsFinished()) << session->Status();
    // The session can finish while the board is still showing the last move, so up to 600 more
    // frames let it settle.
    for (int i = 0; i < 600 && view->IsAnimating(); ++i) Frame();
    EXPECT_FALSE(view->IsAnimating());
    EXPECT_EQ(view->CurrentSnapshot(), session->Snapshot());
    Draw("board_view_game_end");

    // The first loop catches a presentation completed twice, the second one that was published but
    // not completed.
    for (const auto& [revision, count] : played) EXPECT_EQ(count, 1) << "revision " << revision;
    for (std::int64_t revision : published) EXPECT_EQ(played.count(revision), 1u) << "revision " << revision;
    // These minimums keep a game that ended early or barely used the mouse from passing.
    EXPECT_GT(published.size(), 40u);
    EXPECT_GT(drags, 20);
    EXPECT_GT(confirms, 5);
    EXPECT_GT(idleChecks, 100);
}

TEST_F(BoardViewGame, ADraggedCheckerLeavesItsStacksCountAndGuideBehind) {
    view->SourceFocused.Subscribe([this](int p) { session->SelectSource(p); });
    view->PointPressed.Subscribe([this](int p) { session->PressPoint(p); });
    // No handler is attached to CheckerDropped here, so the release at the end passes no move on
    // through that event.
    session->Changed().Subscribe([this] { view->SetSnapshot(session->Snapshot()); });
    session->Configure(BotDifficulty::Beginner, false);
    session->StartNew();
    // The opening roll, until the device user may move (the computer may have the first turn).
    bool ready = false;
    for (int frame = 0; frame < 6000 && !ready; ++frame) {
        Frame();
        const auto shown = view->CurrentSnapshot();
        ready = shown && shown == session->Snapshot() && !view->IsAnimating() && shown->InputEnabled &&
                session->CurrentPlayerIndex() == 0;
        if (frame % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ready);
    // The device user's head: the stack of more than five that carries a count and the guide.
    const auto shown = view->CurrentSnapshot();
    int head = -1;
    // Counts are signed, so a value above five also rules out the dark stacks, which are negative.
    for (int p = 0; p < 24; ++p)
        if (shown->Points[static_cast<std::size_t>(p)] > 5) head = p;
    ASSERT_GE(head, 0);
    const Vec3 before = view->StackTopScreenPoint(head);
    const Vec2 from = ScreenOf(head);
    Mouse(platform::InputKind::FingerDown, from);
    Mouse(platform::InputKind::FingerMove, from + Vec2(0, 24));
    Mouse(platform::InputKind::FingerMove, from + Vec2(90, 70));
    // Three frames deliver the press and both moves, and three more run with the checker still
    // held.
    for (int i = 0; i < 6; ++i) Frame();
    ASSERT_TRUE(view->IsDragging());
    Draw("board_view_drag");
    const Vec3 during = view->StackTopScreenPoint(head);
    // The pointer has moved 90 pixels across and 70 along the other axis, far beyond this
    // tolerance, so a label tied to the dragged checker would fail.
    EXPECT_NEAR(during.x, before.x, 4.0f) << "the count follows the dragged checker";
    EXPECT_NEAR(during.y, before.y, 4.0f) << "the count follows the dragged checker";
    Mouse(platform::InputKind::FingerUp, from + Vec2(90, 70));
    for (int i = 0; i < 3; ++i) Frame();
}

}  // namespace
}  // namespace velmo
