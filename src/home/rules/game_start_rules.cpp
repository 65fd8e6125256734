/*
 * Decides what the home screen offers and says, and what its start actions do, from facts handed
 * in by the caller. InitializeFirstRun alone writes anything, storing its decision in the
 * preferences; the other functions only turn their arguments into a choice or a text. The order of
 * the tests is the priority, so moving one changes which case wins. DecideHomeMain and
 * ComposeHomeTexts rank the same situations separately and must be changed together, or the main
 * action's label would stop matching what it does.
 */
#include "home/rules/game_start_rules.h"

#include <string>

#include "common/preference_store.h"
#include "localisation/l.h"
#include "sessions/local_match_controller.h"

namespace velmo::game_start {

// The steps depend on each other: the lessons flag is settled first because the offer reads it,
// and the offer is then stored on the first call only.
FirstRunState InitializeFirstRun(IPreferenceStore& preferences, const FirstRunFacts& facts) {
    FirstRunState state;
    // The level the save was played at (an unreadable save says nothing: the middle level).
    int defaultLevel = 1;
    // This level serves twice: as the default when no choice is stored, and as the replacement for
    // a stored value outside 0 to 2. A stored 7 beside a readable save at level 2 gives 2.
    if (facts.OfflineGame && !facts.OfflineGame->IsUnreadable)
        defaultLevel = static_cast<int>(facts.OfflineGame->Difficulty);
    const int stored = preferences.GetInt(ChosenDifficultyKey, defaultLevel);
    state.ChosenDifficulty = static_cast<BotDifficulty>(stored >= 0 && stored <= 2 ? stored : defaultLevel);

    state.LessonsActive =
        preferences.HasKey(FirstRunLessonsKey) && preferences.GetInt(FirstRunLessonsKey) == 1;
    // Lessons finished since the flag was set end the lessons phase, and deleting the key keeps
    // later starts from seeing it again.
    if (state.LessonsActive && facts.IntroLessonsCompleted) {
        state.LessonsActive = false;
        preferences.DeleteKey(FirstRunLessonsKey);
        preferences.Save();
    }

    // Offered only to a player who never played anything.
    const bool offer = !facts.OfflineGame && !facts.SignedIn &&
                       LocalMatchController::CompletedLessons(preferences) <= 0 &&
                       !preferences.HasKey(LocalMatchController::LessonLastKey) && !state.LessonsActive;
    // The facts count only while the key is absent. Afterwards the stored value decides alone,
    // even if the player has since signed in or saved a game.
    if (!preferences.HasKey(FirstRunChoiceKey)) {
        state.ShowFirstRun = offer;
        // 0 leaves the offer open for later starts, 1 closes it.
        preferences.SetInt(FirstRunChoiceKey, offer ? 0 : 1);
        preferences.Save();
    } else {
        state.ShowFirstRun = preferences.GetInt(FirstRunChoiceKey) != 1;
    }
    return state;
}

// An unfinished online game outranks a saved offline one, and gives Ranked even when the account
// is not linked. Without either game, a linked player gets Ranked and an unlinked one a new
// computer game.
HomeMain DecideHomeMain(bool firstRun, bool onlineUnfinished, bool offlineUnfinished, bool linked) {
    if (firstRun) return HomeMain::FirstRunLessons;
    if (!onlineUnfinished) {
        if (offlineUnfinished) return HomeMain::ResumeOffline;
        if (!linked) return HomeMain::NewComputerGame;
    }
    return HomeMain::Ranked;
}

RankedStart DecideRankedStart(bool linked, bool onlineUnfinished, bool queueActive, bool queueSheetShown) {
    if (!linked) return RankedStart::EmailSignIn;
    if (onlineUnfinished) return RankedStart::OpenOnlineMatch;
    if (!queueActive) return RankedStart::StartQueue;
    // The queue can run with its sheet hidden, so the sheet is brought back instead of joining a
    // second time.
    if (!queueSheetShown) return RankedStart::ShowQueueAgain;
    return RankedStart::Nothing;
}

// Asks before an unfinished game would be lost. A lesson or a finished game held in memory is
// replaced without asking, but an unfinished save asks whatever is held.
OfflineStart DecideOfflineStart(bool holdsGame, bool holdsLesson, bool holdsFinishedGame,
                                bool hasSavedUnfinished) {
    if (hasSavedUnfinished) return OfflineStart::AskReplace;
    if (!holdsGame || holdsLesson || holdsFinishedGame) return OfflineStart::StartNow;
    return OfflineStart::AskReplace;
}

UiText DifficultyName(BotDifficulty difficulty) {
    switch (difficulty) {
        case BotDifficulty::Beginner:
            return L::T("home.beginner");
        case BotDifficulty::Expert:
            return L::T("home.expert");
        // Covers the middle level and also any value outside the enum's names.
        default:
            return L::T("home.intermediate");
    }
}

UiText HomeSaveCaption(const LocalGameSummary& saved) {
    UiText mode = saved.Hotseat ? L::T("home.two_players") : L::T("home.computer");
    // Returns before the turn and ply are used, since an unreadable save can't vouch for them.
    if (saved.IsUnreadable) return L::T("home.mode_detail", mode, L::T("home.check_save"));
    UiText turn;
    if (saved.Hotseat)
        turn = saved.CurrentPlayerIndex == 0 ? L::T("home.light_turn") : L::T("home.dark_turn");
    else
        turn = saved.CurrentPlayerIndex == 0 ? L::T("home.your_turn") : L::T("home.opponent_turn");
    // Two plies make one move, counted from 1: plies 0 and 1 are move 1, ply 5 is move 3.
    return L::T("home.saved_turn", mode, saved.Ply / 2 + 1, turn);
}

UiText OnlineSaveCaption(const OnlineCaptionFacts& facts) {
    UiText kind = facts.Ranked ? L::T("online.ranked") : L::T("online.private");
    // Without a state there is no ply or turn to report, so the ready-made label stands in; a
    // match needing attention shows it too.
    if (!facts.HasState || facts.NeedsAttention)
        return L::T("home.mode_detail", kind, L::Raw(facts.TurnLabel));
    return L::T("home.saved_turn", kind, facts.Ply / 2 + 1,
                facts.OwnSeatToMove ? L::T("home.your_turn") : L::T("home.opponent_turn"));
}

// An empty name is blank as well. Only ASCII whitespace counts, so a name made of a non-breaking
// space is not blank.
bool IsBlankName(const std::string& name) {
    return name.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

HomeTexts ComposeHomeTexts(const HomeFacts& facts) {
    HomeTexts texts;
    // A completed save counts as no save, so it never produces "continue".
    const bool saved = facts.Save && !facts.Save->IsCompleted;
    if (facts.FirstRun)
        texts.Main = L::T("home.learn_to_play");
    else if (saved || facts.OnlineUnfinished)
        texts.Main = L::T("home.continue_game");
    else if (facts.Linked)
        texts.Main = L::T("home.online");
    else
        texts.Main = L::T("home.play_computer");

    // Here the online game is tested before the save: with both unfinished, the caption describes
    // the online one, the same game DecideHomeMain prefers.
    if (facts.FirstRun)
        texts.Caption = L::T("home.three_lessons");
    else if (facts.OnlineUnfinished)
        texts.Caption = facts.OnlineCaption;
    else if (saved)
        texts.Caption = HomeSaveCaption(*facts.Save);
    else if (facts.Linked)
        texts.Caption = L::T("home.an_opponent_at_your_level");
    else
        texts.Caption =
            L::T("home.mode_detail", L::T("section.computer"), DifficultyName(facts.ChosenDifficulty));

    texts.RankedDetail = facts.Linked ? L::Raw(std::to_string(facts.Rating)) : L::T("home.email_required");
    texts.Difficulty = DifficultyName(facts.ChosenDifficulty);
    const bool blank = !facts.HasAccount || IsBlankName(facts.DisplayName);
    texts.PlayerName = OwnPlayerName(facts.HasAccount, facts.DisplayName);
    // A linked player's status is the rating, whatever the name. Otherwise it depends on whether a
    // usable name exists, by the same test that makes OwnPlayerName fall back to the guest text.
    if (facts.Linked)
        texts.PlayerStatus = L::T("home.rating_value", facts.Rating);
    else
        texts.PlayerStatus = blank ? L::T("home.on_device") : L::T("home.local_guest");
    return texts;
}

UiText OwnPlayerName(bool hasAccount, const std::string& displayName) {
    return !hasAccount || IsBlankName(displayName) ? L::T("home.guest") : L::Raw(displayName);
}

}  // namespace velmo::game_start
