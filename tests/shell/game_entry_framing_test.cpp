// Every way into a game frames the board for play: from the computer sheet at each level, the two-player
// sheet, the sheet that replaces a saved game (new game and keep), Home's continue, the ranked queue
// and the rating section. Each road taps the controls a player taps, against the whole local backend,
// and then checks the board's framing and that the home backdrop has gone.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui2d/node.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/game_framing_check.h"
#include "shell/local_backend_app_fixture.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

struct Road {
    const char* name;
    bool savedGame;  // a game against the computer is under way before the road starts
    std::vector<std::string> taps;
    bool online;     // the road ends in a ranked match
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class GameEntryFraming : public LocalBackendAppFixture, public ::testing::WithParamInterface<Road> {
protected:
    void Settle() {
        for (int i = 0; i < 30; ++i) Frame();
    }
    static Node* Search(Node& node, const std::string& name) {
        if (node.Name() == name && node.ActiveInHierarchy() && node.GetComponent<UiControl>()) return &node;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (Node* found = Search(node.Child(i), name)) return found;
        return nullptr;
    }
    void Tap(const std::string& name) {
        UiControl* control = nullptr;
        ASSERT_TRUE(FramesUntil([&] {
            Node* node = Search(canvas.Root(), name);
            control = node ? node->GetComponent<UiControl>() : nullptr;
            return control && control->IsInteractable();
        })) << "no usable \"" << name << "\" on " << app->CurrentScreen;
        control->Activate();
        Frame();
    }
};

TEST_P(GameEntryFraming, TheBoardTakesTheGameFraming) {
    const Road& road = GetParam();
    VelmoApp& shell = *app;
    if (road.savedGame) {
        auto* training = shell.Training.Get();
        ASSERT_NE(training, nullptr);
        training->Configure(BotDifficulty::Beginner, false);
        shell.StartNewTraining();
        ASSERT_TRUE(training->HasGame());
    }
    shell.ShowHome();
    Settle();
    ASSERT_EQ(shell.CurrentScreen, "Home");
    ASSERT_TRUE(shell.Board->IsHomeShowcaseView());
    for (const auto& tap : road.taps) {
        Tap(tap);
        if (HasFatalFailure()) return;
    }
    if (road.online) {
        ASSERT_TRUE(FramesUntil([&] { return shell.online && shell.online->HasMatch(); }));
    }
    ASSERT_TRUE(FramesUntil([&] { return shell.CurrentScreen == "Game"; }, 5)) << "on " << shell.CurrentScreen;
    // The home screen fades out over some frames; whatever it does meanwhile must not reframe the board.
    Settle();
    EXPECT_TRUE(HasGameFraming(*shell.Board, scene, 1280, 720));
    EXPECT_EQ(shell.homeView.Get(), nullptr) << "the home screen is still there";
}

const Road Roads[] = {
    {"ComputerBeginner", false, {"Computer", "Difficulty Beginner", "Start offline"}, false},
    {"ComputerIntermediate", false, {"Computer", "Difficulty Intermediate", "Start offline"}, false},
    {"ComputerExpert", false, {"Computer", "Difficulty Expert", "Start offline"}, false},
    {"TwoPlayers", false, {"Hotseat", "Start offline"}, false},
    {"ReplaceWithANewGame", true, {"Computer", "Start offline", "Replace offline save"}, false},
    {"ReplaceSheetKeepsTheSave", true, {"Hotseat", "Start offline", "Keep offline save"}, false},
    {"HomeContinue", true, {"Home primary"}, false},
    {"RankedQueue", false, {"Ranked"}, true},
    {"RatingSection", false, {"Profile", "Meta tab Ladder", "Ranking play"}, true},
};

INSTANTIATE_TEST_SUITE_P(Entries, GameEntryFraming, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo::testing
