#pragma once
// The app object on fakes (the shell's fixture) with the game screen on top: starting local games,
// tapping named controls through the canvas as a finger would, and playing turns through the
// precision panel's buttons, the route picker and the finish-turn puck.
#include <gtest/gtest.h>

#include <string>

#include "board/board_view.h"
#include "game/game_hud.h"
#include "game_screen/game_app_fixture.h"
#include "game_screen/game_screen.h"
#include "game_screen/match_result_card.h"
#include "game_screen/move_choice_picker.h"
#include "game_screen/precision_input.h"
#include "game_screen/reactions_panel.h"
#include "platform/input/input_event.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/selectable.h"
#include "sessions/local_match_controller.h"
#include "shell/game_panel.h"
#include "ui/game_preferences.h"
#include "ui/puck_button.h"

namespace velmo::testing {

class GameScreenFixture : public GameAppFixture {
protected:
    using Node = platform::ui2d::Node;

    void SetUp() override {
        GameAppFixture::SetUp();
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }

    // The app's game screen, with the sheets it owns.
    GameScreen& Game() { return GameAppScreens::Of(*app).Game(); }

    void StartLocal(BotDifficulty level, bool hotseat) {
        app->Match().Training()->Configure(level, hotseat);
        app->Match().Training()->StartNew();
        app->Match().BindTraining();
        app->Nav().ShowGame();
        Frame();
    }

    // One frame with extra real time, so that the computer's pauses pass quickly.
    void Step(double extra = 0) {
        if (extra > 0) clock.Advance(extra);
        Frame();
    }
    void Settle(int frames = 400) {
        for (int i = 0; i < frames && app->Services().Board()->IsAnimating(); ++i) Step(0.05);
    }

    static Node* FindNamed(Node& root, const std::string& name) {
        if (root.Name() == name && root.ActiveInHierarchy()) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (Node* found = FindNamed(root.Child(i), name)) return found;
        return nullptr;
    }
    Node* Named(const std::string& name) { return FindNamed(canvas.Root(), name); }

    // A finger down and up on the middle of the named control; false when it is not there.
    bool Tap(const std::string& name) {
        canvas.ForceLayout();
        Node* node = Named(name);
        if (!node) return false;
        const auto rect = node->ScreenRect();
        return TapAt(rect.X + rect.Width / 2, rect.Y + rect.Height / 2);
    }
    bool TapAt(float x, float y) {
        platform::InputEvent down;
        down.Kind = platform::InputKind::FingerDown;
        down.Finger = 1;
        down.X = x;
        down.Y = y;
        canvas.HandleInput(down);
        Frame();
        platform::InputEvent up = down;
        up.Kind = platform::InputKind::FingerUp;
        canvas.HandleInput(up);
        Frame();
        return true;
    }
    bool Interactable(const std::string& name) {
        Node* node = Named(name);
        if (!node) return false;
        auto* control = node->GetComponent<platform::ui2d::Selectable>();
        return control && control->Interactable() && platform::ui2d::GroupsAllowInteraction(*node);
    }

    // The first "Choose point " button in the open panel, or "".
    std::string FirstPointButton() {
        Node* panel = app->Panel().Open();
        if (!panel) return {};
        std::string found;
        Visit(*panel, [&](Node& node) {
            if (found.empty() && node.ActiveInHierarchy() && node.Name().rfind("Choose point ", 0) == 0)
                found = node.Name();
        });
        return found;
    }
    template <typename F>
    static void Visit(Node& node, F&& visit) {
        visit(node);
        for (int i = 0; i < node.ChildCount(); ++i) Visit(node.Child(i), visit);
    }
    std::string FirstRouteButton() {
        Node* panel = app->Panel().Open();
        if (!panel) return {};
        std::string found;
        Visit(*panel, [&](Node& node) {
            if (found.empty() && node.Name().rfind("Move choice ", 0) == 0) found = node.Name();
        });
        return found;
    }

    // Plays the device's turns with taps until the game ends or the frame budget runs out: point
    // buttons of the precision panel, the route picker, then the finish action (the puck every
    // `puckEvery`-th turn, after closing the panel to look at the board).
    int PlayToTheEnd(int frameBudget, int puckEvery) {
        int turns = 0;
        IMatchSession& session = *app->Match().ActiveMatch();
        for (int frame = 0; frame < frameBudget && !session.IsFinished(); ++frame) {
            if (app->Services().Board()->IsAnimating()) {
                Step(0.05);
                continue;
            }
            if (Game().MoveChoices().moveChoiceSession) {
                const std::string route = FirstRouteButton();
                EXPECT_FALSE(route.empty());
                Tap(route);
                Tap("Apply route");
                continue;
            }
            const BoardSnapshotPtr snapshot = session.Snapshot();
            if (Game().Precision().precisionSession && snapshot && snapshot->InputEnabled) {
                if (snapshot->CanConfirm) {
                    ++turns;
                    if (puckEvery > 0 && turns % puckEvery == 0) {
                        Tap("View selected point");
                        EXPECT_EQ(app->Panel().Open(), nullptr);
                        EXPECT_EQ(app->Match().Hud()->Confirm()->State(), PuckState::Ready);
                        Tap("Finish turn");
                        ++puckTurns;
                        EXPECT_FALSE(session.CanConfirm()) << "the puck did not finish the turn";
                    } else {
                        EXPECT_TRUE(Interactable("Precise confirm"));
                        Tap("Precise confirm");
                    }
                    continue;
                }
                const std::string point = FirstPointButton();
                if (!point.empty()) {
                    Tap(point);
                    continue;
                }
                if (Named("Precise bear off")) {
                    Tap("Precise bear off");
                    continue;
                }
            }
            Step(0.05);
        }
        return turns;
    }
    int puckTurns = 0;
};

}  // namespace velmo::testing
