#pragma once
// The saved look as stored on the device: "cosmetic-look.v1" holds the five ids as one compact JSON
// object, and "board-skin" mirrors the saved board as a BoardSkin number for the start-up theme and
// for older installs, from which a missing look is migrated.

#include <optional>
#include <string>
#include <string_view>

#include "common/preference_store.h"
#include "rules/cosmetic_look.h"

namespace velmo {

struct StoredLook {
    // The saved look's own key, and the board-skin mirror's (the creation step reads it for the first
    // theme).
    static constexpr const char* LookKey = "cosmetic-look.v1";
    static constexpr const char* BoardSkinKey = "board-skin";

    std::string board;
    std::string checkers;
    std::string dice;
    std::string avatar;
    std::string badge;

    StoredLook() = default;
    explicit StoredLook(const CosmeticLook& look);

    // The look of the five ids; empty ids become the defaults (an empty badge: no badge).
    CosmeticLook Look() const;
    // {"board":...,"checkers":...,"dice":...,"avatar":...,"badge":...} without white space.
    std::string ToJson() const;
    // None for unreadable text, a JSON null, anything but an object, or a field that is not a string.
    // Missing fields read as empty.
    static std::optional<StoredLook> Parse(std::string_view text);

    // The saved look of the store; without a readable one, the look of "board-skin" (default
    // solstice, clamped to the five skins) is written as the saved look and the store saved, leaving
    // "board-skin" as it was.
    static CosmeticLook Read(IPreferenceStore& store);
    // Stores the look and its board's skin number, and saves the store.
    static void Write(IPreferenceStore& store, const CosmeticLook& look);
};

}  // namespace velmo
