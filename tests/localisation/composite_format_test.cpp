/*
 * Checks the formatter for numbers and texts from three sides. A table of formats is run through
 * both cultures, so each row pins grouping, decimal sign, rounding and padding for English and
 * Russian at once. Malformed formats must raise UiFormatError, first those of a chosen list and
 * then any that turn up among thousands of pseudo-random strings. The last test reads placeholder
 * numbers alone, which needs no arguments.
 */
#include "localisation/composite_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "localisation/ui_culture.h"
#include "localisation/ui_format_error.h"

namespace velmo {
namespace {

struct FormatCase {
    const char* format;
    std::vector<FormatArgument> arguments;
    const char* english;
    const char* russian;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. A failing row is then named by its format.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.format;
}

class CompositeFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CompositeFormatCases, FormatsInBothCultures) {
    const auto& c = GetParam();
    EXPECT_EQ(CompositeFormat::Format(c.format, c.arguments, UiCulture::English()), c.english) << c.format;
    EXPECT_EQ(CompositeFormat::Format(c.format, c.arguments, UiCulture::Russian()), c.russian) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompositeFormatCases,
    ::testing::Values(
        FormatCase{"Rating {0} ({1:+0;-0;0})",
                   {std::int64_t{1510}, std::int64_t{12}},
                   "Rating 1510 (+12)",
                   "Rating 1510 (+12)"},
        FormatCase{"({0:+0;-0;0})", {std::int64_t{-8}}, "(-8)", "(-8)"},
        FormatCase{"({0:+0;-0;0})", {std::int64_t{0}}, "(0)", "(0)"},
        FormatCase{"{0:N0} bytes", {std::int64_t{12345}}, "12,345 bytes", "12\u00A0345 bytes"},
        FormatCase{"{0:N0}", {std::int64_t{-1234567}}, "-1,234,567", "-1\u00A0234\u00A0567"},
        FormatCase{"{0:N0}", {std::int64_t{999}}, "999", "999"},
        FormatCase{"{0:N0}", {2.5e3}, "2,500", "2\u00A0500"},
        FormatCase{"{0:N2}", {1234.5}, "1,234.50", "1\u00A0234,50"}, FormatCase{"{0}", {1.5}, "1.5", "1,5"},
        // A fraction exactly half-way rounds away from zero.
        FormatCase{"{0:N0}", {2.5}, "3", "3"},
        FormatCase{"{0:N0}", {-1234.5}, "-1,235", "-1\u00A0235"},
        FormatCase{"({0:+0;-0;0})", {0.5}, "(+1)", "(+1)"},
        FormatCase{"({0:+0;-0;0})", {-2.5}, "(-3)", "(-3)"},
        FormatCase{"{0:F2}", {0.125}, "0.13", "0,13"},
        FormatCase{"{0:N0}", {2.4999999999999996}, "2", "2"},
        FormatCase{"{0:N1}", {999.96}, "1,000.0", "1\u00A0000,0"},
        FormatCase{"{0:F2}", {5e-324}, "0.00", "0,00"},
        FormatCase{"{0:F1}", {std::int64_t{7}}, "7.0", "7,0"},
        FormatCase{"{0:D3}", {std::int64_t{7}}, "007", "007"},
        FormatCase{"{0:N0}",
                   {std::uint64_t{18446744073709551615ull}},
                   "18,446,744,073,709,551,615",
                   "18\u00A0446\u00A0744\u00A0073\u00A0709\u00A0551\u00A0615"},
        FormatCase{"{0}", {std::int64_t{INT64_MIN}}, "-9223372036854775808", "-9223372036854775808"},
        FormatCase{"{0:#,##0.0#}", {1234.567}, "1,234.57", "1\u00A0234,57"},
        FormatCase{"{0:00}:{1:00}", {std::int64_t{5}, std::int64_t{7}}, "05:07", "05:07"},
        FormatCase{"{0:0%}", {0.25}, "25%", "25%"}, FormatCase{"{0:'#'0}", {std::int64_t{3}}, "#3", "#3"},
        // Strings ignore number formats; later arguments without a placeholder are ignored.
        FormatCase{
            "{0:N0} · {1}", {std::string("abc"), std::string("x"), std::int64_t{9}}, "abc · x", "abc · x"},
        FormatCase{"{0}.  {1}{2}",
                   {std::int64_t{3}, std::string("Ann"), std::string("  · you")},
                   "3.  Ann  · you",
                   "3.  Ann  · you"},
        FormatCase{"{{0}} {0}", {std::string("a")}, "{0} a", "{0} a"},
        FormatCase{"[{0,4}][{0,-4}]", {std::int64_t{7}}, "[   7][7   ]", "[   7][7   ]"},
        FormatCase{"line\nbreak {0}", {std::string("ж")}, "line\nbreak ж", "line\nbreak ж"},
        FormatCase{"no placeholders", {}, "no placeholders", "no placeholders"}));

TEST(CompositeFormat, MalformedTextsAndMissingArgumentsRaise) {
    const std::vector<FormatArgument> one{std::int64_t{1}};
    // One argument is passed, so {1} and {9999999} are well formed but point past the list. The
    // others break the syntax with a missing or stray brace, or with no usable number or width.
    for (const char* format :
         {"{1}", "{0", "{0}}x}", "x}", "{a}", "{}", "{0,}", "{0:N0", "{-1}", "{0:D2}x{9999999}"}) {
        EXPECT_THROW(CompositeFormat::Format(format, one, UiCulture::English()), UiFormatError) << format;
    }
    // D takes whole numbers only: 7 with D3 gives 007, but 1.5 raises.
    EXPECT_THROW(CompositeFormat::Format("{0:D2}", std::vector<FormatArgument>{1.5}, UiCulture::English()),
                 UiFormatError);
    EXPECT_THROW(CompositeFormat::Format("{0:Q}", one, UiCulture::English()), UiFormatError);
}

// Format strings come only from the catalogue, but a broken one must fail cleanly, never crash.
TEST(CompositeFormat, ArbitraryFormatsEitherFormatOrRaise) {
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps at 32 bits by definition, so the fixed seed yields the same
    // strings on each run and a failure can be repeated.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Mostly characters that mean something in a format. The last two bytes are one Cyrillic
    // letter, and since bytes are picked singly, broken UTF-8 can turn up too.
    const std::string alphabet = "{}0123456789:,;.#%'\\\"-+ENDFGXabc \xD0\x96";
    const std::vector<FormatArgument> arguments{std::int64_t{-42}, 3.25, std::string("x"), std::uint64_t{7}};
    for (int round = 0; round < 4000; ++round) {
        std::string format;
        const auto length = next() % 24;
        for (std::uint32_t i = 0; i < length; ++i) format.push_back(alphabet[next() % alphabet.size()]);
        for (const auto* culture : {&UiCulture::English(), &UiCulture::Russian()}) {
            // Only UiFormatError is accepted; another exception type would leave the loop and fail
            // the test.
            try {
                (void)CompositeFormat::Format(format, arguments, *culture);
            } catch (const UiFormatError&) {
            }
        }
    }
}

TEST(CompositeFormat, PlaceholderNumbers) {
    EXPECT_EQ(CompositeFormat::PlaceholderNumbers("Ход {0} · {1} · {2} > {3} · кость {4}"),
              (std::vector<int>{0, 1, 2, 3, 4}));
    // Numbers come back once each and in rising order, whatever their order in the text: 1, 0, 1
    // gives 0, 1. Doubled braces are literal text and count for nothing.
    EXPECT_EQ(CompositeFormat::PlaceholderNumbers("{1:+0;-0;0} {0} {1}"), (std::vector<int>{0, 1}));
    EXPECT_EQ(CompositeFormat::PlaceholderNumbers("{{0}} plain"), std::vector<int>{});
    EXPECT_THROW(CompositeFormat::PlaceholderNumbers("{0"), UiFormatError);
}

}  // namespace
}  // namespace velmo
