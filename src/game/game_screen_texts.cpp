/*
 * Turns a ply count, a route of checker steps or a list of points into the labels, dice lists and
 * button boxes of the game screen's panels. Nothing here keeps state. The dice left by
 * RouteRemainder have the form RouteRemainderText reads, and the grid's cells and height follow
 * the same rule of two buttons to a row.
 */
#include "game/game_screen_texts.h"

#include <algorithm>

#include "localisation/l.h"
#include "sessions/move_choice.h"

namespace velmo {

// Plies 0 and 1 give move 1, plies 2 and 3 give move 2; the lower bound covers a negative ply.
int GameScreenTexts::MenuMoveNumber(int ply) { return std::max(1, (ply + 2) / 2); }

UiText GameScreenTexts::LocalMenuSubtitle(bool hotseat, BotDifficulty difficulty, int ply) {
    const int move = MenuMoveNumber(ply);
    if (hotseat) return L::T("play.menu_hotseat", move);
    // A level other than Beginner and Expert reads as intermediate.
    const char* level = difficulty == BotDifficulty::Beginner ? "play.difficulty_beginner"
                        : difficulty == BotDifficulty::Expert ? "play.difficulty_expert"
                                                              : "play.difficulty_intermediate";
    return L::T("play.menu_computer", L::T(level), move);
}

std::string GameScreenTexts::RouteDice(const MoveChoice& choice) {
    const auto& steps = choice.Steps();
    const std::string joint = steps.size() > 2 ? "+" : " + ";
    std::string text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i) text += joint;
        text += std::to_string(steps[i].Die());
    }
    return text;
}

std::vector<int> GameScreenTexts::RouteRemainder(std::vector<int> remaining, const MoveChoice& choice) {
    for (const CheckerMove& step : choice.Steps()) {
        // One find per step removes one die: 3 3 3 3 after two steps of 3 leaves 3 3. A die that
        // is not in the list is passed over.
        const auto it = std::find(remaining.begin(), remaining.end(), step.Die());
        if (it != remaining.end()) remaining.erase(it);
    }
    return remaining;
}

UiText GameScreenTexts::RouteRemainderText(const std::vector<int>& left) {
    if (left.empty()) return L::T("play.route_complete");
    std::string joined;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (i) joined += " · ";
        joined += std::to_string(left[i]);
    }
    return L::T("play.route_remaining", joined);
}

std::vector<int> GameScreenTexts::RoutePoints(const MoveChoice& choice) {
    std::vector<int> points;
    const auto& steps = choice.Steps();
    // front() below needs at least one step.
    if (steps.empty()) return points;
    points.push_back(steps.front().From());
    for (const CheckerMove& step : steps) points.push_back(step.To());
    return points;
}

std::vector<PrecisionGrid::Cell> PrecisionGrid::Points(std::vector<int> points, float panelWidth, float rowHeight,
                                                       float gap) {
    // unique drops only neighbouring equals, so the sort must come first: 8, 6, 8 becomes 6, 8.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const float width = (panelWidth - gap) / 2;
    std::vector<Cell> cells;
    cells.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        cells.push_back(Cell{points[i], (width + gap) * static_cast<float>(i % 2),
                             rowHeight * static_cast<float>(i / 2), width, rowHeight});
    return cells;
}

float PrecisionGrid::PointsHeight(int count, float rowHeight) {
    // Adding one before the integer division gives an odd last button its own row: 5 points take 3
    // rows.
    return rowHeight * static_cast<float>((count + 1) / 2);
}

}  // namespace velmo
