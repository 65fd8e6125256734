// The home screen and game start on the app object: the first-run offer, texts with and without a
// saved game, the offline setup, its level rows and the board behind it, the replace-save sheet, the
// unreadable save, and online match ids.
#include "home/home_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "board/board_view.h"
#include "game_screen/game_app_fixture.h"
#include "home/game_start.h"
#include "home/home_screen_layout.h"
#include "home/rules/game_start_rules.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "sessions/local_match_controller.h"
#include "sessions/training_save.h"
#include "shell/game_panel.h"
#include "shell/app/velmo_app.h"
#include "ui/localized_text_label.h"
#include "ui/text_action.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Runs the home screen inside the app object from GameAppFixture. Preferences and save files that
// the app should find at launch have to be written before Start is called; changes made later go
// through the app's own screens and navigation.
class HomeScreenTest : public GameAppFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here before going on.
        if (IsSkipped()) return;
        // Tests below compare labels with literal English texts, so the language can't be left to
        // the machine or to an earlier test.
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
    }
    VelmoApp& Start() {
        VelmoApp& shell = Create();
        Frame();
        Frame();
        return shell;
    }
    // Dereferences the app, so it may be used only after Start. Drawing below checks for a missing
    // app first and returns null.
    HomeScreen& Home() { return GameAppScreens::Of(*app).Home(); }
    GameStart& Starting() { return GameAppScreens::Of(*app).Start(); }
    Node* Drawing() {
        // The view is looked up again on each call, so tests get the current drawing and not one
        // kept from before a change of screen.
        auto* layout = app ? Home().homeView.Get() : nullptr;
        return layout ? layout->GetNode().FindChild("Home drawing") : nullptr;
    }
    std::string LabelOf(Node* action) {
        auto* control = action ? action->GetComponent<TextAction>() : nullptr;
        // The placeholder turns a missing node, control or label into a readable mismatch in
        // EXPECT_EQ instead of a null access.
        return control && control->Label() ? control->Label()->Text() : std::string("<none>");
    }
    // Activates the control directly, without a touch position or hit test, and then runs one
    // frame so the result can be seen. A failed ASSERT here leaves only Tap; the calling test
    // continues.
    void Tap(Node* node) {
        ASSERT_NE(node, nullptr);
        auto* control = node->GetComponent<UiControl>();
        ASSERT_NE(control, nullptr);
        control->Activate();
        Frame();
    }
    // A game against the computer with one turn played, saved on disk.
    void PlayOneTurn(VelmoApp& shell) {
        auto* training = shell.Match().Training().Get();
        // Configures the match itself and bypasses the setup sheet, so the level chosen for the
        // next game is left alone. The saved-game test depends on this.
        training->Configure(BotDifficulty::Beginner, false);
        shell.Nav().StartNewTraining();
        ASSERT_TRUE(training->HasGame());
    }
};

TEST_F(HomeScreenTest, FirstRunOffersTheLessonsAndHidesTheModes) {
    VelmoApp& shell = Start();
    EXPECT_TRUE(Starting().ShouldShowFirstRun());
    // The fallback of -1 tells a missing key from a stored 0: starting the app must have written
    // the 0, which stands for a first run offered but not yet answered.
    EXPECT_EQ(preferences.GetInt(game_start::FirstRunChoiceKey, -1), 0);
    ASSERT_NE(Drawing(), nullptr);
    Node* learn = Drawing()->FindChild("First run learn");
    ASSERT_NE(learn, nullptr);
    // The main action has a different node name on the first run, so the usual one must be absent
    // and not just hidden.
    EXPECT_EQ(Drawing()->FindChild("Home primary"), nullptr);
    EXPECT_EQ(LabelOf(learn), "Learn to play");
    // The modes and the library are still built on the first run. They exist as inactive nodes,
    // which is why the active flag is checked and not whether they are found.
    EXPECT_FALSE(Drawing()->FindChild("Home modes viewport")->ActiveSelf());
    EXPECT_FALSE(Drawing()->FindChild("Training library")->ActiveSelf());
    EXPECT_TRUE(Drawing()->FindChild("First run computer")->ActiveSelf());
    // With the training library hidden, the collection starts at the menu's left edge.
    EXPECT_EQ(Home().homeView->Geometry().Collection.X, Home().homeView->Geometry().MenuLeft);

    // The quick start takes the choice and starts a beginner game (once the screen has faded in).
    for (int i = 0; i < 40; ++i) Frame();
    Tap(Drawing()->FindChild("First run computer"));
    EXPECT_FALSE(Starting().ShouldShowFirstRun());
    // Answering the offer changes the stored choice from 0 to 1, and the level is stored with it:
    // 0 is Beginner, as 2 is Expert in the setup test.
    EXPECT_EQ(preferences.GetInt(game_start::FirstRunChoiceKey, -1), 1);
    EXPECT_EQ(preferences.GetInt(game_start::ChosenDifficultyKey, -1), 0);
    EXPECT_EQ(shell.Match().ActiveMatch(), shell.Match().Training().Get());
    EXPECT_TRUE(shell.Match().Training()->HasGame());
}

// The quick start says what it starts, in both languages: a game against the computer at the level
// the game gets (never lessons, which the primary action offers).
TEST_F(HomeScreenTest, TheQuickStartNamesTheGameItStarts) {
    VelmoApp& shell = Start();
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "en" : "ru");
        GameLocale::SetLanguage(language);
        // Gives the labels a few frames to take up the new language. The expected texts are
        // resolved after the switch too, so both sides are in the same language.
        for (int i = 0; i < 3; ++i) Frame();
        const std::string text = LabelOf(Drawing()->FindChild("First run computer"));
        EXPECT_NE(text.find(L::T("home.play_computer").Resolve()), std::string::npos) << text;
        EXPECT_NE(text.find(game_start::DifficultyName(BotDifficulty::Beginner).Resolve()), std::string::npos)
            << text;
        EXPECT_EQ(text.find(L::T("home.three_lessons").Resolve()), std::string::npos) << text;
    }
    GameLocale::SetLanguage(UiLanguage::English);
    for (int i = 0; i < 40; ++i) Frame();
    Tap(Drawing()->FindChild("First run computer"));
    ASSERT_TRUE(shell.Match().Training()->HasGame());
    EXPECT_FALSE(shell.Match().Training()->IsLesson());
    EXPECT_FALSE(shell.Match().Training()->Hotseat());
    EXPECT_EQ(shell.Match().Training()->Difficulty(), BotDifficulty::Beginner);
}

TEST_F(HomeScreenTest, FirstRunLessonsOpenTheFirstUnfinishedOne) {
    // Two lessons are marked as done and the choice is stored as 0, so the offer still stands when
    // the app starts.
    preferences.SetInt(std::string(LocalMatchController::LessonCompleteKeyPrefix) + "first-route", 1);
    preferences.SetInt(std::string(LocalMatchController::LessonCompleteKeyPrefix) + "one-from-head", 1);
    preferences.SetInt(game_start::FirstRunChoiceKey, 0);
    VelmoApp& shell = Start();
    ASSERT_TRUE(Starting().ShouldShowFirstRun());
    Home().HomeMainAction();
    EXPECT_TRUE(Starting().firstRunLessonsActive);
    // The running lesson course is kept twice, as a flag in memory and as a stored 1, and both
    // must be set by the main action.
    EXPECT_EQ(preferences.GetInt(game_start::FirstRunLessonsKey, -1), 1);
    ASSERT_NE(shell.Match().Training()->CurrentLesson(), nullptr);
    EXPECT_EQ(shell.Match().Training()->CurrentLesson()->Id(), "split-the-dice");
    // The index counts from 0, so the third lesson is 2. An unknown id throws instead of falling
    // back to a first lesson.
    EXPECT_EQ(GameStart::FirstRunLessonIndex("split-the-dice"), 2);
    EXPECT_THROW(GameStart::FirstRunLessonIndex("no-such-lesson"), InvalidOperationError);
}

TEST_F(HomeScreenTest, SavedGameIsOfferedToContinueWithItsCaption) {
    // A stored 1 means the first-run offer has been answered, so the normal home screen with its
    // modes is built.
    preferences.SetInt(game_start::FirstRunChoiceKey, 1);
    VelmoApp& shell = Start();
    PlayOneTurn(shell);
    shell.Nav().ShowHomeScreen();
    Frame();
    Node* primary = Drawing()->FindChild("Home primary");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(LabelOf(primary), "Continue game");
    auto* caption = primary->Find("Main caption")
                        ? primary->Find("Main caption")->GetComponent<LocalizedTextLabel>()
                        : nullptr;
    ASSERT_NE(caption, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows the turn number is left open.
    EXPECT_EQ(caption->Text().rfind("Computer · turn 1 · ", 0), 0u) << caption->Text();
    EXPECT_TRUE(Drawing()->FindChild("Home modes viewport")->ActiveSelf());
    auto* detail = Drawing()->Find("Home modes viewport/Home modes/Computer/Mode detail");
    ASSERT_NE(detail, nullptr);
    // The saved game is at Beginner, yet the row says Intermediate: it shows the level a new game
    // would get, not the level of the save.
    EXPECT_EQ(detail->GetComponent<LocalizedTextLabel>()->Text(), "Intermediate");
    auto* name = Drawing()->FindChild("Player name");
    EXPECT_EQ(name->GetComponent<LocalizedTextLabel>()->Text(), "Guest");
    // The initial may sit directly under the profile or inside a Visual node, so both paths are
    // tried. Its G is the first letter of Guest.
    auto* initial = Drawing()->Find("Profile/Visual/Profile initial");
    if (!initial) initial = Drawing()->Find("Profile/Profile initial");
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(initial->GetComponent<LocalizedTextLabel>()->Text(), "G");

    // The primary action resumes the game; the board previews its position meanwhile.
    Home().HomeMainAction();
    EXPECT_EQ(shell.Match().ActiveMatch(), shell.Match().Training().Get());
}

TEST_F(HomeScreenTest, OfflineSetupKeepsTheChosenLevel) {
    preferences.SetInt(game_start::FirstRunChoiceKey, 1);
    VelmoApp& shell = Start();
    // The opponent is chosen first because the setup sheet is built from it. StartTraining then
    // opens that sheet and doesn't start a game.
    shell.Home().Offline().ChooseComputer();
    Starting().StartTraining();
    ASSERT_TRUE(shell.Panel().IsOpen());
    EXPECT_EQ(shell.Panel().Open()->Name(), "Offline setup");
    Node* expert = shell.Panel().Open()->Find(
        "Game panel safe content/Game panel frame/Game panel viewport/Game panel content/Difficulty Expert");
    ASSERT_NE(expert, nullptr);
    // The count of writes is taken around each tap: the first must raise it, and the repeated one
    // must leave it exactly the same.
    const int saves = preferences.SaveCount();
    Tap(expert);
    EXPECT_EQ(Starting().chosenDifficulty, BotDifficulty::Expert);
    EXPECT_EQ(preferences.GetInt(game_start::ChosenDifficultyKey, -1), 2);
    EXPECT_TRUE(expert->FindChild("Selected level")->ActiveSelf());
    EXPECT_GT(preferences.SaveCount(), saves);
    const int after = preferences.SaveCount();
    Tap(expert);  // the chosen level again: nothing changes, nothing is stored
    EXPECT_EQ(preferences.SaveCount(), after);
    // Levels run from 0 to 2 here, so 3 is the first value past Expert and must be refused with an
    // exception.
    EXPECT_THROW(Starting().SaveChosenDifficulty(static_cast<BotDifficulty>(3)), ArgumentOutOfRangeError);

    // Two players: no level rows.
    shell.Home().Offline().ChooseHotseat();
    // Builds the sheet directly with an empty notice, replacing the one opened above, so the
    // search below looks at the version for two players.
    Starting().BuildOfflineSetup(UiText{});
    EXPECT_EQ(
        shell.Panel().Open()->Find("Game panel safe content/Game panel frame/Game panel viewport/Game panel "
                                   "content/Difficulty Expert"),
        nullptr);
}

// The board behind a new game's sheet shows where that game begins; Home's own preview (here a saved
// game against the computer, well on its way) comes back when the sheet closes.
TEST_F(HomeScreenTest, NewGameSheetsShowTheStartingPosition) {
    preferences.SetInt(game_start::FirstRunChoiceKey, 1);
    TrainingSaveRecord record;
    record.Version = 1;
    record.Difficulty = static_cast<int>(BotDifficulty::Beginner);
    // Positive numbers are one side's checkers and negative the other's. 9 + 6 and 11 + 4 both
    // make 15, so every checker is on the board, and the position can't be mistaken for the
    // starting one.
    std::vector<int> points(24, 0);
    points[5] = 9;
    points[17] = -11;
    points[20] = 6;
    points[2] = -4;
    record.Points = points;
    record.WhiteTurns = 12;
    record.BlackTurns = 12;
    record.FirstDie = 6;
    record.SecondDie = 5;
    record.StatsVersion = 1;
    // Written before Start, so the app finds the save when it first builds the home screen.
    TrainingSaveFile(data.Path()).Write(record);
    VelmoApp& shell = Start();
    BoardView* board = shell.Services().Board().Get();
    ASSERT_NE(board, nullptr);
    // Reads the board's current snapshot at each call. Without a snapshot it returns an empty
    // list, which fails the comparison instead of dereferencing null.
    auto pointsShown = [&] {
        const BoardSnapshotPtr& shown = board->CurrentSnapshot();
        return shown ? std::vector<int>(shown->Points.begin(), shown->Points.end()) : std::vector<int>{};
    };
    ASSERT_EQ(pointsShown(), points) << "the home screen previews the saved game";
    const auto start = BoardSnapshot::Initial().Points;
    const std::vector<int> initial(start.begin(), start.end());

    // Both kinds of game run on the same app, so the second pass also shows that closing the first
    // sheet left Home able to restore its preview again.
    for (const bool hotseat : {true, false}) {
        SCOPED_TRACE(hotseat ? "two players" : "computer");
        if (hotseat)
            shell.Home().Offline().ChooseHotseat();
        else
            shell.Home().Offline().ChooseComputer();
        Starting().StartTraining();
        ASSERT_TRUE(shell.Panel().IsOpen());
        ASSERT_EQ(shell.Panel().Open()->Name(), "Offline setup");
        Frame();
        EXPECT_EQ(pointsShown(), initial);
        // Refreshing Home's texts while the sheet is open (a level chosen) keeps the new game's board.
        Home().UpdateHomeActions();
        EXPECT_EQ(pointsShown(), initial);
        // Closing the sheet gives the board back to Home, and a frame runs before the saved
        // position is expected there.
        shell.Panel().CloseDialog();
        Frame();
        EXPECT_EQ(pointsShown(), points);
    }
}

TEST_F(HomeScreenTest, StartingOverAnUnfinishedSaveAsksFirst) {
    preferences.SetInt(game_start::FirstRunChoiceKey, 1);
    VelmoApp& shell = Start();
    PlayOneTurn(shell);
    shell.Nav().ShowHomeScreen();
    // Asks for a different level while an unfinished save exists. The sheet must open before
    // anything is replaced.
    Starting().BeginTraining(BotDifficulty::Expert, false);
    ASSERT_TRUE(shell.Panel().IsOpen());
    EXPECT_EQ(shell.Panel().Open()->Name(), "Replace offline save");
    // The confirming button has the same name as the sheet, so the full path is used to prove that
    // the button itself is there.
    EXPECT_NE(shell.Panel().Open()->Find(
                  "Game panel safe content/Game panel frame/Game panel actions/Replace offline save"),
              nullptr);
}

TEST_F(HomeScreenTest, UnreadableSaveLeadsBackToTheSetupWithItsNotice) {
    preferences.SetInt(game_start::FirstRunChoiceKey, 1);
    {
        // The stream is in its own block so that it is closed and flushed before the app reads the
        // file.
        std::ofstream file(data.Path() / TrainingSaveFile::FileName);
        file << "{ not a save";
    }
    VelmoApp& shell = Start();
    // An unreadable file still counts as a save and carries a flag, so Home can tell it from no
    // save at all and ask the player to check it.
    ASSERT_TRUE(Home().homeSave.has_value());
    EXPECT_TRUE(Home().homeSave->IsUnreadable);
    auto* caption = Drawing()->Find("Home primary/Main caption");
    if (!caption) caption = Drawing()->Find("Home primary/Visual/Main caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetComponent<LocalizedTextLabel>()->Text(), "Computer · check your save");
    // Resuming can't load this game, so it opens the setup sheet with the reason shown in its
    // feedback line.
    shell.Nav().ResumeTraining();
    ASSERT_TRUE(shell.Panel().IsOpen());
    EXPECT_EQ(shell.Panel().Open()->Name(), "Offline setup");
    auto* notice = shell.Panel().Open()->Find(
        "Game panel safe content/Game panel frame/Game panel viewport/Game panel content/Offline feedback");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->GetComponent<LocalizedTextLabel>()->Text().find("could not"), std::string::npos)
        << notice->GetComponent<LocalizedTextLabel>()->Text();
}

TEST_F(HomeScreenTest, OnlyCanonicalMatchIdsOpen) {
    VelmoApp& shell = Start();
    // Taken before the loop, so each refused id is compared with the same session and an earlier
    // one can't shift the baseline.
    IMatchSession* before = shell.Match().ActiveMatch();
    // Among these are an empty id, one with capital letters, a relative path and one in braces.
    // Each must leave both the active match and the screen unchanged.
    for (const char* id : {"", "00000000-0000-0000-0000-000000000000", "ABCDEF01-2345-6789-abcd-ef0123456789",
                           "../me", "{a1b2c3d4-0000-4000-8000-000000000001}"}) {
        shell.Nav().OpenOnlineMatch(id);
        EXPECT_EQ(shell.Match().ActiveMatch(), before) << id;
        EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home) << id;
    }
}

TEST(HomeInitial, FirstCharacterUpperCased) {
    // An empty name and one of blanks only both give a question mark, so the profile always has
    // something to show.
    EXPECT_EQ(HomeScreenLayout::InitialOf(""), "?");
    EXPECT_EQ(HomeScreenLayout::InitialOf("   "), "?");
    EXPECT_EQ(HomeScreenLayout::InitialOf("  mira"), "M");
    // Two bytes in UTF-8, so the first character has to be decoded and upper-cased as a whole, not
    // byte by byte.
    EXPECT_EQ(HomeScreenLayout::InitialOf("ёлка"), "Ё");
    EXPECT_EQ(HomeScreenLayout::InitialOf("анна"), "А");
    // The base letter is upper-cased and its combining accent is kept with it, so the result is
    // two code points shown as one character.
    EXPECT_EQ(HomeScreenLayout::InitialOf("e\u0301mile"), "E\u0301");  // a combined character stays whole
    EXPECT_EQ(HomeScreenLayout::InitialOf("7 dice"), "7");
}

}  // namespace
}  // namespace velmo::testing
