#pragma once
// The two interface languages. Any value other than English is treated as Russian wherever a text is
// chosen.

#include <cstdint>

namespace velmo {

enum class UiLanguage : std::int32_t { Russian = 0, English = 1 };

constexpr bool IsEnglish(UiLanguage language) noexcept {
    return language == UiLanguage::English;
}

}  // namespace velmo
