/*
 * Checks the rules that decide what the home screen offers and what starting a game does, using an
 * in-memory preference store and plain facts, with no app or server. InitializeFirstRun is the
 * stateful part: it reads and writes the store, so the order of calls on one store matters. The
 * Decide functions turn a few flags into one action, and their tables fix which flag wins when
 * several are set. The caption and text functions return localisable text that is resolved only
 * when compared, here mostly in English.
 */
#include "home/rules/game_start_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "sessions/local_match_controller.h"

namespace velmo {
namespace {

using namespace game_start;

class GameStartRules : public ::testing::Test {
protected:
    // The expected captions are English, and Resolve without a language uses the one set here.
    void SetUp() override { GameLocale::Initialize(UiLanguage::English, nullptr, true); }
    // GoogleTest builds a new fixture for each test, so preferences do not leak from one test to
    // the next.
    MemoryPreferenceStore store;
};

// The level defaults to Expert so that a difficulty taken from the save cannot be mistaken for the
// Intermediate fallback.
LocalGameSummary Save(int ply, int toMove, bool hotseat = false,
                      BotDifficulty level = BotDifficulty::Expert) {
    LocalGameSummary s;
    s.Ply = ply;
    s.CurrentPlayerIndex = toMove;
    s.Hotseat = hotseat;
    s.Difficulty = level;
    return s;
}

TEST_F(GameStartRules, FirstStartWithoutHistoryOffersTheChoiceAndKeepsOfferingIt) {
    auto state = InitializeFirstRun(store, {});
    EXPECT_TRUE(state.ShowFirstRun);
    // The default of -1 tells a stored 0, meaning the choice is still open, from a key that was
    // not written.
    EXPECT_EQ(store.GetInt(FirstRunChoiceKey, -1), 0);
    // The open choice must also be saved, not just set, so that it survives to the next start.
    EXPECT_GE(store.SaveCount(), 1);
    EXPECT_EQ(state.ChosenDifficulty, BotDifficulty::Intermediate);
    // A second start reads the stored 0 and offers it again.
    state = InitializeFirstRun(store, {});
    EXPECT_TRUE(state.ShowFirstRun);
}

TEST_F(GameStartRules, AnyHistoryMeansNoOffer) {
    struct Case {
        const char* name;
        FirstRunFacts facts;
        // Preference that stands for the history, or null where the facts alone provide it.
        const char* key;
    };
    const Case cases[] = {
        {"saved game", {.OfflineGame = Save(4, 0)}, nullptr},
        {"signed in", {.SignedIn = true}, nullptr},
        {"completed lesson", {}, "lesson-complete-v1-first-route"},
        {"last lesson stored", {}, "lesson-last-v1"},
        {"introduction running", {}, FirstRunLessonsKey},
    };
    for (const auto& c : cases) {
        // A new store per case, because the first call records the choice and later cases would
        // read that instead of their own history.
        MemoryPreferenceStore prefs;
        // The last lesson is stored as a string, its id, while the other marks are integers.
        if (c.key)
            c.key == std::string("lesson-last-v1") ? prefs.SetString(c.key, "first-route")
                                                   : prefs.SetInt(c.key, 1);
        const auto state = InitializeFirstRun(prefs, c.facts);
        EXPECT_FALSE(state.ShowFirstRun) << c.name;
        // History settles the question for good: 1 is stored as if the player had chosen.
        EXPECT_EQ(prefs.GetInt(FirstRunChoiceKey, -1), 1) << c.name;
    }
}

TEST_F(GameStartRules, TakenChoiceStaysTaken) {
    store.SetInt(FirstRunChoiceKey, 1);
    EXPECT_FALSE(InitializeFirstRun(store, {}).ShowFirstRun);
    // The stored 0 outweighs the signed-in fact, since history is consulted only while no choice
    // is stored.
    store.SetInt(FirstRunChoiceKey, 0);
    EXPECT_TRUE(InitializeFirstRun(store, {.SignedIn = true}).ShowFirstRun);  // stored value holds
}

// The level comes from a valid stored value, else from a readable save, else it is Intermediate.
TEST_F(GameStartRules, ChosenLevelFallsBackToTheSaveOrIntermediate) {
    EXPECT_EQ(InitializeFirstRun(store, {.OfflineGame = Save(2, 1)}).ChosenDifficulty, BotDifficulty::Expert);
    // An unreadable save carries a level here, which must be ignored. The Expert found by the call
    // above was not stored either, or it would turn up again in this result.
    auto unreadable = LocalGameSummary::Unreadable();
    unreadable.Difficulty = BotDifficulty::Beginner;
    EXPECT_EQ(InitializeFirstRun(store, {.OfflineGame = unreadable}).ChosenDifficulty,
              BotDifficulty::Intermediate);
    // 0 is a real level, Beginner, and not a sign for unset, so it wins over the Expert save.
    store.SetInt(ChosenDifficultyKey, 0);
    EXPECT_EQ(InitializeFirstRun(store, {.OfflineGame = Save(2, 1)}).ChosenDifficulty,
              BotDifficulty::Beginner);
    // 7 is outside the levels, so the save's Expert counts again; with -1 and no save below, only
    // Intermediate is left.
    store.SetInt(ChosenDifficultyKey, 7);
    EXPECT_EQ(InitializeFirstRun(store, {.OfflineGame = Save(2, 1)}).ChosenDifficulty, BotDifficulty::Expert);
    store.SetInt(ChosenDifficultyKey, -1);
    EXPECT_EQ(InitializeFirstRun(store, {}).ChosenDifficulty, BotDifficulty::Intermediate);
}

TEST_F(GameStartRules, CompletedIntroductionClearsItsMarkAtTheNextStart) {
    store.SetInt(FirstRunLessonsKey, 1);
    // Reading the mark does not remove it: while the introduction is unfinished, it is still there
    // for the next start.
    EXPECT_TRUE(InitializeFirstRun(store, {}).LessonsActive);
    EXPECT_TRUE(store.HasKey(FirstRunLessonsKey));
    EXPECT_FALSE(InitializeFirstRun(store, {.IntroLessonsCompleted = true}).LessonsActive);
    EXPECT_FALSE(store.HasKey(FirstRunLessonsKey));
}

TEST_F(GameStartRules, HomeMainActionTable) {
    struct Case {
        bool firstRun, online, offline, linked;
        HomeMain expected;
    };
    // The rows go from strongest to weakest: first run, online match, local save, and only then
    // the linked account. The second row is a guest, so an online match leads to Ranked even
    // without a linked account.
    const Case cases[] = {
        {true, true, true, true, HomeMain::FirstRunLessons},
        {false, true, true, false, HomeMain::Ranked},  // the online match wins over the local one
        {false, false, true, true, HomeMain::ResumeOffline},
        {false, false, false, false, HomeMain::NewComputerGame},
        {false, false, false, true, HomeMain::Ranked},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideHomeMain(c.firstRun, c.online, c.offline, c.linked), c.expected)
            << c.firstRun << c.online << c.offline << c.linked;
}

TEST_F(GameStartRules, RankedStartTable) {
    // The first argument comes before all the others: while it is false, even a match in progress
    // leads to the e-mail sign-in.
    EXPECT_EQ(DecideRankedStart(false, true, true, true), RankedStart::EmailSignIn);
    // A match in progress comes before a running queue, so the player is not led back to the queue
    // sheet.
    EXPECT_EQ(DecideRankedStart(true, true, true, false), RankedStart::OpenOnlineMatch);
    EXPECT_EQ(DecideRankedStart(true, false, false, false), RankedStart::StartQueue);
    // The last argument matters only for a running queue: false brings its sheet back, true leaves
    // nothing to do.
    EXPECT_EQ(DecideRankedStart(true, false, true, false), RankedStart::ShowQueueAgain);
    EXPECT_EQ(DecideRankedStart(true, false, true, true), RankedStart::Nothing);
}

TEST_F(GameStartRules, OfflineStartProtectsAnUnfinishedSave) {
    // holds game, holds lesson, finished, saved unfinished
    EXPECT_EQ(DecideOfflineStart(false, false, false, false), OfflineStart::StartNow);
    // A lesson can be replaced without asking, and so can a finished game, as long as no
    // unfinished save lies behind it.
    EXPECT_EQ(DecideOfflineStart(true, true, false, false), OfflineStart::StartNow);
    EXPECT_EQ(DecideOfflineStart(true, false, true, false), OfflineStart::StartNow);
    EXPECT_EQ(DecideOfflineStart(false, false, false, true), OfflineStart::AskReplace);
    // The lesson itself needs no protection, but the unfinished save beneath it does.
    EXPECT_EQ(DecideOfflineStart(true, true, false, true), OfflineStart::AskReplace);
    // The game being held counts even when no unfinished save is reported, so it is not lost
    // without a question.
    EXPECT_EQ(DecideOfflineStart(true, false, false, false), OfflineStart::AskReplace);
}

TEST_F(GameStartRules, SaveCaptions) {
    struct Case {
        LocalGameSummary save;
        const char* english;
    };
    // Two plies make a turn, so the number is ply / 2 + 1 in whole numbers: plies 0 and 1 are turn
    // 1, ply 5 is turn 3 and ply 6 is turn 4. Index 0 is the player or Light, 1 the opponent or
    // Dark; with two people at one device the colour is named, because "your turn" would fit both.
    const Case cases[] = {
        {Save(0, 0), "Computer · turn 1 · your turn"},
        {Save(1, 1), "Computer · turn 1 · opponent's turn"},
        {Save(2, 0), "Computer · turn 2 · your turn"},
        {Save(5, 0, true), "Two players · turn 3 · Light to move"},
        {Save(6, 1, true), "Two players · turn 4 · Dark to move"},
        {LocalGameSummary::Unreadable(), "Computer · check your save"},
    };
    for (const auto& c : cases) EXPECT_EQ(HomeSaveCaption(c.save).Resolve(), c.english);
    // The language is passed to Resolve while the locale stays English, so a caption must not fix
    // its wording when it is built.
    EXPECT_EQ(HomeSaveCaption(Save(2, 0)).Resolve(UiLanguage::Russian), "Компьютер · ход 2 · ваш ход");
}

TEST_F(GameStartRules, OnlineCaptions) {
    // Ply 3 gives turn 3 / 2 + 1 = 2, counted as for local saves.
    EXPECT_EQ(
        OnlineSaveCaption({.Ranked = true, .HasState = true, .Ply = 3, .OwnSeatToMove = true}).Resolve(),
        L::T("home.saved_turn", L::T("online.ranked"), 2, L::T("home.your_turn")).Resolve());
    // When attention is needed, the label replaces the turn text although a state exists, and its
    // angle brackets come through unchanged.
    EXPECT_EQ(OnlineSaveCaption(
                  {.Ranked = false, .HasState = true, .NeedsAttention = true, .TurnLabel = "<b>x</b>"})
                  .Resolve(),
              L::T("online.private").Resolve() + " · <b>x</b>");
    // Without a state there is no ply to count from, so the label is shown here too.
    EXPECT_EQ(OnlineSaveCaption({.Ranked = true, .TurnLabel = "Waiting"}).Resolve(),
              L::T("online.ranked").Resolve() + " · Waiting");
}

TEST_F(GameStartRules, HomeTextTable) {
    struct Case {
        const char* name;
        HomeFacts facts;
        const char *main, *caption, *ranked, *player, *status;
    };
    // A display name of spaces counts as no name and gives Guest. In the last case the online
    // caption wins over the save's, in line with the order of the main action.
    const Case cases[] = {
        {"first run",
         {.FirstRun = true},
         "Learn to play",
         "3 lessons",
         "Email required",
         "Guest",
         "On one device"},
        {"nothing in progress, guest",
         {.HasAccount = true, .DisplayName = "  ", .ChosenDifficulty = BotDifficulty::Expert},
         "Play the computer",
         "Computer · Expert",
         "Email required",
         "Guest",
         "On one device"},
        {"named guest with a save",
         {.Save = Save(2, 1), .HasAccount = true, .DisplayName = "Mira"},
         "Continue game",
         "Computer · turn 2 · opponent's turn",
         "Email required",
         "Mira",
         "Guest · no email linked"},
        {"finished save counts as none",
         [] {
             // The completed mark sits inside the optional save, so it is set after the save has
             // been assigned, which the initialisers of the other cases cannot do.
             HomeFacts f;
             f.Save = Save(30, -1);
             f.Save->IsCompleted = true;
             return f;
         }(),
         "Play the computer", "Computer · Intermediate", "Email required", "Guest", "On one device"},
        {"linked, nothing in progress",
         {.HasAccount = true, .Linked = true, .Rating = 1512, .DisplayName = "Mira"},
         "Play online",
         "An opponent at your level",
         "1512",
         "Mira",
         "Rating 1512"},
        {"linked with an online match and a save",
         {.OnlineUnfinished = true,
          .OnlineCaption = L::Raw("online caption"),
          .Save = Save(2, 0),
          .HasAccount = true,
          .Linked = true,
          .Rating = 1400,
          .DisplayName = "Mira"},
         "Continue game",
         "online caption",
         "1400",
         "Mira",
         "Rating 1400"},
    };
    for (const auto& c : cases) {
        const auto t = ComposeHomeTexts(c.facts);
        EXPECT_EQ(t.Main.Resolve(), c.main) << c.name;
        EXPECT_EQ(t.Caption.Resolve(), c.caption) << c.name;
        EXPECT_EQ(t.RankedDetail.Resolve(), c.ranked) << c.name;
        // Expected from the case's own facts, because the difficulty text follows the chosen level
        // whatever the main action is.
        EXPECT_EQ(t.Difficulty.Resolve(), DifficultyName(c.facts.ChosenDifficulty).Resolve()) << c.name;
        EXPECT_EQ(t.PlayerName.Resolve(), c.player) << c.name;
        EXPECT_EQ(t.PlayerStatus.Resolve(), c.status) << c.name;
    }
    // The name comes from outside: it is raw text, never markup or a format.
    const auto t = ComposeHomeTexts({.HasAccount = true, .DisplayName = "{0} <i>"});
    EXPECT_TRUE(t.PlayerName.IsRaw());
    EXPECT_EQ(t.PlayerName.Resolve(), "{0} <i>");
}

TEST_F(GameStartRules, DifficultyNamesInBothLanguages) {
    EXPECT_EQ(DifficultyName(BotDifficulty::Beginner).Resolve(UiLanguage::Russian), "Новичок");
    EXPECT_EQ(DifficultyName(BotDifficulty::Intermediate).Resolve(), "Intermediate");
    // A value outside the enum gets the Intermediate name, the same fallback as for a stored level
    // that is out of range.
    EXPECT_EQ(DifficultyName(static_cast<BotDifficulty>(9)).Resolve(), "Intermediate");
    EXPECT_EQ(DifficultyName(BotDifficulty::Expert).Resolve(), "Expert");
}

}  // namespace
}  // namespace velmo
