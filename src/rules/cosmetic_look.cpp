/*
 * Builds, reads, changes and hashes a look made of five id strings. The constructor replaces empty
 * ids with the slot defaults, and With applies the same rule to a copy through OrDefault, so
 * neither path leaves a non-badge id empty. Item and With map a slot to its field and refuse slot
 * numbers outside the enumeration.
 */
#include "rules/cosmetic_look.h"

#include "common/errors.h"

namespace velmo {

namespace {

std::string OrDefault(std::string id, const char* fallback) {
    if (id.empty()) return fallback;
    return id;
}

std::uint32_t TextHash(const std::string& text) noexcept {
    // The empty text hashes to a fixed 0, because std::hash promises no particular value for it.
    if (text.empty()) return 0;
    return static_cast<std::uint32_t>(std::hash<std::string>{}(text));
}

bool IsSlot(CosmeticSlot slot) noexcept {
    auto value = static_cast<std::int32_t>(slot);
    return value >= 0 && value <= static_cast<std::int32_t>(CosmeticSlot::Badge);
}

}  // namespace

CosmeticLook::CosmeticLook() : CosmeticLook({}, {}, {}, {}, {}) {}

CosmeticLook::CosmeticLook(std::string board, std::string checkers, std::string dice, std::string avatar,
                           std::string badge)
    : board(OrDefault(std::move(board), DefaultBoard)),
      checkers(OrDefault(std::move(checkers), DefaultCheckers)),
      dice(OrDefault(std::move(dice), DefaultDice)),
      avatar(OrDefault(std::move(avatar), DefaultAvatar)),
      badge(std::move(badge)) {}

const CosmeticLook& CosmeticLook::Default() {
    static const CosmeticLook look;
    return look;
}

const std::string& CosmeticLook::Item(CosmeticSlot slot) const {
    switch (slot) {
        case CosmeticSlot::Board:
            return board;
        case CosmeticSlot::Checkers:
            return checkers;
        case CosmeticSlot::Dice:
            return dice;
        case CosmeticSlot::Avatar:
            return avatar;
        case CosmeticSlot::Badge:
            return badge;
    }
    throw ArgumentOutOfRangeError("slot");
}

CosmeticLook CosmeticLook::With(CosmeticSlot slot, std::string id) const {
    // Must come before the switch: that has no default branch, so an unknown slot would leave
    // target null and the assignment after it would dereference null.
    if (!IsSlot(slot)) throw ArgumentOutOfRangeError("slot");
    CosmeticLook copy = *this;
    std::string* target = nullptr;
    const char* fallback = nullptr;
    switch (slot) {
        case CosmeticSlot::Board:
            target = &copy.board, fallback = DefaultBoard;
            break;
        case CosmeticSlot::Checkers:
            target = &copy.checkers, fallback = DefaultCheckers;
            break;
        case CosmeticSlot::Dice:
            target = &copy.dice, fallback = DefaultDice;
            break;
        case CosmeticSlot::Avatar:
            target = &copy.avatar, fallback = DefaultAvatar;
            break;
        case CosmeticSlot::Badge:
            // A badge has no default, so an empty id is stored as it is and removes the badge.
            copy.badge = std::move(id);
            return copy;
    }
    *target = OrDefault(std::move(id), fallback);
    return copy;
}

std::int32_t CosmeticLook::Hash() const noexcept {
    // The sum is kept unsigned because wrap-around is defined there, while signed overflow is not.
    std::uint32_t value = 17;
    for (const std::string* id : {&board, &checkers, &dice, &avatar, &badge})
        value = value * 31u + TextHash(*id);
    return static_cast<std::int32_t>(value);
}

}  // namespace velmo
