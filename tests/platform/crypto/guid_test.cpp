/*
 * Checks that new GUIDs come out as distinct version 4 values in lower-case hyphenated form, and
 * that other spellings are either brought to that form or refused. Each text in the table goes
 * through both functions: one says whether it already has the final form, the other returns that
 * form or nothing.
 */
#include "platform/crypto/guid.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace velmo::platform::crypto {
namespace {

TEST(GuidTest, NewGuidsAreCanonicalVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string guid = NewGuid();
        EXPECT_TRUE(IsCanonicalGuid(guid)) << guid;
        // In the 8-4-4-4-12 layout, index 14 opens the third group and holds the version. Index 19
        // opens the fourth, whose top two bits are 10 in this variant, which leaves 8, 9, a and b.
        EXPECT_EQ(guid[14], '4') << guid;
        EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(GuidTest, CanonicalAndNormalisedForms) {
    struct Case {
        const char* text;
        bool canonical;
        const char* normalized;  // nullptr: refused
    };
    // Normalising accepts upper case, bare digits and a matching pair of brackets. Mixed brackets,
    // surrounding space and misplaced hyphens are refused, as is the all-zero GUID despite its
    // valid shape.
    const Case cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true, "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", false, "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"0f8fad5bd9cb469fa16570867728950e", false, "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false, "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"(0f8fad5b-d9cb-469f-a165-70867728950e)", false, "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e)", false, nullptr},
        {"00000000-0000-0000-0000-000000000000", false, nullptr},
        {"00000000000000000000000000000000", false, nullptr},
        {"0f8fad5b-d9cb-469f-a165-70867728950", false, nullptr},
        {"0f8fad5b-d9cb-469f-a165-70867728950e0", false, nullptr},
        {"0f8fad5bd-9cb-469f-a165-70867728950e", false, nullptr},
        {"0f8fad5b-d9cb-469f-a165-70867728950g", false, nullptr},
        {" 0f8fad5b-d9cb-469f-a165-70867728950e", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCanonicalGuid(c.text), c.canonical) << c.text;
        const auto normalized = NormalizeGuid(c.text);
        if (c.normalized == nullptr) {
            EXPECT_FALSE(normalized.has_value()) << c.text;
        } else {
            EXPECT_EQ(normalized, std::optional<std::string>(c.normalized)) << c.text;
        }
    }
}

}  // namespace
}  // namespace velmo::platform::crypto
