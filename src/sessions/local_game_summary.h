#pragma once
// What the home screen needs to know of an offline game, saved or loaded.

#include <optional>

#include "rules/bot_difficulty.h"
#include "rules/game_state.h"
#include "rules/types.h"

namespace velmo {

struct LocalGameSummary {
    bool IsCompleted = false;
    bool IsUnreadable = false;  // the save file exists but cannot be used
    bool Hotseat = false;
    BotDifficulty Difficulty = BotDifficulty::Beginner;
    int Ply = 0;
    int CurrentPlayerIndex = -1;  // -1 when completed
    int WinnerPlayerIndex = -1;   // -1 unless completed
    std::optional<GameResultKind> ResultKind;
    int DraftStepCount = 0;

    static LocalGameSummary From(const GameState& state, BotDifficulty difficulty, bool hotseat,
                                 int draftCount);
    static LocalGameSummary Unreadable();
};

}  // namespace velmo
