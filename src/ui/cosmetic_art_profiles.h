#pragma once
// The art profiles of the five boards, checker sets and dice sets, by id (ordinal, case-sensitive),
// in the order solstice, prism, high-contrast (contrast), obsidian, celadon. The first three boards
// take the theme catalogue's palettes by reference; Obsidian and Celadon bring their own. Built on
// first use, never changed; main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/art_profiles.h"

namespace velmo {

// A read-only map from id to profile that keeps its insertion order.
template <typename T>
class ProfileMap {
public:
    void Add(std::unique_ptr<const T> profile) { items.push_back(std::move(profile)); }

    // The profile with this id, or null.
    const T* Find(std::string_view id) const {
        for (const auto& item : items)
            if (item->Id == id) return item.get();
        return nullptr;
    }
    bool TryGet(std::string_view id, const T*& value) const {
        value = Find(id);
        return value != nullptr;
    }
    bool Contains(std::string_view id) const { return Find(id) != nullptr; }
    // The profile with this id; a missing id is a caller error (ArgumentError("id")).
    const T& At(std::string_view id) const;
    const T& operator[](std::string_view id) const { return At(id); }

    std::size_t Size() const { return items.size(); }
    const T& Item(std::size_t index) const { return *items.at(index); }

private:
    std::vector<std::unique_ptr<const T>> items;
};

class CosmeticArtProfiles {
public:
    CosmeticArtProfiles() = delete;

    static const ProfileMap<BoardArtProfile>& Boards();
    static const ProfileMap<CheckerArtProfile>& Checkers();
    static const ProfileMap<DiceArtProfile>& Dice();

    // A palette of an art profile's own: WallEnd = Wall, MoveMark = Accent, not Prism. Colours are
    // six hexadecimal digits.
    static std::unique_ptr<const UiPalette> Palette(std::string_view wall, std::string_view onWall,
                                                    std::string_view table, std::string_view paper,
                                                    std::string_view ink, std::string_view muted,
                                                    std::string_view accent, std::string_view secondary,
                                                    std::string_view danger);
};

}  // namespace velmo
