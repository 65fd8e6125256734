/*
 * Pins down which texts Guid accepts, what it prints, and how its values compare and hash.
 * TryParse is lenient about letter case and four layouts, while ToString gives one canonical text
 * and IsCanonicalNonZero accepts nothing but that text for a non-zero value. Several tests go
 * round the loop from text to value and back, so a change to the byte order in one direction shows
 * up here.
 */
#include "platform/core/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace velmo::platform {
namespace {

constexpr std::string_view Canonical = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(Guid, ParsesTheFourFormsInAnyCase) {
    const std::string_view forms[] = {
        "0f8fad5b-d9cb-469f-a165-70867728950e",   "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "0f8fad5bd9cb469fa16570867728950e",       "0F8fad5BD9cb469FA16570867728950e",
        "{0f8fad5b-d9cb-469f-a165-70867728950e}", "(0f8fad5b-D9CB-469f-a165-70867728950e)",
    };
    for (auto text : forms) {
        auto guid = Guid::TryParse(text);
        // Stops the test on a failed parse, since the next line would read an empty optional.
        ASSERT_TRUE(guid.has_value()) << text;
        EXPECT_EQ(guid->ToString(), Canonical) << text;
    }
}

TEST(Guid, RefusesEveryOtherForm) {
    const std::string_view bad[] = {
        "",
        "0f8fad5b-d9cb-469f-a165-70867728950",    // one digit short
        "0f8fad5b-d9cb-469f-a165-70867728950e0",  // one digit long
        "0f8fad5bd9cb469fa16570867728950",        // 31 digits
        "0f8fad5b-d9cb-469f-a165-70867728950g",   // not hex
        "0f8fad5bd-9cb-469f-a165-70867728950e",   // hyphen moved
        "0f8fad5b-d9cb-469f-a16570867728950e-",   // hyphen moved to the end
        "0f8fad5b_d9cb_469f_a165_70867728950e",   // wrong separator
        " 0f8fad5b-d9cb-469f-a165-70867728950e",  // whitespace
        "0f8fad5b-d9cb-469f-a165-70867728950e ",
        "{0f8fad5b-d9cb-469f-a165-70867728950e)",  // mismatched brackets
        "(0f8fad5b-d9cb-469f-a165-70867728950e}",
        "[0f8fad5b-d9cb-469f-a165-70867728950e]",
        "{0f8fad5bd9cb469fa16570867728950e}",  // braces need the hyphens
        "{0x0f8fad5b,0xd9cb,0x469f,{0xa1,0x65,0x70,0x86,0x77,0x28,0x95,0x0e}}",
        "+f8fad5b-d9cb-469f-a165-70867728950e",  // sign characters are not digits
    };
    for (auto text : bad) EXPECT_FALSE(Guid::TryParse(text).has_value()) << "'" << text << "'";
}

TEST(Guid, CanonicalNonZeroIsTheLowerCaseHyphenatedFormOnly) {
    struct Case {
        std::string_view text;
        bool expected;
    };
    // A single capital digit, missing hyphens or braces are enough to be refused here, although
    // TryParse takes all three.
    const Case cases[] = {
        {Canonical, true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950E", false},
        {"0f8fad5bd9cb469fa16570867728950e", false},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
        {"00000000-0000-0000-0000-000000000000", false},
        {"00000000-0000-0000-0000-000000000001", true},
        {"../../../../etc/passwd-0000-0000-0000", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Guid::IsCanonicalNonZero(c.text), c.expected) << c.text;
}

TEST(Guid, NewV4IsRandomVersionFourAndCanonical) {
    std::set<Guid> seen;
    for (int i = 0; i < 64; ++i) {
        const Guid guid = Guid::NewV4();
        const auto text = guid.ToString();
        EXPECT_TRUE(Guid::IsCanonicalNonZero(text)) << text;
        // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), which holds the version.
        EXPECT_EQ(text[14], '4') << text;
        // Index 19 starts the fourth group. Its top two bits are the variant, binary 10, which
        // leaves 8, 9, a or b.
        EXPECT_NE(std::string_view("89ab").find(text[19]), std::string_view::npos) << text;
        EXPECT_EQ(Guid::TryParse(text), guid);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Guid, ZeroEqualityOrderingAndHash) {
    EXPECT_TRUE(Guid().IsZero());
    EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
    const auto a = *Guid::TryParse("00000000-0000-0000-0000-000000000001");
    // This sets the last byte but one, while a sets the last. Compared from the left they first
    // differ at byte 14 counted from zero, 00 against 01, so a is smaller.
    const auto b = *Guid::TryParse("00000000-0000-0000-0000-000000000100");
    const auto c = *Guid::TryParse("01000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(a.IsZero());
    EXPECT_LT(Guid(), a);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);  // ordered as the text is: by bytes from the left
    EXPECT_NE(a, b);
    // The fourth entry is the value of a in braces; equal values must hash alike, so three remain.
    std::unordered_set<Guid> set{a, b, c, *Guid::TryParse("{00000000-0000-0000-0000-000000000001}")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(a), 1u);
}

}  // namespace
}  // namespace velmo::platform
