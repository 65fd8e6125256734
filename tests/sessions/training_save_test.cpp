// The save file: what is written, resuming with its checks and repairs, summaries, the preview and
// the playing-time statistics. A refused file is never deleted or rewritten and never disturbs the
// game that is loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "common/log.h"
#include "sessions/session_harness.h"
#include "support/log_capture.h"

namespace velmo {
namespace {

using testing::SaveText;
using testing::SessionHarness;

// Exercises the training save through real files in a temporary folder: a session plays or a test
// lays a file down by hand, then the same or a new session reads it back. Most cases compare the
// outcomes of resume, summary and preview for one file, and check that reading leaves the file as
// it was. Saves may still be pending after a move, so a test has to flush the session before it
// reads or replaces the file. Dice are scripted in the order they are rolled, which fixes which
// moves are legal.
struct SaveFile : ::testing::Test {
    SessionHarness harness;
    // Declared after the harness because it is built from it and keeps pointers to its clock and
    // preferences. It is also destroyed first for that reason.
    std::unique_ptr<LocalMatchController> session = harness.Make();
    testing::LogCapture warningLog{LogLevel::Warning};
    std::vector<std::string>& warnings = warningLog.lines;

    // SaveText flushes the session before reading, so the result includes the latest move.
    nlohmann::json SavedJson() const { return nlohmann::json::parse(harness.SaveText(*session)); }
};

TEST_F(SaveFile, ANewGameIsWrittenAtOnceWithEveryKeyInOrder) {
    // The first pair is the opening roll, with White to move.
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Expert, true);
    session->StartNew();
    auto text = harness.SaveText(*session);
    const char* keys[] = {"version",        "difficulty",     "whiteOff",       "blackOff",    "toMove",
                          "firstPlayer",    "whiteTurns",     "blackTurns",     "firstDie",    "secondDie",
                          "statsVersion",   "ownDoubleTurns", "elapsedSeconds", "hotseat",     "hasLastPass",
                          "lastPassPlayer", "lastPassFirst",  "lastPassSecond", "lastPassPly", "points",
                          "draft",          "gestureSizes"};
    std::size_t at = 0;
    for (const char* key : keys) {
        // Each search starts where the previous key was found, so a key in the wrong place fails
        // just like a missing one. The quotes and the colon keep a key from matching inside a
        // longer name.
        auto found = text.find(std::string("\"") + key + "\":", at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    auto json = SavedJson();
    EXPECT_EQ(json["version"], 1);
    EXPECT_EQ(json["difficulty"], 2);
    EXPECT_EQ(json["firstDie"], 5);
    EXPECT_EQ(json["secondDie"], 3);
    EXPECT_EQ(json["hotseat"], true);
    EXPECT_EQ(json["hasLastPass"], false);
    // Without a pass the player is written as -1, since 0 and 1 are the two sides.
    EXPECT_EQ(json["lastPassPlayer"], -1);
    EXPECT_EQ(json["points"][0], 15);
    EXPECT_EQ(json["points"][12], -15);
    // The temporary file becomes the save by renaming, so a leftover would mean that the write did
    // not finish.
    EXPECT_FALSE(std::filesystem::exists(platform::AtomicFile::TempPathFor(harness.SavePath())));
}

TEST_F(SaveFile, AGestureOfTwoStepsIsSavedAndResumedAsOne) {
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    // A single gesture that uses both dice: 0 to 3 with the 3, then 3 to 8 with the 5. The draft
    // holds two steps and the gesture list one entry of 2.
    ASSERT_TRUE(session->MoveFromTo(0, 8));
    auto json = SavedJson();
    ASSERT_EQ(json["draft"].size(), 2u);
    EXPECT_EQ(json["draft"][0], (nlohmann::json{{"from", 0}, {"to", 3}, {"die", 3}}));
    EXPECT_EQ(json["gestureSizes"], nlohmann::json::array({2}));

    // A second session on the same folder knows nothing but the file, so whatever it shows was
    // saved.
    auto resumed = harness.Make();
    ASSERT_TRUE(resumed->TryResume());
    EXPECT_EQ(resumed->Draft(), session->Draft());
    EXPECT_EQ(resumed->GestureSizes(), (std::vector<int>{2}));
    EXPECT_EQ(resumed->Status(), "Game restored");
    EXPECT_EQ(resumed->Snapshot()->Presentation->Kind, BoardPresentationKind::Reset);
    EXPECT_EQ(resumed->Snapshot()->Points[8], 1);
    EXPECT_TRUE(resumed->CanConfirm());
    // One undo takes back both steps. Had the gesture size been lost, the first step would remain
    // in the draft.
    resumed->Undo();
    EXPECT_TRUE(resumed->Draft().empty());
}

TEST_F(SaveFile, UndoAndConfirmRewriteTheFile) {
    // The second pair is Black's roll, drawn when White confirms. That is why the file shows a
    // first die of 2 afterwards.
    harness.bytes->Dice({5, 3, 2, 4});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    session->MoveFromTo(0, 3);
    EXPECT_EQ(SavedJson()["draft"].size(), 1u);
    session->Undo();
    EXPECT_EQ(SavedJson()["draft"].size(), 0u);
    session->MoveFromTo(0, 8);
    session->Confirm();
    auto json = SavedJson();
    // Two people share the board in this game, so Black waits for input and no computer move
    // changes the file before it is read.
    EXPECT_EQ(json["toMove"], 1);
    EXPECT_EQ(json["whiteTurns"], 1);
    EXPECT_EQ(json["firstDie"], 2);
    EXPECT_EQ(json["points"][8], 1);
    EXPECT_EQ(json["draft"].size(), 0u);
}

// Files that are refused, and files whose parts are repaired on resume.
struct BadFile {
    const char* name;
    std::string text;
};

// Takes a plain function pointer, which is enough because the edits capture nothing.
std::string With(void (*edit)(SaveText&)) {
    SaveText save;
    edit(save);
    return save.Text();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    // An edit that found nothing would return a good file and test nothing, so a missing pattern
    // fails here. ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Every file goes through resume, preview and summary while a game with an open draft is loaded.
// The state, snapshot and draft must be the same afterwards, and so must the text on disk.
TEST_F(SaveFile, RefusedFilesLeaveTheLoadedGameAndTheFileAlone) {
    const SaveText good;
    const BadFile files[] = {
        {"unparsable", "{\"version\":1,"},
        {"not an object", "[1,2,3]"},
        {"empty", ""},
        {"wrong version", Replace(good.Text(), "\"version\":1", "\"version\":2")},
        {"no version", Replace(good.Text(), "\"version\":1,", "")},
        {"no points",
         Replace(good.Text(), ",\"points\":[15,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]", "")},
        {"fourteen white checkers",
         With([](SaveText& s) { s.points = "[14,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]"; })},
        {"23 points",
         With([](SaveText& s) { s.points = "[15,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]"; })},
        {"a point of 16",
         With([](SaveText& s) { s.points = "[16,-1,0,0,0,0,0,0,0,0,0,0,-14,0,0,0,0,0,0,0,0,0,0,0]"; })},
        {"die 7", With([](SaveText& s) { s.secondDie = 7; })},
        {"die 0", With([](SaveText& s) { s.firstDie = 0; })},
        {"side to move 2", With([](SaveText& s) { s.toMove = 2; })},
        {"turn counts out of step", With([](SaveText& s) {
             // The sides alternate, so their turn counts can differ by one at most. Here they are
             // 2 and 5.
             s.whiteTurns = 2;
             s.blackTurns = 5;
         })},
        {"negative off count", With([](SaveText& s) { s.whiteOff = -1; })},
        {"opening double", With([](SaveText& s) {
             // With no turns played, 3-3 would be the opening roll, which cannot be a double. In
             // the default file with six turns each it would pass.
             s.whiteTurns = 0;
             s.blackTurns = 0;
             s.firstDie = 3;
             s.secondDie = 3;
         })},
        {"draft die 9", With([](SaveText& s) { s.draft = R"([{"from":0,"to":3,"die":9}])"; })},
        {"draft from 30", With([](SaveText& s) { s.draft = R"([{"from":30,"to":3,"die":3}])"; })},
        {"points as text", With([](SaveText& s) { s.points = "\"fifteen\""; })},
        {"fractional count",
         With([](SaveText& s) { s.points = "[14.5,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0.5]"; })},
        {"huge number", With([](SaveText& s) { s.extra = ",\"whiteTurns\":1e30"; })},
        {"turn counts at the reader's limit", With([](SaveText& s) {
             // The counts are equal, so only their size is wrong. Their sum, 2147483646, still
             // fits a 32-bit int, so the file is not refused because of an overflow.
             s.whiteTurns = 1073741823;
             s.blackTurns = 1073741823;
         })},
        {"turn counts past any real game", With([](SaveText& s) {
             // One above the largest count that another test resumes from, which pins the bound
             // from both sides.
             s.whiteTurns = 1000001;
             s.blackTurns = 1000001;
         })},
        {"hotseat as number", Replace(good.Text(), "\"hotseat\":true", "\"hotseat\":1")},
    };
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    // Leaves one step in the draft, so a refused file that cleared the draft would be noticed.
    session->MoveFromTo(0, 3);
    session->FlushSave();  // the files below are laid down by hand
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto state = session->State();
        const auto snapshot = session->Snapshot();
        const auto draft = session->Draft();
        harness.WriteSave(file.text);
        // Cleared for each file, so the count below covers only the three reads of this one.
        warnings.clear();

        EXPECT_FALSE(session->TryResume());
        EXPECT_EQ(session->State(), state);
        EXPECT_EQ(session->Snapshot(), snapshot);
        EXPECT_EQ(session->Draft(), draft);
        BoardSnapshot preview;
        EXPECT_FALSE(session->TryGetSavedPreview(preview));
        auto summary = session->SavedGameSummary();
        ASSERT_TRUE(summary.has_value());
        // Home never offers to continue a file that does not resume.
        EXPECT_TRUE(summary->IsUnreadable);
        // A damaged save still counts as present; the summary is what marks it as unreadable.
        EXPECT_TRUE(session->HasSavedGame());
        // The name is turned into a string because comparing two char pointers would compare
        // addresses. The version cases are left out, so nothing is asserted about their warnings.
        if (std::string(file.name) != "wrong version" && std::string(file.name) != "no version") {
            // One line for all three reads: the same damaged file is reported once, not at every
            // look.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind("Training save could not be restored: ", 0), 0u) << warnings[0];
        }
        EXPECT_EQ(harness.SaveText(*session), file.text) << "the file was changed";
    }
}

// The start screen relies on the summary, so it must refuse exactly what a resume refuses. The
// third draft has a good first step, which shows that one invalid step is enough.
TEST_F(SaveFile, TheSummaryAndTheResumeAgreeOnADraftWithAnInvalidStep) {
    const std::string drafts[] = {R"([{"from":0,"to":3,"die":9}])", R"([{"from":0,"to":-2,"die":3}])",
                                  R"([{"from":0,"to":3,"die":3},{"from":24,"to":1,"die":5}])"};
    for (const auto& draft : drafts) {
        SCOPED_TRACE(draft);
        SaveText save;
        save.draft = draft;
        harness.WriteSave(save.Text());
        auto fresh = harness.Make();
        auto summary = fresh->SavedGameSummary();
        ASSERT_TRUE(summary);
        EXPECT_TRUE(summary->IsUnreadable);
        EXPECT_FALSE(fresh->TryResume());
    }
    // A valid step that no longer begins a legal turn is no reason to refuse: both read the game.
    SaveText stale;
    // Well formed, but the dice in the file are 3 and 5, so no legal turn begins with a 1. The
    // draft is dropped and the game is kept.
    stale.draft = R"([{"from":0,"to":1,"die":1}])";
    harness.WriteSave(stale.Text());
    auto fresh = harness.Make();
    ASSERT_TRUE(fresh->SavedGameSummary());
    EXPECT_FALSE(fresh->SavedGameSummary()->IsUnreadable);
    EXPECT_TRUE(fresh->TryResume());
    EXPECT_TRUE(fresh->Draft().empty());
}

TEST_F(SaveFile, TurnCountsAtTheReadersBoundStillLeaveTheGameRoomToPlay) {
    SaveText save;
    save.whiteTurns = 1000000;
    save.blackTurns = 1000000;
    harness.WriteSave(save.Text());
    ASSERT_TRUE(session->TryResume());
    // Queued after the resume because the file already holds White's dice, 3 and 5, which carry
    // the checker from 0 to 8. These two are Black's roll, good for 12 to 15.
    harness.bytes->Dice({2, 1});
    ASSERT_TRUE(session->MoveFromTo(0, 8));
    session->Confirm();
    ASSERT_EQ(session->CurrentPlayerIndex(), 1);
    harness.bytes->Dice({4, 6});
    ASSERT_TRUE(session->MoveFromTo(12, 15));
    session->Confirm();
    // Both counts pass the bound by one, so it limits what is read from a file and not how long a
    // loaded game may go on.
    EXPECT_EQ(session->State()->WhiteTurns(), 1000001);
    EXPECT_EQ(session->State()->BlackTurns(), 1000001);
    EXPECT_EQ(session->CurrentPlayerIndex(), 0);
}

TEST_F(SaveFile, AFileThatFailsToResumeLeavesAFreshSessionWithoutAGame) {
    harness.WriteSave(
        With([](SaveText& s) { s.points = "[14,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]"; }));
    // Counts change events, to show that a failed resume is silent for listeners too.
    int changes = 0;
    ScopedSubscription<> counting(session->Changed(), [&] { ++changes; });
    EXPECT_FALSE(session->TryResume());
    EXPECT_FALSE(session->HasGame());
    EXPECT_EQ(session->Snapshot(), nullptr);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(std::filesystem::exists(harness.SavePath()));
}

TEST_F(SaveFile, ASaveLargerThanAnyRealOneIsUnreadableAndNeverReadIn) {
    // A valid save padded past the ceiling: its content would resume, its size says it is damaged.
    SaveText padded;
    // The spaces alone reach the ceiling, so the surrounding fields push the file past it.
    padded.extra = ",\"padding\":\"" + std::string(TrainingSaveFile::MaxBytes, ' ') + "\"";
    harness.WriteSave(padded.Text());
    ASSERT_TRUE(session->SavedGameSummary());
    EXPECT_TRUE(session->SavedGameSummary()->IsUnreadable);
    EXPECT_FALSE(session->TryResume());
    // A sparse 300 MB file costs the test nothing on disk.
    std::filesystem::resize_file(harness.SavePath(), 300u * 1024 * 1024);
    // Asked again because the file has grown since the last answer. A reader that loaded it before
    // looking at its size would pull in all 300 MB here.
    EXPECT_TRUE(session->SavedGameSummary()->IsUnreadable);
    BoardSnapshot preview;
    EXPECT_FALSE(session->TryGetSavedPreview(preview));
    EXPECT_FALSE(session->TryResume());
    EXPECT_FALSE(session->HasGame());
    EXPECT_EQ(std::filesystem::file_size(harness.SavePath()), 300u * 1024 * 1024) << "the file is left alone";
}

TEST_F(SaveFile, NoFileMeansNoSummaryAndNoResume) {
    EXPECT_FALSE(session->TryResume());
    EXPECT_FALSE(session->SavedGameSummary().has_value());
    EXPECT_FALSE(session->HasSavedGame());
    EXPECT_FALSE(session->HasCompletedSave());
    BoardSnapshot preview;
    EXPECT_FALSE(session->TryGetSavedPreview(preview));
    // Having no save is the ordinary state of a first start and is not worth a warning.
    EXPECT_TRUE(warnings.empty());
}

// These files hold a sound position, so only the damaged part is dropped or replaced and the game
// still resumes. Each row lists the draft, gestures, difficulty and pass expected after the
// repair.
TEST_F(SaveFile, PartsThatNoLongerFitAreRepaired) {
    struct Case {
        const char* name;
        void (*edit)(SaveText&);
        std::vector<CheckerMove> draft;
        std::vector<int> gestures;
        BotDifficulty difficulty;
        bool pass;
    };
    const Case cases[] = {
        {"draft that no longer starts a turn",
         [](SaveText& s) {
             // No 4 was rolled, so the step is dropped, and its gesture size goes with it.
             s.draft = R"([{"from":0,"to":4,"die":4}])";
             s.gestureSizes = "[1]";
         },
         {},
         {},
         BotDifficulty::Intermediate,
         false},
        {"gesture sizes that do not sum",
         [](SaveText& s) {
             // The sizes add up to 1 for two steps. Each step then becomes a gesture of its own,
             // giving 1 and 1.
             s.draft = R"([{"from":0,"to":3,"die":3},{"from":3,"to":8,"die":5}])";
             s.gestureSizes = "[1]";
         },
         {CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)},
         {1, 1},
         BotDifficulty::Intermediate,
         false},
        {"a gesture of 0",
         [](SaveText& s) {
             // The sum of 2 is right, but an empty gesture is not allowed, so checking the sum
             // alone would let this through.
             s.draft = R"([{"from":0,"to":3,"die":3},{"from":3,"to":8,"die":5}])";
             s.gestureSizes = "[0,2]";
         },
         {CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)},
         {1, 1},
         BotDifficulty::Intermediate,
         false},
        {"a gesture of 5",
         [](SaveText& s) {
             s.draft = R"([{"from":0,"to":3,"die":3}])";
             s.gestureSizes = "[5]";
         },
         {CheckerMove(0, 3, 3)},
         {1},
         BotDifficulty::Intermediate,
         false},
        {"gesture sizes missing",
         [](SaveText& s) {
             s.draft = R"([{"from":0,"to":3,"die":3}])";
             s.gestureSizes = "null";
         },
         {CheckerMove(0, 3, 3)},
         {1},
         BotDifficulty::Intermediate,
         false},
        {"difficulty 7", [](SaveText& s) { s.difficulty = 7; }, {}, {}, BotDifficulty::Expert, false},
        {"difficulty -3", [](SaveText& s) { s.difficulty = -3; }, {}, {}, BotDifficulty::Beginner, false},
        {"pass kept",
         [](SaveText& s) {
             // The negative ply does not make the pass invalid; only the player and the dice
             // decide that in these rows.
             s.extra =
                 R"(,"hasLastPass":true,"lastPassPlayer":1,"lastPassFirst":2,"lastPassSecond":6,"lastPassPly":-4)";
         },
         {},
         {},
         BotDifficulty::Intermediate,
         true},
        {"pass of player 2",
         [](SaveText& s) {
             s.extra = R"(,"hasLastPass":true,"lastPassPlayer":2,"lastPassFirst":2,"lastPassSecond":6)";
         },
         {},
         {},
         BotDifficulty::Intermediate,
         false},
        {"pass die 0",
         [](SaveText& s) {
             s.extra = R"(,"hasLastPass":true,"lastPassPlayer":1,"lastPassFirst":0,"lastPassSecond":6)";
         },
         {},
         {},
         BotDifficulty::Intermediate,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveText save;
        c.edit(save);
        harness.WriteSave(save.Text());
        auto resumed = harness.Make();
        ASSERT_TRUE(resumed->TryResume());
        EXPECT_EQ(resumed->Draft(), c.draft);
        EXPECT_EQ(resumed->GestureSizes(), c.gestures);
        EXPECT_EQ(resumed->Difficulty(), c.difficulty);
        // The last action has text exactly when the pass survived, so a dropped pass leaves no
        // trace on screen.
        EXPECT_EQ(resumed->LastAction().empty(), !c.pass);
        if (c.pass) {
            EXPECT_EQ(resumed->LastAction(), "Dark has no legal moves · 2/6");
        }
        // Repairs stay in memory. The file changes with the next move, not because it was opened.
        EXPECT_EQ(harness.SaveText(*resumed), save.Text()) << "resuming rewrote the file";
    }
}

TEST_F(SaveFile, SummariesAndThePreviewDescribeTheFile) {
    SaveText save;
    save.hotseat = false;
    save.difficulty = 2;
    save.draft = R"([{"from":0,"to":3,"die":3}])";
    harness.WriteSave(save.Text());
    auto summary = session->SavedGameSummary();
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->IsCompleted);
    EXPECT_FALSE(summary->Hotseat);
    EXPECT_EQ(summary->Difficulty, BotDifficulty::Expert);
    // The ply is the sum of both turn counts, 6 + 6.
    EXPECT_EQ(summary->Ply, 12);
    EXPECT_EQ(summary->CurrentPlayerIndex, 0);
    EXPECT_EQ(summary->DraftStepCount, 1);
    EXPECT_TRUE(session->HasSavedGame());

    BoardSnapshot preview;
    ASSERT_TRUE(session->TryGetSavedPreview(preview));
    // The draft step is already played on the previewed board: one of the 15 checkers has moved
    // from 0 to 3. The 3 is therefore used and the 5 remains.
    EXPECT_EQ(preview.Points[0], 14);
    EXPECT_EQ(preview.Points[3], 1);
    EXPECT_EQ(preview.FirstDie, 3);
    EXPECT_EQ(preview.RemainingDice, (std::vector<int>{5}));
    EXPECT_EQ(preview.DieStates, (std::vector<BoardDieState>{BoardDieState::Used, BoardDieState::Fresh}));
    EXPECT_EQ(preview.CurrentPlayerIndex, 0);
    EXPECT_FALSE(preview.InputEnabled);
    EXPECT_TRUE(preview.Sources.empty());
    // The preview is a still picture, without sources to pick or an animation to play.
    EXPECT_EQ(preview.Presentation, nullptr);
    EXPECT_FALSE(session->HasGame());  // reading the file loads nothing
    EXPECT_FALSE(session->CurrentGameSummary());
}

TEST_F(SaveFile, AFinishedGameResumesWithItsResultAndFrozenTime) {
    SaveText save;
    // White has borne off all 15 checkers and Black none, which makes the win a mars. White moved
    // last, hence seven turns against six and Black to move.
    save.points = "[0,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]";
    save.whiteOff = 15;
    save.toMove = 1;
    save.whiteTurns = 7;
    save.hotseat = false;
    harness.WriteSave(save.Text());
    EXPECT_TRUE(session->HasCompletedSave());
    // A finished game is not offered as one to continue; HasCompletedSave reports it instead.
    EXPECT_FALSE(session->HasSavedGame());
    auto summary = session->SavedGameSummary();
    EXPECT_TRUE(summary->IsCompleted);
    EXPECT_EQ(summary->WinnerPlayerIndex, 0);
    EXPECT_EQ(summary->ResultKind, GameResultKind::Mars);
    EXPECT_EQ(summary->CurrentPlayerIndex, -1);
    BoardSnapshot preview;
    EXPECT_FALSE(session->TryGetSavedPreview(preview));

    ASSERT_TRUE(session->TryResume());
    EXPECT_EQ(session->Status(), "You won · mars");
    EXPECT_EQ(session->CurrentPlayerIndex(), -1);
    EXPECT_TRUE(session->IsFinished());
    // The file names Black as next in a game against the computer, but no search may start once
    // the game is over.
    EXPECT_FALSE(session->IsThinking());
    EXPECT_DOUBLE_EQ(session->ElapsedSeconds(), 12.5);
    // The clock runs on, yet the time must stay at the saved 12.5 s because the game has ended.
    harness.clock.Advance(30);
    EXPECT_DOUBLE_EQ(session->ElapsedSeconds(), 12.5);
    EXPECT_TRUE(session->HasRecordedStatistics());
}

TEST_F(SaveFile, PlayingTimeKeepsCountingAfterAResume) {
    SaveText save;
    save.extra = ",\"elapsedSeconds\":-40";  // a later duplicate key wins in the reader
    harness.WriteSave(save.Text());
    ASSERT_TRUE(session->TryResume());
    // A saved time below zero is raised to zero. The next check confirms it, as 3 s later the
    // total is 3 and not -37.
    EXPECT_GE(session->ElapsedSeconds(), 0.0);
    harness.clock.Advance(3);
    EXPECT_NEAR(session->ElapsedSeconds(), 3.0, 1e-9);

    SaveText noStats;
    // Marks the statistics as not recorded, but the saved time is kept and goes on from 12.5.
    noStats.extra = ",\"statsVersion\":0";
    harness.WriteSave(noStats.Text());
    ASSERT_TRUE(session->TryResume());
    EXPECT_FALSE(session->HasRecordedStatistics());
    EXPECT_DOUBLE_EQ(session->ElapsedSeconds(), 12.5);
    harness.clock.Advance(2);
    EXPECT_DOUBLE_EQ(session->ElapsedSeconds(), 14.5);
}

TEST_F(SaveFile, DoublesRolledForWhiteAreCounted) {
    harness.bytes->Dice({5, 3, 6, 1, 4, 4});  // opening, Black's roll, White's double
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    session->MoveFromTo(0, 8);
    session->Confirm();
    EXPECT_EQ(session->OwnDoubleTurns(), 0);
    // Black's 6-1 can start with either die. The || tries the 1 only if the move with the 6 is
    // refused.
    ASSERT_TRUE(session->MoveFromTo(12, 18) || session->MoveFromTo(12, 13));
    // Plays whatever is legal until the turn is complete, because the test is about the next roll
    // and not about these moves.
    while (!session->CanConfirm()) {
        auto sources = session->Snapshot()->Sources;
        ASSERT_FALSE(sources.empty());
        ASSERT_TRUE(session->SelectSource(sources[0]));
        // The targets belong to the source selected on the line before, so the snapshot is fetched
        // again here.
        ASSERT_TRUE(session->MoveFromTo(sources[0], session->Snapshot()->MoveTargets[0].Point));
    }
    session->Confirm();
    EXPECT_EQ(session->Dice(), Dice(4, 4));
    // Black's rolls are not counted, and neither was the plain opening roll; White's 4-4 counts as
    // soon as it is rolled.
    EXPECT_EQ(session->OwnDoubleTurns(), 1);
    EXPECT_EQ(SavedJson()["ownDoubleTurns"], 1);
}

TEST_F(SaveFile, AnImpossibleDoublesCountIsCutBackToWhitesRolls) {
    SaveText save;
    save.extra = ",\"ownDoubleTurns\":2147483647";  // a later duplicate key wins in the reader
    harness.WriteSave(save.Text());
    ASSERT_TRUE(session->TryResume());
    EXPECT_GE(session->OwnDoubleTurns(), 0);
    // White cannot have rolled more doubles than rolls: one for each finished turn and one for the
    // turn in progress, so at most 7 here.
    EXPECT_LE(session->OwnDoubleTurns(), session->State()->WhiteTurns() + 1);
}

// Damages a valid file in random ways and accepts two outcomes only: a refusal that leaves no
// game, or a game that holds together.
TEST_F(SaveFile, MangledFilesAreRefusedOrResumeIntoASoundGame) {
    SaveText save;
    save.draft = R"([{"from":0,"to":3,"die":3}])";
    save.gestureSizes = "[1]";
    save.extra = R"(,"hasLastPass":true,"lastPassPlayer":1,"lastPassFirst":2,"lastPassSecond":6)";
    const std::string valid = save.Text();
    // The fixed seed gives the same 200 texts on each run, and SCOPED_TRACE prints the one that
    // failed.
    std::mt19937 random(7);
    int resumed = 0;
    for (int round = 0; round < 200; ++round) {
        // Every round starts from the valid text, so damage does not pile up and some files stay
        // readable.
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
                case 0:
                    text[at] = "0123456789-,:[]{}\"e."[random() % 18];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 4);
                    break;
                case 2:
                    text.insert(at, 1, "1-9"[random() % 3]);
                    break;
                default:
                    // Cuts the text off at this place, like a file that was only partly written.
                    text.resize(at);
                    break;
            }
        }
        SCOPED_TRACE(text);
        harness.WriteSave(text);
        auto fresh = harness.Make();
        BoardSnapshot preview;
        (void)fresh->TryGetSavedPreview(preview);
        // However damaged it is, an existing file has a summary, even if that only says it is
        // unreadable.
        ASSERT_TRUE(fresh->SavedGameSummary().has_value());
        if (!fresh->TryResume()) {
            EXPECT_FALSE(fresh->HasGame());
            continue;
        }
        ++resumed;
        // Whatever was read is a consistent game: a legal position, a draft that begins a legal
        // turn and gesture sizes that add up to it.
        auto turns = RulesEngine::GetLegalTurns(fresh->State(), fresh->Dice());
        const auto& draft = fresh->Draft();
        // An empty draft begins any turn, so a dropped draft passes as well.
        EXPECT_TRUE(std::any_of(turns->begin(), turns->end(), [&](const TurnMove& turn) {
            return RulesEngine::HasPrefix(turn.Steps(), draft);
        }));
        int sum = 0;
        // A turn has at most four steps, the four moves of a double, so no gesture can be longer.
        for (int size : fresh->GestureSizes()) {
            EXPECT_TRUE(size >= 1 && size <= 4);
            sum += size;
        }
        EXPECT_EQ(sum, static_cast<int>(draft.size()));
        EXPECT_EQ(harness.SaveText(*fresh), text);
    }
    // If every file were refused, the checks on resumed games would never run and the test would
    // prove nothing.
    EXPECT_GT(resumed, 0);
}

// A kill between writing the temporary file and renaming it over the save leaves that file behind.
// The next start removes it and goes on from the save as it stood, whatever the stray file holds.
TEST_F(SaveFile, AnUnfinishedSaveLeftByAKillIsRemovedAtStartAndNeverRead) {
    struct Stray {
        const char* name;
        bool saveBefore;  // a game was saved before the kill
        bool cutShort;    // the temporary file holds only half a record
    };
    const Stray cases[] = {
        {"killed before the rename of the next move", true, false},
        {"killed while the temporary file was written", true, true},
        {"killed during the very first save", false, false},
    };
    const auto stray = platform::AtomicFile::TempPathFor(harness.SavePath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session carries over from the case before, so both files are cleared for each case
        // to start from an empty folder.
        std::filesystem::remove(harness.SavePath());
        std::filesystem::remove(stray);
        std::string saved;
        if (c.saveBefore) {
            harness.bytes->Dice({5, 3});
            session->Configure(BotDifficulty::Beginner, true);
            session->StartNew();
            saved = harness.SaveText(*session);
            ASSERT_FALSE(saved.empty());
        }
        // The next save dies after its temporary file is on disk.
        platform::AtomicFile::SetBeforeRenameHookForTesting(
            [](const std::filesystem::path&) { return false; });
        if (c.saveBefore) {
            // Starts a save that differs from the one on disk by one step, so reading the wrong
            // file would show in the draft count.
            ASSERT_TRUE(session->MoveFromTo(0, 3));
        } else {
            harness.bytes->Dice({6, 2});
            session->Configure(BotDifficulty::Expert, true);
            session->StartNew();
        }
        // The hook has to be in place while the save is written. Without this flush the write
        // could run after the hook is removed and succeed.
        session->FlushSave();
        platform::AtomicFile::SetBeforeRenameHookForTesting({});
        ASSERT_TRUE(std::filesystem::exists(stray));
        // Half a record cannot be parsed, so this case also covers a stray file that is broken.
        if (c.cutShort) std::filesystem::resize_file(stray, std::filesystem::file_size(stray) / 2);
        EXPECT_EQ(platform::AtomicFile::Read(harness.SavePath()).value_or(""), saved);

        // The game starts again.
        session.reset();
        session = harness.Make();
        // Nothing has been asked of the new session yet, so creating it is what removes the stray
        // file.
        EXPECT_FALSE(std::filesystem::exists(stray));
        // In the case without an earlier save both sides are empty: the stray file was not
        // promoted to a save.
        EXPECT_EQ(platform::AtomicFile::Read(harness.SavePath()).value_or(""), saved);
        const auto summary = session->SavedGameSummary();
        if (c.saveBefore) {
            ASSERT_TRUE(summary);
            EXPECT_FALSE(summary->IsUnreadable);
            EXPECT_EQ(summary->DraftStepCount, 0);  // the move the kill cut off is not in it
            ASSERT_TRUE(session->TryResume());
            ASSERT_TRUE(session->CurrentGameSummary());
            EXPECT_EQ(session->CurrentGameSummary()->DraftStepCount, 0);
        } else {
            EXPECT_FALSE(summary);
            EXPECT_FALSE(session->HasSavedGame());
            EXPECT_FALSE(session->TryResume());
        }
        session->StartNew();  // the next save goes through as usual
        EXPECT_FALSE(harness.SaveText(*session).empty());
        EXPECT_FALSE(std::filesystem::exists(stray));
    }
}

TEST_F(SaveFile, AFailedWriteIsLoggedAndTheGameGoesOn) {
    // The data folder is a file: nothing can be written below it.
    auto blocked = harness.folder.Path() / "blocked";
    // A regular file takes the place of the data folder, so creating a file below it fails on any
    // platform.
    ASSERT_TRUE(platform::AtomicFile::Write(blocked, "x"));
    // Filled by hand because the harness would use its own working folder.
    LocalMatchController::Services services;
    services.Clock = &harness.clock;
    services.Preferences = &harness.preferences;
    services.DataFolder = blocked;
    services.Bot = testing::FirstLegalTurn;
    services.RandomBytes = [bytes = harness.bytes] { return bytes->Next(); };
    LocalMatchController unsaved(std::move(services));
    harness.bytes->Dice({5, 3});
    unsaved.Configure(BotDifficulty::Beginner, true);
    unsaved.StartNew();
    // Waits for the write to fail, so the warning is there before it is looked for.
    unsaved.FlushSave();
    EXPECT_TRUE(unsaved.HasGame());
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.rfind("Training save failed: ", 0) == 0; }));
    // The game lives in memory, so the failed save does not stop the next move.
    EXPECT_TRUE(unsaved.MoveFromTo(0, 8));
}

}  // namespace
}  // namespace velmo
