// The invitation rules without a screen: typed codes, the ids an invitation is addressed to, the
// request bodies and what a poll's answer means.
#include "screens/social/invite_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velmo {
namespace {

TEST(InviteRules, TypedCodesAreTrimmedUpperCasedAndCheckedAgainstTheAlphabet) {
    struct Case {
        const char* typed;
        const char* code;  // nullptr: refused
    };
    const Case cases[] = {
        {"ABCDEF", "ABCDEF"},     {"abc234", "ABC234"},
        {" 23XyZ9\t", "23XYZ9"},  {"\u00a0QRSTUV\u3000", "QRSTUV"},
        {"ZZZZZZ", "ZZZZZZ"},     {"", nullptr},
        {"ABCDE", nullptr},       {"ABCDEFG", nullptr},
        {"0BCDEF", nullptr},      {"1BCDEF", nullptr},
        {"IBCDEF", nullptr},      {"OBCDEF", nullptr},
        {"iBCDEF", nullptr},      {"oBCDEF", nullptr},
        {"AB CDE", nullptr},      {"ABC-DE", nullptr},
        {"\u00c4BCDEF", nullptr}, {"ABCDE\n", nullptr},
        {"ſBCDEF", nullptr},
    };
    for (const auto& c : cases) {
        const auto code = invite::NormalizeCode(c.typed);
        if (c.code) {
            ASSERT_TRUE(code) << c.typed;
            EXPECT_EQ(*code, c.code) << c.typed;
            EXPECT_TRUE(invite::IsCode(*code));
        } else {
            EXPECT_FALSE(code) << c.typed;
        }
    }
    // Every letter of the alphabet is a code letter, and nothing else of the ASCII range.
    int letters = 0;
    for (int c = 1; c < 128; ++c) {
        const std::string code(6, static_cast<char>(c));
        letters += invite::IsCode(code);
    }
    EXPECT_EQ(letters, 32);
}

TEST(InviteRules, AnInvitationIsAddressedOnlyToAUsableAccountId) {
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    for (const char* form : {"0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E",
                             "0f8fad5bd9cb469fa16570867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
                             "(0F8FAD5B-d9cb-469f-a165-70867728950e)"})
        EXPECT_EQ(invite::TargetId(form), id) << form;
    for (const char* bad : {"", "00000000-0000-0000-0000-000000000000", "{00000000000000000000000000000000}",
                            " 0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950",
                            "friend", "0f8fad5b-d9cb-469f-a165-70867728950e/../x"})
        EXPECT_FALSE(invite::TargetId(bad)) << bad;

    EXPECT_EQ(invite::CreateBody(std::nullopt), "{}");
    EXPECT_EQ(nlohmann::json::parse(invite::CreateBody(id)), nlohmann::json({{"targetAccountId", id}}));
    EXPECT_EQ(nlohmann::json::parse(invite::JoinBody("ABC234")), nlohmann::json({{"code", "ABC234"}}));
    EXPECT_EQ(invite::InvitePath(id), "/invites/" + id);

    MetaInviteReceipt receipt{
        .id = id, .code = std::string("ABC234"), .expiresAt = std::string("2027-01-01T00:00:00Z")};
    EXPECT_TRUE(invite::UsableReceipt(receipt));
    for (const WireText& bad : {WireText{}, WireText{"x"}, WireText{"0F8FAD5B-D9CB-469F-A165-70867728950E"},
                                WireText{"00000000-0000-0000-0000-000000000000"}}) {
        MetaInviteReceipt copy = receipt;
        copy.id = bad;
        EXPECT_FALSE(invite::UsableReceipt(copy)) << bad.value_or("<none>");
    }
    receipt.code = std::string();
    EXPECT_FALSE(invite::UsableReceipt(receipt));
}

TEST(InviteRules, APollsAnswerSaysWhatComesNext) {
    using invite::PollOutcome;
    const std::string match = "0f8fad5b-d9cb-469f-a165-70867728950e";
    struct Case {
        std::optional<MetaInviteStatus> status;
        PollOutcome outcome;
    };
    const Case cases[] = {
        {std::nullopt, PollOutcome::Failed},
        {MetaInviteStatus{}, PollOutcome::Waiting},
        {MetaInviteStatus{.matchId = std::nullopt, .status = std::string("open")}, PollOutcome::Waiting},
        {MetaInviteStatus{.matchId = std::string(), .status = std::string("open")}, PollOutcome::Waiting},
        {MetaInviteStatus{.matchId = match, .status = std::string("joined")}, PollOutcome::Joined},
        // A match wins over an ending that arrived with it.
        {MetaInviteStatus{.matchId = match, .status = std::string("expired")}, PollOutcome::Joined},
        {MetaInviteStatus{.matchId = std::nullopt, .status = std::string("expired")}, PollOutcome::Expired},
        {MetaInviteStatus{.matchId = std::nullopt, .status = std::string("cancelled")},
         PollOutcome::Cancelled},
        {MetaInviteStatus{.matchId = std::nullopt, .status = std::string("Expired")}, PollOutcome::Waiting},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(invite::ReadPoll(cases[i].status), cases[i].outcome) << i;
}

}  // namespace
}  // namespace velmo
