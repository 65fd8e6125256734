/*
 * Enumerates legal turns by depth-first search on one mutable board. The constructor copies
 * position and roll into working fields, Search plays a step, recurses and takes it back, and each
 * dead end is weighed against the best turns so far. Use a fresh object for each Run, since the
 * turns and the node count build up, and read Nodes only afterwards. The six-point test is a free
 * function, so finished positions can be checked with it too.
 */
#pragma once
// A deliberately plain legal-turn search for the tests: signed counts on absolute points, every rule
// asked in full at every node, no masks and no shortcuts. The engine's search must list the same
// turns in the same order and enter the same number of nodes.

#include <array>
#include <cstdint>
#include <vector>

#include "rules/game_state.h"
#include "rules/types.h"

namespace velmo::testing {

// True when `owner` has six points in a row, along the opponent's route from its positions 0..18,
// with no opponent checker ahead of them while the opponent has borne off nothing.
inline bool ForbiddenBlockStands(const std::array<std::int32_t, 24>& points, Player owner, int opponentOff) {
    if (opponentOff > 0) return false;
    const int sign = GameState::Sign(owner);
    const int opponentHead = GameState::Head(GameState::Opponent(owner));
    // Owner's checkers come out positive, the opponent's negative, and q counts along the
    // opponent's route. For White as owner the opponent's head is 12, so points 1 to 6 are
    // positions 13 to 18.
    auto own = [&](int q) { return sign * points[(opponentHead + q) % 24]; };
    for (int s = 0; s <= 18; ++s) {
        bool block = true;
        for (int k = 0; k < 6; ++k) block = block && own(s + k) >= 1;
        if (!block) continue;
        // The block then fills 18 to 23 and no position is left ahead of it.
        if (s == 18) return true;
        bool ahead = false;
        for (int q = s + 6; q < 24; ++q) ahead = ahead || own(q) < 0;
        // A block with an opponent ahead is permitted, but the loop goes on because a later one
        // may still be forbidden.
        if (!ahead) return true;
    }
    return false;
}

class ReferenceSearch {
public:
    ReferenceSearch(const GameState& state, Dice dice)
        : points(state.CopyPoints()),
          mover(state.ToMove()),
          sign(GameState::Sign(state.ToMove())),
          head(GameState::Head(state.ToMove())),
          opponentHead(GameState::Head(GameState::Opponent(state.ToMove()))),
          opponentOff(state.Off(GameState::Opponent(state.ToMove()))),
          isDouble(dice.IsDouble()),
          startOff(state.Off(state.ToMove())) {
        // True only for the second player's first turn, when a double 3, 4 or 6 lets two checkers
        // leave the head.
        const bool second = state.ToMove() != state.FirstPlayer() && state.TurnsPlayed(state.ToMove()) == 0;
        headLimit =
            second && isDouble && (dice.First() == 3 || dice.First() == 4 || dice.First() == 6) ? 2 : 1;
        if (isDouble) {
            // A double is played four times. The array is indexed by die value, so slot 0 stays
            // unused.
            remaining[dice.First()] = 4;
        } else {
            remaining[dice.First()] = 1;
            remaining[dice.Second()] = 1;
        }
    }

    std::vector<TurnMove> Run() {
        Search(0, startOff);
        return best;
    }
    int Nodes() const { return nodes; }

private:
    int Own(int point) const { return sign * points[point]; }
    int At(int progress) const { return (progress + head) % 24; }
    // The inverse of At. Adding 24 keeps the remainder from going negative: with the head on 12,
    // point 1 gives (1 - 12 + 24) % 24 = 13.
    int Progress(int point) const { return (point - head + 24) % 24; }

    // Home is the last six positions of the mover's route, 18 to 23.
    bool AllHome() const {
        for (int p = 0; p < 18; ++p) {
            if (Own(At(p)) > 0) return false;
        }
        return true;
    }

    bool Behind(int progress) const {
        for (int p = 0; p < progress; ++p) {
            if (Own(At(p)) > 0) return true;
        }
        return false;
    }

    bool ForbiddenBlock() const { return ForbiddenBlockStands(points, mover, opponentOff); }

    // Both counters are passed by value, so they fall back by themselves on return; board, dice
    // and path must be undone by hand.
    void Search(int headDepartures, int off) {
        ++nodes;
        bool any = false;
        if (off != 15) {
            // Dice ascend, then points ascend. This order fixes the order of the resulting list,
            // which the tests compare element by element.
            for (int die = 1; die <= 6; ++die) {
                if (remaining[die] == 0) continue;
                for (int from = 0; from < 24; ++from) {
                    if (Own(from) < 1) continue;
                    if (from == head && headDepartures >= headLimit) continue;
                    const int target = Progress(from) + die;
                    int to = -1;
                    if (target >= 24) {
                        if (!AllHome()) continue;
                        // Landing exactly on 24 is fine from any home point; a larger die needs
                        // every position further back to be empty.
                        if (target != 24 && Behind(Progress(from))) continue;
                    } else {
                        to = At(target);
                        if (Own(to) < 0) continue;
                    }
                    points[from] -= sign;
                    if (to >= 0) points[to] += sign;
                    // Asked only after both points have changed, since the step may empty one
                    // point of a row as it fills another. The undo below stands outside this
                    // branch, so a refused step is taken back as well.
                    if (!ForbiddenBlock()) {
                        any = true;
                        --remaining[die];
                        path.push_back(CheckerMove(from, to, die));
                        Search(headDepartures + (from == head ? 1 : 0), off + (to < 0 ? 1 : 0));
                        path.pop_back();
                        ++remaining[die];
                    }
                    if (to >= 0) points[to] -= sign;
                    points[from] += sign;
                }
            }
        }
        // Only a path that can't be continued is a candidate turn.
        if (any) return;
        const int n = static_cast<int>(path.size());
        // Ranks lone steps of a mixed roll by their die. If 1 and 2 can each be played but not
        // both, the path with the 1 is stored first and then replaced by the one with the 2.
        const int single = n == 1 && !isDouble ? path[0].Die() : 0;
        if (n < bestLength || (n == bestLength && single < bestSingle)) return;
        if (n > bestLength || single > bestSingle) {
            best.clear();
            bestLength = n;
            bestSingle = single;
        }
        best.push_back(TurnMove(std::span<const CheckerMove>(path)));
    }

    std::array<std::int32_t, 24> points;
    Player mover;
    int sign, head, opponentHead, opponentOff;
    bool isDouble;
    int startOff;
    int headLimit = 1;
    std::array<int, 7> remaining{};
    std::vector<CheckerMove> path;
    std::vector<TurnMove> best;
    // Starts below zero so that a path without steps is still accepted, which yields one empty
    // turn when nothing can move.
    int bestLength = -1;
    int bestSingle = 0;
    int nodes = 0;
};

}  // namespace velmo::testing
