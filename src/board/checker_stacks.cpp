/*
 * Assigns numbered checker objects to stacks so that a new position moves as few of them as it
 * can. `FromSnapshot` turns a snapshot into a colour and count per stack, and `Place` reconciles
 * the current stacks with that. `Remove` and `Push` change single checkers between placements. All
 * of them keep one rule: a checker number stands in at most one stack.
 */
#include "board/checker_stacks.h"

#include <algorithm>
#include <cstdlib>

#include "sessions/board_snapshot.h"

namespace velmo {
namespace {

int ClampCount(int value) {
    return std::clamp(value, 0, CheckerStacks::MaxPerSide);
}

// Absolute value without overflow for INT_MIN.
int Magnitude(int value) {
    // -3 gives 3 and -40 gives 15 without being negated. A large positive value passes through,
    // and `ClampCount` trims it.
    return value < 0 ? (value < -CheckerStacks::MaxPerSide ? CheckerStacks::MaxPerSide : -value) : value;
}

}  // namespace

CheckerStacks::CheckerStacks() {
    for (auto& stack : stacks) stack.reserve(MaxPerSide);
}

CheckerStacks::WantedStacks CheckerStacks::FromSnapshot(const BoardSnapshot& snapshot) {
    WantedStacks wanted{};
    for (int i = 0; i < 24; ++i) {
        const int v = snapshot.Points[static_cast<std::size_t>(i)];
        wanted[static_cast<std::size_t>(i)] = {v > 0 ? 1 : (v < 0 ? -1 : 0), ClampCount(Magnitude(v))};
    }
    wanted[WhiteTray] = {1, ClampCount(snapshot.WhiteOff)};
    wanted[BlackTray] = {-1, ClampCount(snapshot.BlackOff)};
    return wanted;
}

std::array<bool, CheckerStacks::CheckerCount> CheckerStacks::Place(const WantedStacks& wanted) {
    std::array<bool, CheckerCount> used{};
    // Keep pass: trim each stack from the top down.
    for (int s = 0; s < StackCount; ++s) {
        auto& stack = stacks[static_cast<std::size_t>(s)];
        const Wanted want = wanted[static_cast<std::size_t>(s)];
        // Going down means an erase shifts only checkers already examined.
        for (int index = static_cast<int>(stack.size()) - 1; index >= 0; --index) {
            const int checker = stack[static_cast<std::size_t>(index)];
            if (index >= want.Count || SignOf(checker) != want.Sign) {
                stack.erase(stack.begin() + index);
            }
        }
        // All stacks must be trimmed before any is filled, or a checker kept by a later stack
        // could be handed out twice.
        for (const int checker : stack) used[static_cast<std::size_t>(checker)] = true;
    }
    // Fill pass.
    int next[2] = {0, 0};  // scan position per colour, light then dark
    for (int s = 0; s < StackCount; ++s) {
        auto& stack = stacks[static_cast<std::size_t>(s)];
        const Wanted want = wanted[static_cast<std::size_t>(s)];
        // An empty stack needs no filling; the keep pass has cleared it, since no checker has sign
        // 0.
        if (want.Sign == 0) continue;
        int& cursor = next[want.Sign > 0 ? 0 : 1];
        while (static_cast<int>(stack.size()) < want.Count && cursor < CheckerCount) {
            // The cursor never goes back: `used` only gains entries here, so a skipped checker
            // can't become free.
            const int checker = cursor++;
            if (used[static_cast<std::size_t>(checker)] || SignOf(checker) != want.Sign) continue;
            stack.push_back(checker);
            used[static_cast<std::size_t>(checker)] = true;
        }
    }
    return used;
}

std::span<const int> CheckerStacks::Stack(int stack) const noexcept {
    if (stack < 0 || stack >= StackCount) return {};
    return stacks[static_cast<std::size_t>(stack)];
}

int CheckerStacks::DisplayedPointCount(int point) const noexcept {
    if (point < 0 || point >= 24) return 0;
    return static_cast<int>(stacks[static_cast<std::size_t>(point)].size());
}

int CheckerStacks::StackOf(int checker) const noexcept {
    for (int s = 0; s < StackCount; ++s) {
        const auto& stack = stacks[static_cast<std::size_t>(s)];
        if (std::find(stack.begin(), stack.end(), checker) != stack.end()) return s;
    }
    return -1;
}

void CheckerStacks::Remove(int checker) {
    for (auto& stack : stacks) {
        const auto it = std::find(stack.begin(), stack.end(), checker);
        if (it != stack.end()) {
            stack.erase(it);
            return;
        }
    }
}

void CheckerStacks::Push(int stack, int checker) {
    // Checked before `Remove`, so a bad stack number leaves the checker where it stands.
    if (stack < 0 || stack >= StackCount || checker < 0 || checker >= CheckerCount) return;
    Remove(checker);
    stacks[static_cast<std::size_t>(stack)].push_back(checker);
}

}  // namespace velmo
