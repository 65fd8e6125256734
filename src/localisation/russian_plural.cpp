/*
 * Chooses a plural suffix from the magnitude of a count and can append it to a key prefix.
 */
#include "localisation/russian_plural.h"

namespace velmo {

std::string_view RussianPlural::Suffix(std::int64_t count) noexcept {
    const std::uint64_t n =
        count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    if (n == 1) return "_one";
    // Must precede the last-digit tests: 111 ends in 1 and 12 in 2, yet both take "_many".
    if (n % 100 >= 11 && n % 100 <= 14) return "_many";
    if (n % 10 == 1) return "_ending_one";
    if (n % 10 >= 2 && n % 10 <= 4) return "_few";
    return "_many";
}

std::string RussianPlural::Key(std::string_view prefix, std::int64_t count) {
    std::string key(prefix);
    key.append(Suffix(count));
    return key;
}

}  // namespace velmo
