#pragma once
// Composite formatting of catalogue texts: "{0}" inserts argument 0, "{1:N0}" formats argument 1
// with a number format, "{0,5}" / "{0,-5}" pads to a width, "{{" and "}}" write single braces.
// Arguments beyond the highest placeholder are ignored. Strings ignore format strings.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmo {

class UiCulture;

using FormatArgument = std::variant<std::int64_t, std::uint64_t, double, std::string>;

class CompositeFormat {
public:
    // Raises UiFormatError when a placeholder has no argument or the text is malformed.
    static std::string Format(std::string_view format, std::span<const FormatArgument> arguments,
                              const UiCulture& culture);

    // The distinct argument numbers that the text's placeholders use, in ascending order. Raises
    // UiFormatError when the text is malformed.
    static std::vector<int> PlaceholderNumbers(std::string_view format);
};

}  // namespace velmo
