#pragma once
// The decisions behind starting a game and the home screen's texts, as plain functions of what the
// app knows: the first-run state kept in the preference store, which way the primary action and a
// ranked request go, whether a new offline game may replace the save, and the captions of the games
// in progress. Home and the game's start call these and act on the answer; tests read them as tables.

#include <optional>
#include <string>

#include "localisation/ui_text.h"
#include "rules/bot_difficulty.h"
#include "sessions/local_game_summary.h"

namespace velmo {

class IPreferenceStore;

namespace game_start {

inline constexpr const char* FirstRunChoiceKey = "first-run-choice-v1";
inline constexpr const char* FirstRunLessonsKey = "first-run-lessons-v1";
inline constexpr const char* ChosenDifficultyKey = "chosen-bot-difficulty-v1";

// What the first-run step learns at start-up besides the stored keys.
struct FirstRunFacts {
    std::optional<LocalGameSummary> OfflineGame{};  // the current game, else the save
    bool SignedIn = false;
    bool IntroLessonsCompleted = false;  // all three introductory lessons
};

struct FirstRunState {
    BotDifficulty ChosenDifficulty = BotDifficulty::Intermediate;
    bool LessonsActive = false;
    bool ShowFirstRun = false;
};

// Reads and settles the first-run keys (writing and saving where the rules say) and answers the
// state the app starts with.
FirstRunState InitializeFirstRun(IPreferenceStore& preferences, const FirstRunFacts& facts);

// Where the home screen's primary action leads.
enum class HomeMain { FirstRunLessons, ResumeOffline, NewComputerGame, Ranked };
HomeMain DecideHomeMain(bool firstRun, bool onlineUnfinished, bool offlineUnfinished, bool linked);

// What a request for a ranked game does, the first rule that applies.
enum class RankedStart { EmailSignIn, OpenOnlineMatch, StartQueue, ShowQueueAgain, Nothing };
RankedStart DecideRankedStart(bool linked, bool onlineUnfinished, bool queueActive, bool queueSheetShown);

// Whether a new offline game starts at once or asks before replacing the unfinished save.
enum class OfflineStart { StartNow, AskReplace };
OfflineStart DecideOfflineStart(bool holdsGame, bool holdsLesson, bool holdsFinishedGame,
                                bool hasSavedUnfinished);

// "home.beginner", "home.intermediate" or "home.expert".
UiText DifficultyName(BotDifficulty difficulty);
// The caption of an offline game in progress (an unreadable save asks to check it).
UiText HomeSaveCaption(const LocalGameSummary& saved);

// What the caption of the online match in progress is made of.
struct OnlineCaptionFacts {
    bool Ranked = false;
    bool HasState = false;
    bool NeedsAttention = false;
    std::string TurnLabel{};  // the session's own turn label, already in the player's language
    int Ply = 0;
    bool OwnSeatToMove = false;
};
UiText OnlineSaveCaption(const OnlineCaptionFacts& facts);

// Everything the home screen's texts depend on.
struct HomeFacts {
    bool FirstRun = false;
    bool OnlineUnfinished = false;
    UiText OnlineCaption{};  // used when OnlineUnfinished
    std::optional<LocalGameSummary> Save{};
    bool HasAccount = false;
    bool Linked = false;
    int Rating = 0;
    std::string DisplayName{};
    BotDifficulty ChosenDifficulty = BotDifficulty::Intermediate;
};

struct HomeTexts {
    UiText Main, Caption, RankedDetail, Difficulty, PlayerName, PlayerStatus;
};
HomeTexts ComposeHomeTexts(const HomeFacts& facts);

// Whether a name holds nothing but white space.
bool IsBlankName(const std::string& name);
// The player's own name wherever the game shows it (Home, the profile): "home.guest" without an
// account or with a blank name, else the name as it stands. Other players' blank names read
// "section.player_unavailable" instead.
UiText OwnPlayerName(bool hasAccount, const std::string& displayName);

}  // namespace game_start
}  // namespace velmo
