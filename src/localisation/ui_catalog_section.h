#pragma once
// The thirteen sections of the text catalogue, in the order in which the table is built.

#include <cstdint>
#include <string_view>

namespace velmo {

enum class UiCatalogSection : std::uint8_t {
    Common,
    Network,
    Online,
    Shell,
    Meta,
    Training,
    Support,
    Information,
    HomeText,
    SectionText,
    PlayText,
    SocialText,
    Cosmetics,
};

inline constexpr int UiCatalogSectionCount = 13;

}  // namespace velmo
