#pragma once
// Which checker object stands in which stack. The board's thirty checker objects are numbered 0..29
// (0..14 light, 15..29 dark); stacks 0..23 are the core points (bottom, outermost checker first),
// 24 White's tray and 25 Black's. Pure bookkeeping, so it can be checked without a scene.

#include <array>
#include <span>
#include <vector>

namespace velmo {

struct BoardSnapshot;

class CheckerStacks {
public:
    static constexpr int CheckerCount = 30;
    static constexpr int StackCount = 26;
    static constexpr int WhiteTray = 24;
    static constexpr int BlackTray = 25;
    static constexpr int MaxPerSide = 15;

    // The colour and number of checkers a stack should hold.
    struct Wanted {
        int Sign = 0;  // +1 light, -1 dark, 0 empty
        int Count = 0;
        friend bool operator==(const Wanted&, const Wanted&) = default;
    };
    using WantedStacks = std::array<Wanted, StackCount>;

    CheckerStacks();

    // The wanted stacks of a snapshot's points and trays. Counts are clamped to 0..15 (a snapshot
    // never holds more of one colour; a corrupt one must not index past the objects).
    static WantedStacks FromSnapshot(const BoardSnapshot& snapshot);

    // Puts a whole position in place while keeping every checker that already stands on the right
    // stack at the right index: checkers beyond the wanted count or of the wrong colour leave first,
    // then short stacks are filled, in stack order, with unused checkers of the wanted colour taken in
    // object order. A stack stays short when its colour has run out. Returns which objects are used
    // (shown); the rest are to be hidden.
    std::array<bool, CheckerCount> Place(const WantedStacks& wanted);

    // Sign of a checker object: +1 for 0..14, -1 for 15..29.
    static constexpr int SignOf(int checker) noexcept { return checker < MaxPerSide ? 1 : -1; }

    // The checker objects of one stack, bottom first; an index outside 0..25 gives an empty list.
    std::span<const int> Stack(int stack) const noexcept;
    // Number of checkers on a core point 0..23; 0 for any other value.
    int DisplayedPointCount(int point) const noexcept;
    // The stack holding a checker object, or -1 for none.
    int StackOf(int checker) const noexcept;

    // Removes a checker object from whatever stack holds it (a checker taken into flight).
    void Remove(int checker);
    // Appends a checker object to the top of a stack (a landed checker); it leaves its old stack first.
    void Push(int stack, int checker);

private:
    std::array<std::vector<int>, StackCount> stacks;
};

}  // namespace velmo
