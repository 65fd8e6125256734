/*
 * Converts a look between its five ids, JSON text and the preference store. Read prefers the JSON;
 * when that is absent or Parse rejects it, it builds a look from the board skin number and stores
 * it, so the next Read finds it. Write sets both keys before a single Save.
 */
#include "shell/stored_look.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/bounded_json.h"
#include "ui/board_skin.h"

namespace velmo {

StoredLook::StoredLook(const CosmeticLook& look)
    : board(look.Board()),
      checkers(look.Checkers()),
      dice(look.Dice()),
      avatar(look.Avatar()),
      badge(look.Badge()) {}

CosmeticLook StoredLook::Look() const {
    return CosmeticLook(board, checkers, dice, avatar, badge);
}

std::string StoredLook::ToJson() const {
    // The ordered object keeps the fields in the order written here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["board"] = board;
    object["checkers"] = checkers;
    object["dice"] = dice;
    object["avatar"] = avatar;
    object["badge"] = badge;
    return object.dump();
}

std::optional<StoredLook> StoredLook::Parse(std::string_view text) {
    const nlohmann::json document = platform::ParseBoundedJson(text);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    StoredLook stored;
    const std::pair<const char*, std::string*> fields[] = {{"board", &stored.board},
                                                           {"checkers", &stored.checkers},
                                                           {"dice", &stored.dice},
                                                           {"avatar", &stored.avatar},
                                                           {"badge", &stored.badge}};
    for (const auto& [name, target] : fields) {
        const auto found = document.find(name);
        // A null field counts as missing and stays empty, while a value of another type rejects
        // the whole text, so a partly filled look is never returned.
        if (found == document.end() || found->is_null()) continue;
        if (!found->is_string()) return std::nullopt;
        *target = found->get<std::string>();
    }
    return stored;
}

CosmeticLook StoredLook::Read(IPreferenceStore& store) {
    if (store.HasKey(LookKey)) {
        if (auto stored = Parse(store.GetString(LookKey))) return stored->Look();
    }
    // The clamp keeps the cast below within the enum's range: a stored -3 becomes 0, and too large
    // a number becomes the last skin.
    const int legacy = std::clamp(store.GetInt(BoardSkinKey, 1), 0, BoardSkinCount - 1);
    CosmeticLook look = CosmeticLook::FromLegacy(static_cast<BoardSkin>(legacy));
    store.SetString(LookKey, StoredLook(look).ToJson());
    store.Save();
    return look;
}

void StoredLook::Write(IPreferenceStore& store, const CosmeticLook& look) {
    store.SetString(LookKey, StoredLook(look).ToJson());
    store.SetInt(BoardSkinKey, static_cast<int>(CosmeticLook::Skin(look.Board())));
    store.Save();
}

}  // namespace velmo
