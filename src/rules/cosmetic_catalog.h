#pragma once
// The catalogue of every look a player can choose, and the league and award-edition names for which
// artwork exists.

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// One look of the catalogue. `Kind` is "board", "checkers", "dice" or "avatar"; `Russian` and
// `English` are its display names.
class CosmeticDefinition {
public:
    CosmeticDefinition(std::string id, std::string kind, std::string russian, std::string english);

    const std::string& Id() const noexcept { return id; }
    const std::string& Kind() const noexcept { return kind; }
    const std::string& Russian() const noexcept { return russian; }
    const std::string& English() const noexcept { return english; }
    // Catalogue key of the display name: "cosmetic." + Id + ".name".
    const std::string& NameKey() const noexcept { return nameKey; }

private:
    std::string id;
    std::string kind;
    std::string russian;
    std::string english;
    std::string nameKey;
};

// Static look catalogue, built once on first use and never changed. All references it hands out stay
// valid for the whole process. Order differs from the board-skin enumeration and the art profiles:
// always find a look by id, never by position.
class CosmeticCatalog {
public:
    CosmeticCatalog() = delete;

    // Kind names used by the definitions.
    static constexpr std::string_view BoardKind = "board";
    static constexpr std::string_view CheckersKind = "checkers";
    static constexpr std::string_view DiceKind = "dice";
    static constexpr std::string_view AvatarKind = "avatar";

    // The 27 looks: for each of the five collections its board, checkers and dice, then the twelve
    // avatars.
    static const std::vector<CosmeticDefinition>& All();
    // The six ranked leagues, lowest first: "bronze" ... "master".
    static const std::vector<std::string>& Leagues();
    // The season-award editions that have artwork: "solar", "nocturne".
    static const std::vector<std::string>& RewardEditions();

    // Finds a look by id (exact, case-sensitive); nullptr when there is none.
    static const CosmeticDefinition* Find(std::string_view id) noexcept;
    // Same look-up in the try form: stores the look in `item` (or nullptr) and answers whether it exists.
    static bool TryGet(std::string_view id, const CosmeticDefinition*& item) noexcept;

    // Whether `league` / `edition` is one of the listed names (exact comparison).
    static bool IsLeague(std::string_view league) noexcept;
    static bool IsRewardEdition(std::string_view edition) noexcept;
};

}  // namespace velmo
