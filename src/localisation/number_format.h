#pragma once
// Culture-aware number formatting for the format strings that catalogue texts carry after a colon:
// the standard formats N, F, D, G and X (with an optional precision, "N0") and custom patterns of
// up to three sections ("+0;-0;0": positive, negative, zero) made of the digit placeholders 0 and #,
// a decimal point, grouping commas, percent and literal text.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace velmo {

class UiCulture;

using FormatNumber = std::variant<std::int64_t, std::uint64_t, double>;

class NumberFormat {
public:
    // Raises UiFormatError when the format cannot be applied to the value (for example "D" on a
    // fraction or an unknown standard format letter).
    static std::string Format(const FormatNumber& value, std::string_view format, const UiCulture& culture);
};

}  // namespace velmo
