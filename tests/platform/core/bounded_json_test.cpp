/*
 * Checks that ParseBoundedJson counts open arrays and objects together and answers with a
 * discarded value for text that nests too deep or is not valid JSON. The texts are built to a
 * given depth, and what is accepted must equal an unbounded parse.
 */
#include "platform/core/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::platform {
namespace {

// Arrays(2) is [[]]: the innermost array is empty and still counts as a level.
std::string Arrays(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Objects(2) is {"a":{"a":1}}; the number at the centre adds no level.
std::string Objects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
    return text + "1" + std::string(levels, '}');
}

TEST(BoundedJsonTest, NestingPastTheLimitIsRefusedWhileParsing) {
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    // The mixed text is one past because its object adds a level to MaxJsonDepth arrays. The
    // siblings just fit: the outer array plus MaxJsonDepth - 1, with the depth falling back
    // between them.
    const Case cases[] = {
        {"arrays at the limit", Arrays(MaxJsonDepth), true},
        {"arrays one past", Arrays(MaxJsonDepth + 1), false},
        {"objects at the limit", Objects(MaxJsonDepth), true},
        {"objects one past", Objects(MaxJsonDepth + 1), false},
        {"mixed one past", "{\"x\":" + Arrays(MaxJsonDepth) + "}", false},
        {"deep entry after a shallow one", "{\"a\":1,\"x\":" + Arrays(100000) + "}", false},
        {"deep array of objects", "[" + Objects(100000) + "]", false},
        {"a deep entry that is cut short", "{\"x\":" + std::string(100000, '['), false},
        {"brackets inside strings do not nest", "{\"x\":\"" + std::string(100000, '[') + "\"}", true},
        {"siblings do not add up", "[" + Arrays(MaxJsonDepth - 1) + "," + Arrays(MaxJsonDepth - 1) + "]",
         true},
        {"not JSON", "{\"a\":", false},
        {"invalid UTF-8", "\"\xff\"", false},
        {"a plain value", "42", true},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseBoundedJson(c.text);
        EXPECT_EQ(!parsed.is_discarded(), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(parsed, nlohmann::json::parse(c.text)) << c.name;
        }
    }
}

TEST(BoundedJsonTest, TheLimitIsTheCallersToChoose) {
    // With a limit of 2 the number inside two arrays is fine, while a third container is refused
    // even when empty, as the {} below shows.
    EXPECT_FALSE(ParseBoundedJson("[[1]]", 2).is_discarded());
    EXPECT_TRUE(ParseBoundedJson("[[[1]]]", 2).is_discarded());
    EXPECT_TRUE(ParseBoundedJson("{\"a\":{\"b\":{}}}", 2).is_discarded());
    EXPECT_FALSE(ParseBoundedJson("{\"a\":{\"b\":1}}", 2).is_discarded());
}

}  // namespace
}  // namespace velmo::platform
