/*
 * Turns an integer or a double into display text for a format string and a culture. Format picks
 * one of two routes: Standard for a letter with an optional precision, Custom for a pattern. N, F
 * and patterns first pass through Split, which yields the sign and rounded decimal digits as
 * strings, so that grouping, padding and trimming are plain text work. D, X and G read the value
 * directly. The functions share no state, and signs and separators mostly come from the UiCulture.
 */
#include "localisation/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "localisation/ui_culture.h"
#include "localisation/ui_format_error.h"

namespace velmo {

namespace {

// A number split into its sign and the decimal digits of its magnitude.
struct Digits {
    // Taken from the value before rounding, so it stays true when -0.001 is cut to "0.00". Callers
    // test AllZero before they write a sign.
    bool negative = false;
    std::string integer;   // no leading zeros; "0" for values below one
    std::string fraction;  // exactly the requested number of digits
};

bool IsFloating(const FormatNumber& value) {
    return std::holds_alternative<double>(value);
}

// Takes integers only: std::get throws std::bad_variant_access for a double, so callers test
// IsFloating first.
std::string MagnitudeDigits(const FormatNumber& value) {
    if (const auto* s = std::get_if<std::int64_t>(&value)) {
        // Unsigned negation keeps the minimum value representable.
        const std::uint64_t magnitude =
            *s < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(*s) : static_cast<std::uint64_t>(*s);
        return std::to_string(magnitude);
    }
    return std::to_string(std::get<std::uint64_t>(value));
}

// Negative zero counts as not negative. A NaN may carry a sign bit, but both formatting routes
// return before they ask about one.
bool IsNegative(const FormatNumber& value) {
    if (const auto* s = std::get_if<std::int64_t>(&value)) return *s < 0;
    if (const auto* d = std::get_if<double>(&value)) return std::signbit(*d) && *d != 0.0;
    return false;
}

// Rounds the scaled magnitude to `decimals` digits, which must not be negative. Callers have
// already dealt with NaN and infinity.
Digits Split(const FormatNumber& value, int decimals, double scale = 1.0) {
    Digits digits;
    digits.negative = IsNegative(value);
    // Unscaled integers bypass double, which cannot hold every 64-bit value exactly.
    if (!IsFloating(value) && scale == 1.0) {
        digits.integer = MagnitudeDigits(value);
        digits.fraction.assign(static_cast<std::size_t>(decimals), '0');
        return digits;
    }
    double magnitude;
    if (IsFloating(value)) {
        magnitude = std::fabs(std::get<double>(value));
    } else if (const auto* s = std::get_if<std::int64_t>(&value)) {
        magnitude = std::fabs(static_cast<double>(*s));
    } else {
        magnitude = static_cast<double>(std::get<std::uint64_t>(value));
    }
    // Scaling comes before rounding, so a percentage rounds at the digits shown: 0.125 under "0%"
    // becomes 12.5 and then 13.
    magnitude *= scale;
    // Every finite double has a finite decimal expansion, which printf writes exactly when asked
    // for enough digits: a value f * 2^e with a 53-bit f has at most 53 - e fraction digits. Rounding
    // that expansion here, half away from zero, gives 2.5 -> 3 and 0.125 -> 0.13 as the display
    // cultures' number formatting does; printf's own rounding would go to even.
    int exponent = 0;
    // For 2.5 this gives exponent 2, since 2.5 is 0.625 * 2^2, and so 51 fraction digits. Zero
    // gives exponent 0.
    std::frexp(magnitude, &exponent);
    // At least one digit past the requested ones (for the rounding); a custom format may ask for
    // more than the 1100 that any double needs, so the cap never goes below that floor.
    const int exactDigits = std::max(decimals + 1, std::min(53 - exponent, 1100));
    // The largest double has 309 integer digits; 330 leaves room for them, the point and the
    // terminating null.
    std::vector<char> buffer(static_cast<std::size_t>(exactDigits) + 330);
    std::snprintf(buffer.data(), buffer.size(), "%.*f", exactDigits, magnitude);
    const std::string text(buffer.data());
    const auto point = text.find('.');
    digits.integer = text.substr(0, point);
    const std::string exact = point == std::string::npos ? std::string() : text.substr(point + 1);
    const auto kept = static_cast<std::size_t>(decimals);
    digits.fraction = exact.substr(0, std::min(kept, exact.size()));
    digits.fraction.append(kept - digits.fraction.size(), '0');
    // The first dropped digit settles the rounding because the text is exact and not itself
    // rounded. 1.005 is stored slightly below its written value, so its third digit is 4 and two
    // decimals give 1.00.
    if (kept < exact.size() && exact[kept] >= '5') {
        // Carry one into the last kept digit, through the fraction into the integer part.
        bool carry = true;
        // 9.96875 with one decimal keeps "9" and "9" and drops a 6. The fraction turns to "0", the
        // carry turns the integer part to "0", and the line after both loops makes it "10", for
        // 10.0.
        for (auto it = digits.fraction.rbegin(); carry && it != digits.fraction.rend(); ++it) {
            carry = *it == '9';
            *it = carry ? '0' : static_cast<char>(*it + 1);
        }
        for (auto it = digits.integer.rbegin(); carry && it != digits.integer.rend(); ++it) {
            carry = *it == '9';
            *it = carry ? '0' : static_cast<char>(*it + 1);
        }
        // A carry left over here means that every kept digit was a 9 and is now 0, so the number
        // grows by one digit.
        if (carry) digits.integer.insert(digits.integer.begin(), '1');
    }
    return digits;
}

// Meant for digits that are already rounded: it tells whether the number will look like zero,
// whatever the value was.
bool AllZero(const Digits& digits) {
    for (char c : digits.integer)
        if (c != '0') return false;
    for (char c : digits.fraction)
        if (c != '0') return false;
    return true;
}

// Expects bare digits. A leading minus would be counted as a digit and "-123" would get a
// separator after the sign, so callers write the sign themselves.
std::string Grouped(const std::string& integer, std::string_view separator) {
    std::string out;
    const auto count = integer.size();
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(integer[i]);
        // Separators depend on the digits still to come: in "1234567" they follow the 1 (six left)
        // and the 4 (three left), and none follows the last digit.
        const auto remaining = count - i - 1;
        if (remaining > 0 && remaining % 3 == 0) out.append(separator);
    }
    return out;
}

// Only for NaN and the infinities: a finite value would come out as an infinity sign. The text is
// the same for every culture and format.
std::string SpecialFloating(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-\u221E" : "\u221E";
}

// The shortest text that reads back as the same double, with the culture's decimal separator.
std::string ShortestFloating(double value, const UiCulture& culture) {
    if (!std::isfinite(value)) return SpecialFloating(value);
    char buffer[64];
    // Without a precision argument to_chars writes the shortest round-trip form, which fits easily
    // in 64 bytes. It adds no terminating null, so the loop stops at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out;
    for (const char* p = buffer; p != result.ptr; ++p) {
        if (*p == '.') {
            out.append(culture.DecimalSeparator());
        } else if (*p == 'e') {
            out.push_back('E');
        } else {
            out.push_back(*p);
        }
    }
    // to_chars keeps the sign of negative zero. Small negative values such as -1e-9 are not
    // affected.
    if (out == "-0") out = "0";
    return out;
}

std::string Signed(bool negative, const std::string& digits, const UiCulture& culture) {
    std::string out;
    out.reserve(digits.size() + 1);
    if (negative) out.append(culture.NegativeSign());
    out.append(digits);
    return out;
}

// `letter` must be upper case, as IsStandardFormat delivers it. A precision of -1 means none was
// given: N and F then use two decimals, while D and X do not pad.
std::string Standard(const FormatNumber& value, char letter, int precision, const UiCulture& culture) {
    const bool floating = IsFloating(value);
    // Comes before the letter is looked at, so a NaN under "D" yields "NaN" and not an error, and
    // Split never receives a value without digits.
    if (floating && !std::isfinite(std::get<double>(value))) return SpecialFloating(std::get<double>(value));
    switch (letter) {
        case 'N':
        case 'F': {
            const int decimals = precision < 0 ? 2 : precision;
            auto digits = Split(value, decimals);
            std::string out;
            // The sign is decided after rounding: -0.004 under "N2" has only zero digits left and
            // prints without a minus.
            if (digits.negative && !AllZero(digits)) out.append(culture.NegativeSign());
            out += letter == 'N' ? Grouped(digits.integer, culture.GroupSeparator()) : digits.integer;
            if (decimals > 0) {
                out.append(culture.DecimalSeparator());
                out += digits.fraction;
            }
            return out;
        }
        case 'D': {
            // The type decides, not the value: a double of 3.0 is refused too.
            if (floating) throw UiFormatError("Format specifier was invalid.");
            auto magnitude = MagnitudeDigits(value);
            if (precision > 0 && magnitude.size() < static_cast<std::size_t>(precision))
                magnitude.insert(0, static_cast<std::size_t>(precision) - magnitude.size(), '0');
            // Padding is done on the magnitude and the sign is added afterwards, so -5 under "D3"
            // is "-005".
            return Signed(IsNegative(value), magnitude, culture);
        }
        case 'X': {
            if (floating) throw UiFormatError("Format specifier was invalid.");
            // Negative values show their 64-bit two's complement pattern, so -1 prints as sixteen
            // F digits and no minus is written.
            std::uint64_t bits = std::holds_alternative<std::int64_t>(value)
                                     ? static_cast<std::uint64_t>(std::get<std::int64_t>(value))
                                     : std::get<std::uint64_t>(value);
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(bits));
            std::string out(buffer);
            if (precision > 0 && out.size() < static_cast<std::size_t>(precision))
                out.insert(0, static_cast<std::size_t>(precision) - out.size(), '0');
            return out;
        }
        case 'G': {
            if (floating) return ShortestFloating(std::get<double>(value), culture);
            return Signed(IsNegative(value), MagnitudeDigits(value), culture);
        }
        default:
            throw UiFormatError("Format specifier was invalid.");
    }
}

// One section of a custom pattern, already split into literal runs and placeholders.
struct Section {
    enum class Kind { Literal, IntegerDigit, FractionDigit, DecimalPoint, Percent };
    struct Token {
        Kind kind;
        char placeholder = 0;  // '0' or '#'
        std::string text;      // literal text
    };
    // Kept in pattern order. ApplySection walks them once and uses the counts below to align the
    // digits.
    std::vector<Token> tokens;
    int integerPlaceholders = 0;
    // "#,##0" gives 1 and "0##" gives 3.
    int minimumIntegerDigits = 0;  // placeholders from the first '0' to the decimal point
    int fractionPlaceholders = 0;
    // "0.0#" gives 1 and "0.#0" gives 2.
    int minimumFractionDigits = 0;  // up to the last '0' after the decimal point
    bool grouping = false;
    // Makes Custom multiply the value by 100 before it is rounded.
    bool percent = false;
};

// Cuts at semicolons that are neither quoted nor escaped, and leaves quotes and backslashes in
// place for ParseSection. The views point into `format`, which must outlive them.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Inside quotes a backslash is an ordinary character. ParseSection reads quotes the same
        // way; if the two differed, sections would be cut in the wrong place.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added unconditionally, so the result has at least one element, which Custom relies on when
    // it uses the first section. A trailing semicolon yields an empty last section.
    sections.push_back(format.substr(start));
    return sections;
}

// Reads the pattern once from left to right, recording tokens and the digit counts that Split and
// ApplySection need. No input is rejected: a character without a special meaning becomes literal
// text.
Section ParseSection(std::string_view pattern) {
    Section section;
    bool afterPoint = false;
    bool seenZero = false;
    bool pendingComma = false;  // a comma seen after an integer placeholder
    auto literal = [&](std::string_view text) {
        if (!section.tokens.empty() && section.tokens.back().kind == Section::Kind::Literal) {
            section.tokens.back().text.append(text);
        } else {
            section.tokens.push_back({Section::Kind::Literal, 0, std::string(text)});
        }
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '0' || c == '#') {
            if (afterPoint) {
                ++section.fractionPlaceholders;
                if (c == '0') section.minimumFractionDigits = section.fractionPlaceholders;
                section.tokens.push_back({Section::Kind::FractionDigit, c, {}});
            } else {
                // A comma takes effect only when another integer placeholder follows, as in
                // "#,##0"; in "0,.0" it does nothing.
                if (pendingComma) section.grouping = true;
                pendingComma = false;
                ++section.integerPlaceholders;
                if (c == '0') seenZero = true;
                if (seenZero) ++section.minimumIntegerDigits;
                section.tokens.push_back({Section::Kind::IntegerDigit, c, {}});
            }
        } else if (c == '.' && !afterPoint) {
            // Only the first point separates the fraction. A later one falls through to the
            // literal branch.
            afterPoint = true;
            section.tokens.push_back({Section::Kind::DecimalPoint, 0, {}});
        } else if (c == ',') {
            // Grouping when it stands between integer placeholders; a trailing comma (scaling) is
            // not used by our texts and is ignored.
            if (!afterPoint && section.integerPlaceholders > 0) pendingComma = true;
        } else if (c == '%') {
            section.percent = true;
            section.tokens.push_back({Section::Kind::Percent, 0, {}});
        } else if (c == '\\') {
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < pattern.size()) literal(pattern.substr(++i, 1));
        } else if (c == '\'' || c == '"') {
            const auto end = pattern.find(c, i + 1);
            // An unclosed quote runs to the end of the pattern. Setting `i` to the closing quote
            // lets the loop's own increment step past it.
            const auto stop = end == std::string_view::npos ? pattern.size() : end;
            literal(pattern.substr(i + 1, stop - i - 1));
            i = stop;
        } else {
            // UTF-8 characters arrive here byte by byte; `literal` joins neighbouring bytes into
            // one token, so they come out whole.
            literal(pattern.substr(i, 1));
        }
    }
    return section;
}

std::string ApplySection(const Section& section, const Digits& digits, bool withSign,
                         const UiCulture& culture) {
    // A zero integer part is dropped so that '#' prints nothing for it, and '0' placeholders bring
    // it back: 0.5 gives ".5" under "#.0" but "0.5" under "0.0".
    std::string integer = digits.integer == "0" ? std::string() : digits.integer;
    if (static_cast<int>(integer.size()) < section.minimumIntegerDigits)
        integer.insert(0, static_cast<std::size_t>(section.minimumIntegerDigits) - integer.size(), '0');
    std::string fraction = digits.fraction;
    // Zeros that only '#' placeholders asked for are removed: 1.5 under "0.0#" arrives as "50" and
    // leaves as "5".
    while (static_cast<int>(fraction.size()) > section.minimumFractionDigits && fraction.back() == '0')
        fraction.pop_back();

    std::string out;
    // The sign precedes everything, literals included: -5 under the single section "(0)" gives
    // "-(5)".
    if (withSign) out.append(culture.NegativeSign());
    const int placeholders = section.integerPlaceholders;
    const int length = static_cast<int>(integer.size());
    int placeholderIndex = 0;
    int emitted = 0;  // integer digits written so far
    // Counts digits and not placeholders, so grouping stays right when the number is longer than
    // the pattern.
    auto emitDigit = [&](char digit) {
        out.push_back(digit);
        ++emitted;
        const int remaining = length - emitted;
        if (section.grouping && remaining > 0 && remaining % 3 == 0) out.append(culture.GroupSeparator());
    };
    int fractionIndex = 0;
    for (const auto& token : section.tokens) {
        switch (token.kind) {
            case Section::Kind::Literal:
                out += token.text;
                break;
            case Section::Kind::Percent:
                out.push_back('%');
                break;
            case Section::Kind::IntegerDigit: {
                // Digits align to the right of the placeholders; the first placeholder also takes
                // every digit that has no placeholder of its own.
                const int digitIndex = placeholderIndex - (placeholders - length);
                if (placeholderIndex == 0) {
                    for (int i = 0; i < length - placeholders; ++i)
                        emitDigit(integer[static_cast<std::size_t>(i)]);
                }
                if (digitIndex >= 0) emitDigit(integer[static_cast<std::size_t>(digitIndex)]);
                ++placeholderIndex;
                break;
            }
            case Section::Kind::DecimalPoint:
                // The separator disappears together with the fraction: 2 under "0.##" is "2", not
                // "2.".
                if (!fraction.empty()) out.append(culture.DecimalSeparator());
                break;
            case Section::Kind::FractionDigit:
                if (fractionIndex < static_cast<int>(fraction.size()))
                    out.push_back(fraction[static_cast<std::size_t>(fractionIndex)]);
                ++fractionIndex;
                break;
        }
    }
    if (placeholders == 0 && section.fractionPlaceholders == 0) return out;  // a pattern of literals only
    // Under ".00", 12.5 has produced ".50" by now, and the "12" goes in before the separator. If
    // the fraction was trimmed away, the digits go at the end.
    if (placeholders == 0 && !integer.empty()) {
        // No integer placeholder: the integer digits go before the decimal point.
        std::string prefix;
        for (char c : integer) prefix.push_back(c);
        const auto point = out.find(culture.DecimalSeparator());
        out.insert(point == std::string::npos ? out.size() : point, prefix);
    }
    return out;
}

std::string Custom(const FormatNumber& value, std::string_view format, const UiCulture& culture) {
    if (IsFloating(value) && !std::isfinite(std::get<double>(value)))
        return SpecialFloating(std::get<double>(value));
    const auto patterns = SplitSections(format);
    std::vector<Section> sections;
    // Sections after the third are ignored. `patterns` and `sections` share indices, which the
    // emptiness tests below depend on.
    for (std::size_t i = 0; i < patterns.size() && i < 3; ++i) sections.push_back(ParseSection(patterns[i]));

    const bool negative = IsNegative(value);
    std::size_t chosen = 0;
    bool sign = negative;
    // An empty second section, as in "0;;0", leaves negative values to the first section with an
    // automatic sign.
    if (negative && sections.size() >= 2 && !patterns[1].empty()) {
        chosen = 1;
        sign = false;  // the negative section writes its own sign
    }
    auto scaleFor = [&](const Section& s) { return s.percent ? 100.0 : 1.0; };
    Digits digits = Split(value, sections[chosen].fractionPlaceholders, scaleFor(sections[chosen]));
    // Zero is judged after rounding: -0.4 under "+0;-0;0" starts in the negative section, rounds
    // to 0 and ends in the third as "0".
    if (AllZero(digits)) {
        if (sections.size() >= 3 && !patterns[2].empty()) {
            chosen = 2;
            // Split again, because the zero section may have its own number of fraction
            // placeholders and its own percent sign.
            digits = Split(value, sections[2].fractionPlaceholders, scaleFor(sections[2]));
        }
        sign = false;
    }
    return ApplySection(sections[chosen], digits, sign, culture);
}

// Accepts one ASCII letter with at most two digits, so the precision stays within 0 to 99 and
// "N100" is treated as a pattern. Unknown letters are accepted as well, which leaves it to
// Standard to raise the error. The outputs are meaningful only when it returns true.
bool IsStandardFormat(std::string_view format, char& letter, int& precision) {
    if (format.empty() || format.size() > 3) return false;
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    precision = -1;
    if (format.size() > 1) {
        int p = 0;
        for (std::size_t i = 1; i < format.size(); ++i) {
            if (format[i] < '0' || format[i] > '9') return false;
            p = p * 10 + (format[i] - '0');
        }
        precision = p;
    }
    letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    return true;
}

}  // namespace

std::string NumberFormat::Format(const FormatNumber& value, std::string_view format,
                                 const UiCulture& culture) {
    // Custom therefore never receives an empty format.
    if (format.empty()) return Standard(value, 'G', -1, culture);
    char letter = 0;
    int precision = -1;
    if (IsStandardFormat(format, letter, precision)) return Standard(value, letter, precision, culture);
    return Custom(value, format, culture);
}

}  // namespace velmo
