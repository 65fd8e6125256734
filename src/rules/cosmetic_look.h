#pragma once
// A player's appearance: one cosmetic id per slot.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmo {

// Defined with the interface themes (ui/board_skin.h).
enum class BoardSkin : std::int32_t;
class RenderedCosmeticLook;

enum class CosmeticSlot : std::int32_t { Board = 0, Checkers = 1, Dice = 2, Avatar = 3, Badge = 4 };

// An immutable look: board, checkers, dice, avatar and award badge ids. Empty ids are replaced by the
// slot's default ("solstice", "checkers-solstice", "dice-solstice", "avatar-sun"); an empty badge
// means no badge, so `Badge` is the only slot that can be empty. Ids are not checked against the
// catalogue: stored and synced looks may name ids this build does not know, and rendering falls back
// per slot. Compared by value, ordinally.
class CosmeticLook {
public:
    static constexpr const char* DefaultBoard = "solstice";
    static constexpr const char* DefaultCheckers = "checkers-solstice";
    static constexpr const char* DefaultDice = "dice-solstice";
    static constexpr const char* DefaultAvatar = "avatar-sun";

    // The default look (no badge).
    CosmeticLook();
    CosmeticLook(std::string board, std::string checkers, std::string dice, std::string avatar,
                 std::string badge = {});

    // ("solstice", "checkers-solstice", "dice-solstice", "avatar-sun", no badge).
    static const CosmeticLook& Default();

    const std::string& Board() const noexcept { return board; }
    const std::string& Checkers() const noexcept { return checkers; }
    const std::string& Dice() const noexcept { return dice; }
    const std::string& Avatar() const noexcept { return avatar; }
    // Empty when the look has no badge.
    const std::string& Badge() const noexcept { return badge; }
    bool HasBadge() const noexcept { return !badge.empty(); }

    // The id in `slot`; a value outside the five slots raises ArgumentOutOfRangeError("slot").
    const std::string& Item(CosmeticSlot slot) const;
    const std::string& operator[](CosmeticSlot slot) const { return Item(slot); }

    // A new look with `slot` set to `id` (an empty id gives the slot's default, or no badge); a value
    // outside the five slots raises ArgumentOutOfRangeError("slot").
    CosmeticLook With(CosmeticSlot slot, std::string id) const;

    // The rendering half below is built with the interface themes and art profiles (ui/
    // cosmetic_look_rendering.cpp, library velmo_ui): only code that links velmo_ui calls it.

    // A new look with the board collection's board, checkers and dice, keeping avatar and badge. A
    // board id without an art profile raises ArgumentError("boardId", "Unknown board collection.").
    CosmeticLook WithCollection(std::string_view boardId) const;
    // Default().WithCollection(BoardId(skin)).
    static CosmeticLook FromLegacy(BoardSkin skin);
    // "prism", "solstice", "high-contrast", "obsidian", "celadon"; any other value "solstice".
    static std::string BoardId(BoardSkin skin);
    // The skin of a board id (exact, case-sensitive); every other text gives Solstice.
    static BoardSkin Skin(std::string_view id);
    // The art profiles to draw this look with; each slot without a profile falls back on its own to
    // the Solstice one.
    RenderedCosmeticLook ResolveForRendering() const;

    bool operator==(const CosmeticLook& other) const = default;

    // 17 * 31^5 + h(Board) * 31^4 + ... + h(Badge) with 32-bit wrap-around, h the string hash and
    // h(no badge) = 0. Agrees with == within one run.
    std::int32_t Hash() const noexcept;

private:
    std::string board;
    std::string checkers;
    std::string dice;
    std::string avatar;
    std::string badge;
};

}  // namespace velmo

template <>
struct std::hash<velmo::CosmeticLook> {
    std::size_t operator()(const velmo::CosmeticLook& look) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(look.Hash()));
    }
};
