/*
 * Expands composite format strings such as "{0,-5:N0}" into finished text. Scan alone knows the
 * grammar and hands literal runs and placeholders to two callbacks, so formatting a text and
 * listing its placeholder numbers apply the same syntax rules. Format turns the chosen argument
 * into text through FormatOne and pads it, while PlaceholderNumbers keeps the indices and ignores
 * the literals. Broken syntax leaves by exception, so no partly built result reaches the caller.
 */
#include "localisation/composite_format.h"

#include <algorithm>
#include <vector>

#include "localisation/number_format.h"
#include "localisation/ui_culture.h"
#include "localisation/ui_format_error.h"

namespace velmo {

namespace {

// Exclusive limits, tested after every digit: an index is at most 999,999 before the next digit,
// so the product stays below 10,000,000 and cannot overflow an int.
constexpr int MaximumIndex = 1'000'000;
constexpr int MaximumWidth = 10'000;

struct Placeholder {
    int index = 0;
    int width = 0;  // negative pads on the right
    // A view into the scanned text, so it must not outlive that text; the callbacks use it while
    // Scan is still running.
    std::string_view format;
};

[[noreturn]] void Malformed() {
    throw UiFormatError("Input string was not in a correct format.");
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte Cyrillic
// letter takes one column of the padding width, not two.
std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// Walks the text, handing literal runs and placeholders to the two callbacks.
template <typename OnLiteral, typename OnPlaceholder>
void Scan(std::string_view text, OnLiteral onLiteral, OnPlaceholder onPlaceholder) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '}') {
            if (i + 1 < n && text[i + 1] == '}') {
                onLiteral(std::string_view("}"));
                i += 2;
                continue;
            }
            Malformed();
        }
        if (c != '{') {
            // The run stops before the next brace, which the next round judges. It holds at least
            // one character, so the loop always advances.
            const auto next = text.find_first_of("{}", i);
            const auto stop = next == std::string_view::npos ? n : next;
            onLiteral(text.substr(i, stop - i));
            i = stop;
            continue;
        }
        // Doubled braces are taken as pairs: "{{0}}" yields "{", "0" and "}", not a placeholder.
        if (i + 1 < n && text[i + 1] == '{') {
            onLiteral(std::string_view("{"));
            i += 2;
            continue;
        }
        ++i;  // past '{'
        Placeholder placeholder;
        // A digit must follow the brace directly, so "{}" and "{ 0}" are malformed; spaces are
        // accepted only after the index and around the width.
        if (i >= n || text[i] < '0' || text[i] > '9') Malformed();
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            placeholder.index = placeholder.index * 10 + (text[i] - '0');
            if (placeholder.index >= MaximumIndex) Malformed();
            ++i;
        }
        while (i < n && text[i] == ' ') ++i;
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && text[i] == ' ') ++i;
            bool left = false;
            if (i < n && text[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= n || text[i] < '0' || text[i] > '9') Malformed();
            int width = 0;
            while (i < n && text[i] >= '0' && text[i] <= '9') {
                width = width * 10 + (text[i] - '0');
                if (width >= MaximumWidth) Malformed();
                ++i;
            }
            placeholder.width = left ? -width : width;
            while (i < n && text[i] == ' ') ++i;
        }
        if (i < n && text[i] == ':') {
            ++i;
            // The format ends at the first '}', so it cannot contain an escaped brace. The index
            // is left on that brace for the closing check below.
            const auto close = text.find('}', i);
            if (close == std::string_view::npos) Malformed();
            placeholder.format = text.substr(i, close - i);
            if (placeholder.format.find('{') != std::string_view::npos) Malformed();
            i = close;
        }
        if (i >= n || text[i] != '}') Malformed();
        ++i;
        onPlaceholder(placeholder);
    }
}

std::string FormatOne(const FormatArgument& argument, std::string_view format, const UiCulture& culture) {
    if (const auto* text = std::get_if<std::string>(&argument)) return *text;
    FormatNumber number;
    if (const auto* s = std::get_if<std::int64_t>(&argument)) {
        number = *s;
    } else if (const auto* u = std::get_if<std::uint64_t>(&argument)) {
        number = *u;
    } else {
        number = std::get<double>(argument);
    }
    return NumberFormat::Format(number, format, culture);
}

}  // namespace

std::string CompositeFormat::Format(std::string_view format, std::span<const FormatArgument> arguments,
                                    const UiCulture& culture) {
    std::string out;
    out.reserve(format.size() + 16);
    Scan(
        format, [&](std::string_view literal) { out.append(literal); },
        [&](const Placeholder& placeholder) {
            // Scan builds indices from digits alone, so they are never negative and the upper
            // bound is enough.
            if (placeholder.index >= static_cast<int>(arguments.size()))
                throw UiFormatError(
                    "Index (zero based) must be greater than or equal to zero and less than the size of the "
                    "argument list.");
            const auto text = FormatOne(arguments[static_cast<std::size_t>(placeholder.index)],
                                        placeholder.format, culture);
            const auto length = CodePoints(text);
            const auto width =
                static_cast<std::size_t>(placeholder.width < 0 ? -placeholder.width : placeholder.width);
            // The subtraction is unsigned, hence the comparison first; text longer than the width
            // stays whole. With "ab", "{0,5}" puts three spaces before it and "{0,-5}" three after
            // it.
            const auto padding = width > length ? width - length : 0;
            if (placeholder.width > 0) out.append(padding, ' ');
            out += text;
            if (placeholder.width < 0) out.append(padding, ' ');
        });
    return out;
}

std::vector<int> CompositeFormat::PlaceholderNumbers(std::string_view format) {
    std::vector<int> numbers;
    Scan(
        format, [](std::string_view) {},
        [&](const Placeholder& placeholder) { numbers.push_back(placeholder.index); });
    // std::unique drops only neighbouring duplicates, so sorting comes first: 1, 0, 1 becomes 0,
    // 1, 1 and then 0, 1.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

}  // namespace velmo
