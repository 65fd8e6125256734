// The account, support and About rules: addresses, codes, names, the deletion word, draft keys,
// command ids, bodies, paths, links and notice blocks.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/resources.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/wire_json.h"

namespace velmo::account {
namespace {

// Checks the account rules as plain functions, mostly by running accepted and refused inputs
// through them and printing the one that fails. No client, backend or clock is involved, and the
// tests share no state. Two rules build on earlier calls, so their tests call them in sequence:
// SupportCommand remembers its last text and id in the draft, and MergeSupportPage adds to a
// growing list. The last test reads packaged resources, so those must be loadable where it runs.
TEST(AccountRules, AddressesMustBeBareAndWhole) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"player@example.com", true},   {"a.b+c@mail.example.org", true}, {"x@localhost", true},
        {"Name <player@example.com>", false},  // the display-name form parses but is not the bare address
        {"<player@example.com>", false}, {"player@", false}, {"@example.com", false}, {"player", false},
        {"pla yer@example.com", false},  {"player@exa_mple.com", false},  {"a..b@example.com", false},
        {".a@example.com", false},       {"a@-example.com", false},       {"a@example..com", false},
        {"a@b@example.com", false},      {"", false},                     {"игрок@example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidEmail(c.text), c.valid) << c.text;
    // Parsing accepts a display name and returns the inner address. ValidEmail refuses the same
    // text, because it wants the whole input to be the address.
    EXPECT_EQ(ParseMailAddress("Name <player@example.com>"), "player@example.com");
    EXPECT_THROW(ParseMailAddress("not an address"), std::invalid_argument);
    // Longer than the parts allow.
    EXPECT_FALSE(ValidEmail(std::string(65, 'a') + "@example.com"));
    EXPECT_FALSE(ValidEmail("a@" + std::string(250, 'b') + ".com"));
}

TEST(AccountRules, CodesAreSixAsciiDigits) {
    struct Case {
        const char* text;
        bool valid;
    };
    // No trimming here, unlike names and the deletion word. The full-width and Arabic-Indic rows
    // are six characters that a Unicode digit test would accept, so the rule has to look for 0 to
    // 9 alone.
    const Case cases[] = {{"123456", true},  {"000000", true},   {"12345", false},   {"1234567", false},
                          {"12a456", false}, {" 12345", false},  {"12345 ", false},  {"", false},
                          {"１２３４５６", false} /* full-width */, {"١٢٣٤٥٦", false} /* Arabic-Indic */};
    for (const auto& c : cases) EXPECT_EQ(ValidCode(c.text), c.valid) << c.text;
}

TEST(AccountRules, DisplayNames) {
    struct Case {
        const char* text;
        const char* result;  // null: refused
    };
    // Length is 3 to 24 characters, counted after trimming and not in bytes: two letters padded to
    // six still fail, while 24 Cyrillic letters pass at 48 bytes. The literals are split after
    // \x7f and \x85 because b is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"Ann", "Ann"},
        {"  Ann Lee  ", "Ann Lee"},
        {"Аня", "Аня"},
        {"ab", nullptr},
        {"  ab  ", nullptr},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
        {"abcdefghijklmnopqrstuvwxy", nullptr},
        {"Ивановааааааааааааааааааа", nullptr},  // 25 letters
        {"Ивановаааааааааааааааааа", "Ивановаааааааааааааааааа"},  // 24 letters, more than 24 bytes
        {"a@bc", nullptr},
        {"a/bc", nullptr},
        {"a\\bc", nullptr},
        {"a<bc", nullptr},
        {"a>bc", nullptr},
        {"a\tbc", nullptr},
        {"a\x7f" "bc", nullptr},
        {"a\xc2\x85" "bc", nullptr},  // C1 control
    };
    for (const auto& c : cases) {
        auto name = ValidDisplayName(c.text);
        if (c.result)
            EXPECT_EQ(name, std::optional<std::string>(c.result)) << c.text;
        else
            EXPECT_FALSE(name) << c.text;
    }
}

TEST(AccountRules, DeletionWordInBothLanguages) {
    // Spaces and tabs around the word are trimmed, and case is ignored in Cyrillic too, which an
    // ASCII-only lower-casing would miss.
    for (const char* yes : {"DELETE", "delete", "DeLeTe", "  delete  ", "УДАЛИТЬ", "удалить", "УдАлИтЬ", " удалить\t"})
        EXPECT_TRUE(IsDeletionWord(yes)) << yes;
    for (const char* no : {"DELETED", "DELET", "", "DELETE DELETE", "УДАЛИТ", "УДАЛИТЬЬ", "DEL ETE", "ДЕЛЕТЕ"})
        EXPECT_FALSE(IsDeletionWord(no)) << no;
}

TEST(AccountRules, ShortIdsAndSignOut) {
    EXPECT_EQ(ShortAccountId("0f8fad5b-d9cb-469f-a165-70867728950e"), "0f8fad5b");
    EXPECT_EQ(ShortAccountId("12345678"), "12345678");
    EXPECT_EQ(ShortAccountId("abc"), "abc");
    EXPECT_EQ(ShortAccountId(""), "");
    EXPECT_TRUE(SignOutClearsDevice(true, ""));
    // A failed sign-out still clears the device for the offline and expired keys; the other
    // failures tested here do not.
    EXPECT_TRUE(SignOutClearsDevice(false, "api.offline"));
    EXPECT_TRUE(SignOutClearsDevice(false, "api.session_expired"));
    EXPECT_FALSE(SignOutClearsDevice(false, "api.request_failed"));
    EXPECT_FALSE(SignOutClearsDevice(false, "api.auth_flow_changed"));
}

TEST(AccountRules, DraftKeysAndCommands) {
    EXPECT_EQ(NewTicketDraftKey("technical", "", "", ""), "new:technical::");
    // The two empty middle parts still leave their colons, which together with the one before
    // sanction make three in a row.
    EXPECT_EQ(NewTicketDraftKey("appeal", "", "", "S"), "new:appeal:::sanction:S");
    EXPECT_EQ(NewTicketDraftKey("match", "M", "T", ""), "new:match:M:T");
    EXPECT_EQ(ReplyDraftKey("abc"), "reply:abc");

    SupportDraftStore::Draft draft;
    const auto first = SupportCommand(draft, "My dice froze");
    EXPECT_TRUE(CanonicalGuid(first) == first);
    EXPECT_EQ(draft.pendingBody, "My dice froze");
    // The same text gets the same id, so a resend can be recognised as the same command. Changed
    // text, even by one added mark, mints a new id and stores it in the draft.
    EXPECT_EQ(SupportCommand(draft, "My dice froze"), first);
    const auto changed = SupportCommand(draft, "My dice froze!");
    EXPECT_NE(changed, first);
    EXPECT_EQ(draft.command, changed);
}

TEST(AccountRules, BodiesCarryOnlyGuidIds) {
    const std::string match = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    // ordered_json keeps the order of the keys, so the list below pins the order as well as the
    // set. The upper-case match id is rewritten in lower case, while the text that isn't a GUID
    // and the empty one are left out.
    auto body = nlohmann::ordered_json::parse(NewTicketBody("c", "match", "text", match, "not-a-guid", ""));
    std::vector<std::string> keys;
    for (auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"commandId", "category", "body", "matchId"}));
    EXPECT_EQ(body["matchId"], "0f8fad5b-d9cb-469f-a165-70867728950e");
    auto appeal = nlohmann::ordered_json::parse(
        NewTicketBody("c", "appeal", "text", "", "", "{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(appeal["sanctionId"], "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_FALSE(appeal.contains("matchId"));
    auto reply = nlohmann::ordered_json::parse(ReplyBody("c", "a \"quoted\" <b>line</b>"));
    EXPECT_EQ(reply["body"], "a \"quoted\" <b>line</b>");
}

TEST(AccountRules, PathsTakeOnlyCanonicalGuids) {
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    EXPECT_EQ(TicketPath(id), "/support/tickets/" + id);
    EXPECT_EQ(TicketMessagesPath(id), "/support/tickets/" + id + "/messages");
    EXPECT_EQ(OlderTicketsPath(id), "/support/tickets?beforeId=" + id);
    // Paths don't normalise as the bodies do: an upper-case GUID is refused, as are the all-zero
    // one and an id followed by more path or query text, which would otherwise change the request.
    for (const char* bad : {"0F8FAD5B-D9CB-469F-A165-70867728950E", "../me", "00000000-0000-0000-0000-000000000000",
                            "", "0f8fad5b-d9cb-469f-a165-70867728950e/x", "0f8fad5b-d9cb-469f-a165-70867728950e?a=b"}) {
        EXPECT_FALSE(TicketPath(bad)) << bad;
        EXPECT_FALSE(TicketMessagesPath(bad)) << bad;
        EXPECT_FALSE(OlderTicketsPath(bad)) << bad;
    }
}

TEST(AccountRules, TopicsAndStatuses) {
    EXPECT_EQ(SupportTopicKey("technical"), "support.topic_technical");
    EXPECT_EQ(SupportTopicKey("appeal"), "support.topic_appeal");
    // Matching is case-sensitive, and unknown values get a fallback key instead of an error.
    EXPECT_EQ(SupportTopicKey("Technical"), "section.support.topic_unknown");
    EXPECT_EQ(SupportStatusKey("open"), "support.status_pending");
    EXPECT_EQ(SupportStatusKey("resolved"), "support.status_resolved");
    EXPECT_EQ(SupportStatusKey("closed"), "section.support.status_unknown");
}

TEST(AccountRules, OnlyHttpsLinks) {
    EXPECT_TRUE(IsHttpsLink("https://velmo.example/privacy"));
    for (const char* bad : {"http://velmo.example/privacy", "HTTPS://velmo.example", "/privacy", "", "https://",
                            "javascript:alert(1)", "https:velmo.example", "ftp://velmo.example", "https://exa mple.com"})
        EXPECT_FALSE(IsHttpsLink(bad)) << bad;
}

TEST(AccountRules, NoticeBlocks) {
    EXPECT_TRUE(NoticeBlocks("").empty());
    EXPECT_EQ(NoticeBlocks(std::string(2000, 'x')).size(), 2u);
    auto three = NoticeBlocks(std::string(2001, 'x'));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2], "x");
    // A block never cuts a character in two.
    std::string cyrillic;
    for (int i = 0; i < 1001; ++i) cyrillic += "ж";
    // Blocks hold 1000 characters, not bytes. Each ж takes two bytes, so 1001 of them give a first
    // block of 2000 bytes and a second with one letter, while 2000 plain x above give two blocks.
    auto blocks = NoticeBlocks(cyrillic);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size(), 2000u);
    EXPECT_EQ(blocks[1], "ж");
}

TEST(AccountRules, PagesAddOnlyNewTickets) {
    std::vector<SupportTicketReply> list;
    SupportPageReply page;
    page.tickets = std::vector<SupportTicketReply>{{.id = std::string("a")}, {.id = std::string("b")}};
    EXPECT_EQ(MergeSupportPage(list, page), 2u);
    page.tickets = std::vector<SupportTicketReply>{{.id = std::string("b")}, {.id = std::string("c")}, {}};
    // Of the three, b is already listed and the last has no id, so c alone is added and counted.
    EXPECT_EQ(MergeSupportPage(list, page), 1u);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].id, "c");
}

}  // namespace
}  // namespace velmo::account

namespace velmo::account {
namespace {

TEST(PackagedInformation, ReleaseLinksAreHttpsAndEveryShippedLibraryHasItsNotice) {
    auto text = platform::Resources::LoadText("ReleaseMetadata");
    ASSERT_TRUE(text);
    auto release = ParseRecord<PublicReleaseInformation>(*text);
    ASSERT_TRUE(release);
    EXPECT_FALSE(release->publisherName.value_or("").empty());
    // A missing link becomes an empty string, which IsHttpsLink refuses, so all three must be
    // present.
    for (const auto& url : {release->privacyPolicyUrl, release->termsUrl, release->supportUrl})
        EXPECT_TRUE(IsHttpsLink(url.value_or(""))) << url.value_or("");
    auto notices = platform::Resources::LoadText("Legal/ThirdPartyNotices");
    ASSERT_TRUE(notices);
    // The list is kept by hand: a newly shipped library needs its name here as well as its notice.
    for (const char* library : {"SDL2", "zlib", "nlohmann/json", "HarfBuzz", "FreeType", "libpng", "libcurl", "OpenSSL",
                                "Unbounded", "Golos Text"})
        EXPECT_NE(notices->find(library), std::string::npos) << library;
}

}  // namespace
}  // namespace velmo::account
