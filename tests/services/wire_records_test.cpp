/*
 * Checks how JSON bodies turn into typed records and back. ParseRecord reads an object,
 * ParseWrappedArray reads a bare array into a record that holds it as a list, and both report
 * failure through a result that tests false. ToJson writes a record out again, and several tests
 * feed its text back to the parser to show that nothing changed on the way. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "services/api_records.h"
#include "services/meta_records.h"
#include "services/wire_json.h"

namespace velmo {
namespace {

TEST(WireRecords, MissingKeysTakeDefaultsAndUnknownKeysAreIgnored) {
    auto reply =
        ParseRecord<SessionReply>(R"({"accessToken":"a","surprise":{"deep":[1,2,3]},"refreshToken":null})");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->account);
    EXPECT_EQ(reply->accessToken, "a");
    EXPECT_FALSE(reply->refreshToken);  // null is absent

    auto match = ParseRecord<MatchReply>(R"({"id":"m","sequence":3})");
    ASSERT_TRUE(match);
    EXPECT_FALSE(match->position);
    EXPECT_FALSE(match->dice);
    EXPECT_FALSE(match->ranked);
    // A missing winner reads as 0, so this field alone cannot tell "not sent" from a 0 that was
    // sent.
    EXPECT_EQ(match->winner, 0);
}

TEST(WireRecords, EmptyBodyReadsAsEmptyRecord) {
    // An empty or whitespace-only body is a success with every field at its default, not a parse
    // failure, so callers cannot use the result to detect that nothing was sent.
    for (const char* body : {"", "   ", "\r\n\t "}) {
        auto reply = ParseRecord<QueueReply>(body);
        ASSERT_TRUE(reply) << "body: '" << body << "'";
        EXPECT_FALSE(reply->status);
    }
    EXPECT_TRUE(ParseRecord<EmptyReply>("{}"));
}

TEST(WireRecords, SixtyFourBitCountsSurviveRoundTrip) {
    MatchReply match;
    match.sequence = std::numeric_limits<std::int64_t>::max();
    // One more than the largest int32, so a 32-bit step anywhere in writing or reading would show.
    match.finalRngByteOffset = 2147483648LL;
    MetaReplayEvent event;
    // This is 2^53 + 1; a parser going through a double would give back 9007199254740992.
    event.sequence = 9007199254740993LL;  // not representable as a double
    ApiAccount account;
    // Designated initialisers must follow the order in which the fields are declared, so
    // reordering the struct breaks this line.
    account.outcomes =
        ApiAccountOutcomes{.oinWins = 5000000000LL, .oinLosses = -1, .marsWins = 0, .marsLosses = 7};

    auto matchBack = ParseRecord<MatchReply>(ToJson(match));
    auto eventBack = ParseRecord<MetaReplayEvent>(ToJson(event));
    auto accountBack = ParseRecord<ApiAccount>(ToJson(account));
    ASSERT_TRUE(matchBack && eventBack && accountBack);
    EXPECT_EQ(matchBack->sequence, match.sequence);
    EXPECT_EQ(matchBack->finalRngByteOffset, 2147483648LL);
    EXPECT_EQ(eventBack->sequence, 9007199254740993LL);
    ASSERT_TRUE(accountBack->outcomes);
    EXPECT_EQ(accountBack->outcomes->oinWins, 5000000000LL);
    EXPECT_EQ(accountBack->outcomes->oinLosses, -1);
    EXPECT_EQ(accountBack->outcomes->marsLosses, 7);
}

TEST(WireRecords, WriterWritesEveryFieldInDeclarationOrderWithNulls) {
    SessionReply session;
    // The account is present but mostly unset: absent optional fields are written as null, plain
    // ones as 0 or false. Since the whole text is compared, adding, removing or reordering a field
    // means updating it.
    session.account = ApiAccount{};
    session.account->id = "11111111-2222-4333-8444-555555555555";
    session.accessToken = "tok";
    EXPECT_EQ(
        ToJson(session),
        R"({"account":{"id":"11111111-2222-4333-8444-555555555555","displayName":null,"avatarId":null,)"
        R"("badgeId":null,"badgeEdition":null,"badgeLeague":null,"badgeSeason":0,"linked":false,"rating":0,)"
        R"("ratedGames":0,"wins":0,"outcomes":null},"accessToken":"tok","refreshToken":null})");
    EXPECT_EQ(ToJson(EmailRequest{.email = "a@b.c", .linkCurrentAccount = true}),
              R"({"email":"a@b.c","linkCurrentAccount":true})");
    EXPECT_EQ(ToJson(EmptyReply{}), "{}");
}

TEST(WireRecords, FullRecordRoundTrip) {
    // The sequence is 2^32, beyond 32 bits, and points has 24 entries, the count HasFullBoard
    // accepts.
    const std::string text =
        R"({"snapshot":{"id":"m1","status":"finished","sequence":4294967296,"dice":[6,5],"winner":1,"ranked":true,)"
        R"("position":{"points":[15,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0],"whiteOff":0,"blackOff":0,)"
        R"("toMove":1,"firstPlayer":0,"whiteTurns":1,"blackTurns":0}},)"
        R"("events":[{"sequence":1,"kind":"turn","payload":{"player":0,"steps":[{"from":0,"to":-1,"die":6}]}}],)"
        R"("nextAfterSequence":9})";
    auto page = ParseRecord<MetaReplayPage>(text);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->snapshot && page->snapshot->position);
    EXPECT_TRUE(page->snapshot->position->HasFullBoard());
    EXPECT_EQ(page->snapshot->sequence, 4294967296LL);
    ASSERT_TRUE(page->events);
    ASSERT_EQ(page->events->size(), 1u);
    const auto& step = page->events->front().payload->steps->front();
    // The step's target is negative, so the sign has to survive.
    EXPECT_EQ(step.to, -1);
    EXPECT_EQ(step.die, 6);
    auto again = ParseRecord<MetaReplayPage>(ToJson(*page));
    ASSERT_TRUE(again);
    // Two written texts are compared, not the input: the writer spells out every field, including
    // those a body may leave out.
    EXPECT_EQ(ToJson(*again), ToJson(*page));
}

TEST(WireRecords, PositionWithWrongPointCountIsNotAFullBoard) {
    // A wrong number of points is no parse error. Code that indexes the board has to ask
    // HasFullBoard first, which is also false when there are no points at all.
    auto shortBoard = ParseRecord<PositionReply>(R"({"points":[1,2,3]})");
    ASSERT_TRUE(shortBoard);
    EXPECT_FALSE(shortBoard->HasFullBoard());
    EXPECT_FALSE(PositionReply{}.HasFullBoard());
}

TEST(WireRecords, BareArraysParseOnlyThroughWrapping) {
    const char* events = R"([{"sequence":2,"kind":"opening_roll","payload":{"dice":[3,4]}},{"sequence":3}])";
    // WrapKey names the field the array is read into, here events, so the list arrives as a member
    // of an ordinary record.
    auto wrapped = ParseWrappedArray<MatchEventsReply>(MatchEventsReply::WrapKey, events);
    ASSERT_TRUE(wrapped && wrapped->events);
    ASSERT_EQ(wrapped->events->size(), 2u);
    EXPECT_EQ((*wrapped->events)[0].payload->dice, (std::vector<std::int32_t>{3, 4}));
    EXPECT_FALSE(ParseRecord<MatchEventsReply>(events));  // the same array read directly fails

    // A blank body gives a list that is present and empty, so callers can loop over it without a
    // special case.
    auto empty = ParseWrappedArray<MetaFriends>(MetaFriends::WrapKey, " ");
    ASSERT_TRUE(empty && empty->items);
    EXPECT_TRUE(empty->items->empty());
    // An object is refused even when it already has the wrapped shape; only a top-level array is
    // accepted.
    EXPECT_FALSE(ParseWrappedArray<MetaFriends>(MetaFriends::WrapKey, R"({"items":[]})"));
    auto friends =
        ParseWrappedArray<MetaFriends>(MetaFriends::WrapKey, R"([{"id":"f","displayName":"Ann"}])");
    ASSERT_TRUE(friends && friends->items);
    EXPECT_EQ(friends->items->at(0).displayName, "Ann");
}

// Every one of these must fail cleanly, never throw or crash.
TEST(WireRecords, MalformedBodiesFail) {
    // Parsing that recursed once per bracket without a depth limit could exhaust the stack on this
    // input.
    const std::string deep(100000, '[');
    // The number cases sit right at the edges: 2147483648 is one above the int32 maximum,
    // -2147483649 one below the minimum, and 9223372036854775808 one above the int64 maximum. 1e3
    // is refused although its value is whole, because integer fields take plain digits only.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"truncated", R"({"account":{"id":"x")"},
        {"not json", "<html>502</html>"},
        {"array at top", "[1,2]"},
        {"string at top", R"("text")"},
        {"text as number", R"({"accessToken":5})"},
        {"number as text", R"({"account":{"rating":"12"}})"},
        {"bool as number", R"({"account":{"linked":1}})"},
        {"record as array", R"({"account":[]})"},
        {"int32 overflow", R"({"account":{"rating":2147483648}})"},
        {"int32 underflow", R"({"account":{"wins":-2147483649}})"},
        {"int64 overflow", R"({"account":{"badgeSeason":9223372036854775808}})"},
        {"beyond 64 bits", R"({"account":{"badgeSeason":123456789012345678901234567890}})"},
        {"fraction", R"({"account":{"rating":1.5}})"},
        {"exponent", R"({"account":{"rating":1e3}})"},
        {"array of wrong kind", R"({"account":{"outcomes":{"oinWins":[1]}}})"},
        {"trailing garbage", R"({"accessToken":"a"} x)"},
        {"invalid utf-8", std::string("{\"accessToken\":\"\xff\xfe\"}")},
        {"deep nesting", deep},
        // Whole and otherwise valid: an unknown key nested deeper than any record is refused too.
        {"deep unknown entry", R"({"accessToken":"a","x":)" + deep + std::string(100000, ']') + "}"},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseRecord<SessionReply>(c.body)) << c.name;

    // Null stands for an absent field, but not for a list element: one bad element fails the whole
    // record.
    EXPECT_FALSE(ParseRecord<MatchReply>(R"({"dice":[1,null]})"));
    EXPECT_FALSE(ParseRecord<MatchReply>(R"({"dice":[1,"2"]})"));
    // One below the int64 minimum.
    EXPECT_FALSE(ParseRecord<MatchReply>(R"({"sequence":-9223372036854775809})"));
    // Wrapping must not hide a missing closing bracket, nor an element that is not an object.
    EXPECT_FALSE(ParseWrappedArray<MatchEventsReply>(MatchEventsReply::WrapKey, "[{\"sequence\":1}"));
    EXPECT_FALSE(ParseWrappedArray<MatchEventsReply>(MatchEventsReply::WrapKey, "[1]"));
}

TEST(WireRecords, WriterNeverFailsOnInvalidText) {
    // The byte FF never occurs in valid UTF-8, and the parser refuses it, so the writer has to put
    // out something else for its text to be readable again.
    MetaRename rename{.displayName = std::string("bad\xff")};
    const auto text = ToJson(rename);
    auto back = ParseRecord<MetaRename>(text);
    ASSERT_TRUE(back && back->displayName);
    // Only the readable start is checked; what takes the place of the bad byte is left open.
    EXPECT_EQ(back->displayName->substr(0, 3), "bad");
}

}  // namespace
}  // namespace velmo
