/*
 * Holds the fixed table of cosmetic looks and answers lookups by id, league and reward edition.
 * The rows become definitions once, on first use, in a single Catalog that lasts until the program
 * exits. The public methods hand out references and pointers into it, so callers free nothing.
 * Nothing changes it after construction, so concurrent reads need no lock.
 */
#include "rules/cosmetic_catalog.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace velmo {

CosmeticDefinition::CosmeticDefinition(std::string id, std::string kind, std::string russian,
                                       std::string english)
    : id(std::move(id)), kind(std::move(kind)), russian(std::move(russian)), english(std::move(english)) {
    // The parameter id has been moved from by now and hides the member, so this->id is needed.
    // "prism" gives "cosmetic.prism.name".
    nameKey = "cosmetic." + this->id + ".name";
}

namespace {

struct LookRow {
    const char* id;
    const char* kind;
    const char* russian;
    const char* english;
};

// The looks in catalogue order. The contrast collection's board is "high-contrast" while its checkers
// and dice use "contrast"; stored looks rely on these ids, so they never change.
constexpr LookRow lookRows[] = {
    {"solstice", "board", "SOLSTICE", "SOLSTICE"},
    {"checkers-solstice", "checkers", "Шашки SOLSTICE", "SOLSTICE checkers"},
    {"dice-solstice", "dice", "Кости SOLSTICE", "SOLSTICE dice"},
    {"prism", "board", "PRISM", "PRISM"},
    {"checkers-prism", "checkers", "Шашки PRISM", "PRISM checkers"},
    {"dice-prism", "dice", "Кости PRISM", "PRISM dice"},
    {"obsidian", "board", "OBSIDIAN", "OBSIDIAN"},
    {"checkers-obsidian", "checkers", "Шашки OBSIDIAN", "OBSIDIAN checkers"},
    {"dice-obsidian", "dice", "Кости OBSIDIAN", "OBSIDIAN dice"},
    {"celadon", "board", "CELADON", "CELADON"},
    {"checkers-celadon", "checkers", "Шашки CELADON", "CELADON checkers"},
    {"dice-celadon", "dice", "Кости CELADON", "CELADON dice"},
    {"high-contrast", "board", "CONTRAST", "CONTRAST"},
    {"checkers-contrast", "checkers", "Шашки CONTRAST", "CONTRAST checkers"},
    {"dice-contrast", "dice", "Кости CONTRAST", "CONTRAST dice"},
    {"avatar-sun", "avatar", "Солнце", "Sun"},
    {"avatar-crescent", "avatar", "Полумесяц", "Crescent"},
    {"avatar-orbit", "avatar", "Орбита", "Orbit"},
    {"avatar-arc", "avatar", "Арка", "Arch"},
    {"avatar-horizon", "avatar", "Горизонт", "Horizon"},
    {"avatar-step", "avatar", "Ступени", "Steps"},
    {"avatar-point", "avatar", "Пункт", "Point"},
    {"avatar-pair", "avatar", "Пара", "Pair"},
    {"avatar-ripple", "avatar", "Круги", "Ripples"},
    {"avatar-dice", "avatar", "Грань", "Face"},
    {"avatar-bridge", "avatar", "Мост", "Bridge"},
    {"avatar-compass", "avatar", "Компас", "Compass"},
};

// byId points into all, so a copied Catalog would still refer to the original's elements; Instance
// hands out only a const reference.
struct Catalog {
    std::vector<std::string> leagues{"bronze", "silver", "gold", "platinum", "diamond", "master"};
    std::vector<std::string> rewardEditions{"solar", "nocturne"};
    std::vector<CosmeticDefinition> all;
    // Ordinal (byte-wise) comparison: "Prism" is not "prism".
    std::map<std::string, const CosmeticDefinition*, std::less<>> byId;

    Catalog() {
        all.reserve(std::size(lookRows));
        for (const LookRow& row : lookRows) all.emplace_back(row.id, row.kind, row.russian, row.english);
        // Pointers are taken only after all has its final size. A look added later could move the
        // vector's storage and leave them dangling.
        for (const CosmeticDefinition& look : all) {
            // emplace refuses an id that is already there, so a repeated row fails at the
            // catalogue's first use instead of hiding behind the earlier one.
            if (!byId.emplace(look.Id(), &look).second)
                throw std::logic_error("Duplicate cosmetic id: " + look.Id());
        }
    }
};

const Catalog& Instance() {
    // C++ builds a local static on the first call and makes other threads wait until it is ready.
    static const Catalog catalog;
    return catalog;
}

// Compares exact bytes, so "gold" is a league and "Gold" is not.
bool Contains(const std::vector<std::string>& names, std::string_view value) noexcept {
    return std::find(names.begin(), names.end(), value) != names.end();
}

}  // namespace

const std::vector<CosmeticDefinition>& CosmeticCatalog::All() {
    // The order is that of lookRows.
    return Instance().all;
}
const std::vector<std::string>& CosmeticCatalog::Leagues() {
    return Instance().leagues;
}
const std::vector<std::string>& CosmeticCatalog::RewardEditions() {
    return Instance().rewardEditions;
}

const CosmeticDefinition* CosmeticCatalog::Find(std::string_view id) noexcept {
    const auto& byId = Instance().byId;
    // std::less<> lets the map compare a string_view directly, so no temporary string is allocated
    // in this noexcept method.
    auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
}

bool CosmeticCatalog::TryGet(std::string_view id, const CosmeticDefinition*& item) noexcept {
    // On a miss item is overwritten with null; its former value is not kept.
    item = Find(id);
    return item != nullptr;
}

bool CosmeticCatalog::IsLeague(std::string_view league) noexcept {
    return Contains(Instance().leagues, league);
}

bool CosmeticCatalog::IsRewardEdition(std::string_view edition) noexcept {
    return Contains(Instance().rewardEditions, edition);
}

}  // namespace velmo
