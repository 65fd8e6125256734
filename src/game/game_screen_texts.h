#pragma once
// The small rules behind the game screen's panels, kept apart from the panels so that they can be
// read and checked on their own: the menu's move number, the route picker's labels and the layout of
// the precision panel's point buttons.
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "rules/bot_difficulty.h"

namespace velmo {

class MoveChoice;

struct GameScreenTexts {
    // The move number the menu shows: max(1, (ply + 2) / 2).
    static int MenuMoveNumber(int ply);
    // The menu's subtitle of a local game that is not a lesson.
    static UiText LocalMenuSubtitle(bool hotseat, BotDifficulty difficulty, int ply);
    // The dice of a route's steps: "3+3+3" for three steps or more, "6 + 5" otherwise.
    static std::string RouteDice(const MoveChoice& choice);
    // The dice left after the route: the remaining dice less one occurrence of each step's die.
    static std::vector<int> RouteRemainder(std::vector<int> remaining, const MoveChoice& choice);
    // "play.route_remaining" with the dice joined by " · ", or "play.route_complete".
    static UiText RouteRemainderText(const std::vector<int>& left);
    // The board's preview of a route: the first step's From, then every step's To.
    static std::vector<int> RoutePoints(const MoveChoice& choice);
};

// The precision panel's grid: point buttons two to a row, then the extra rows.
struct PrecisionGrid {
    struct Cell {
        int Point = 0;
        float X = 0, Y = 0, Width = 0, Height = 0;
    };
    // Duplicates removed, ascending; button i at column i mod 2, row i / 2.
    static std::vector<Cell> Points(std::vector<int> points, float panelWidth, float rowHeight, float gap);
    // The height of the point rows: rowHeight * ceil(n / 2).
    static float PointsHeight(int count, float rowHeight);
};

}  // namespace velmo
