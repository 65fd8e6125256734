// The account-id rules, paths, page acceptance and de-duplicated lists of the friends screens.

#include "screens/social/friend_rules.h"

#include <gtest/gtest.h>

namespace velmo::friends {
namespace {

// Checks the rules that stand between typed or received data and the friends screens: ids are
// brought to one canonical form, the own account is told apart from others, request paths are
// built from canonical ids only, and pages and lists are filtered before they are held. The tests
// need no client or server; they feed in literals and compare results. Canonical and Own are two
// valid ids used throughout, so an upper-case or braced spelling of either has to count as the
// same account.
constexpr const char* Canonical = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* Own = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(FriendRules, AccountIdsAreReadInTheUsualFormsAndSentCanonical) {
    struct Case {
        const char* text;
        std::optional<std::string> id;
    };
    // Hyphens must all be present or all absent, and an opening brace or parenthesis needs its own
    // closing partner. The hyphenated zero id has a valid shape and is still refused.
    const Case cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", Canonical},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", Canonical},
        {"0f8fad5bd9cb469fa16570867728950e", Canonical},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", Canonical},
        {"(0F8FAD5B-d9cb-469f-a165-70867728950e)", Canonical},
        {"  0f8fad5b-d9cb-469f-a165-70867728950e\t", Canonical},  // trimmed
        {"00000000-0000-0000-0000-000000000000", std::nullopt},
        {"{00000000000000000000000000000000}", std::nullopt},
        {"", std::nullopt},
        {"0f8fad5b-d9cb-469f-a165-70867728950", std::nullopt},    // one digit short
        {"0f8fad5b-d9cb-469f-a165-70867728950e0", std::nullopt},  // one too many
        {"0f8fad5b-d9cb-469f-a165-70867728950g", std::nullopt},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e)", std::nullopt},
        {"0f8fad5b-d9cb469f-a165-70867728950e", std::nullopt},
        {"0f8fad5b-d9cb-469f-a165-70867728950e/../me", std::nullopt},
        {"0f8fad5b d9cb 469f a165 70867728950e", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CanonicalAccountId(c.text), c.id) << c.text;
}

TEST(FriendRules, TheIdFieldHoldsTheLongestAcceptedForm) {
    const std::string braced = "{0f8fad5b-d9cb-469f-a165-70867728950e}";
    // 36 characters of hyphenated id and two braces make 38. A smaller limit would cut the last
    // brace from such an id, and the unpaired form is refused.
    EXPECT_EQ(braced.size(), static_cast<std::size_t>(AccountIdLimit));
    EXPECT_EQ(CanonicalAccountId(braced), Canonical);
}

TEST(FriendRules, TheOwnAccountIsNeverAnotherPlayer) {
    EXPECT_EQ(OtherAccountId(Canonical, Own), Canonical);
    EXPECT_EQ(OtherAccountId(Own, Own), std::nullopt);
    // The typed id is made canonical before it is compared, so another spelling of the own id does
    // not slip past.
    EXPECT_EQ(OtherAccountId("{7C9E6679-7425-40DE-944B-E07FC1F90AE7}", Own), std::nullopt);
    // The own id is normalised too: here it is the side without hyphens and in upper case.
    EXPECT_EQ(OtherAccountId(Own, "7C9E6679742540DE944BE07FC1F90AE7"), std::nullopt);
    // An unusable id is refused even when there is no own id to compare it with.
    EXPECT_EQ(OtherAccountId("00000000-0000-0000-0000-000000000000", ""), std::nullopt);
    EXPECT_EQ(OtherAccountId(Canonical, ""), Canonical);  // no account: nothing to compare with
}

TEST(FriendRules, PathsTakeCanonicalIdsOnly) {
    EXPECT_EQ(FriendPath(Canonical), std::string("/friends/") + Canonical);
    EXPECT_EQ(BlockPath(Canonical), std::string("/friends/") + Canonical + "/block");
    EXPECT_EQ(RequestPath(Canonical), std::string("/friends/requests/") + Canonical);
    // The path builders check but do not convert: the upper-case and braced ids would pass
    // CanonicalAccountId, yet give no path here, so callers convert first. Refusing "../me" and
    // "a/b" keeps an id from adding path segments.
    for (const char* bad :
         {"", "0F8FAD5B-D9CB-469F-A165-70867728950E", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
          "00000000-0000-0000-0000-000000000000", "../me", "a/b"}) {
        EXPECT_EQ(FriendPath(bad), std::nullopt) << bad;
        EXPECT_EQ(BlockPath(bad), std::nullopt) << bad;
        EXPECT_EQ(RequestPath(bad), std::nullopt) << bad;
    }
    // The flag decides whether a cursor is sent: without it a valid cursor is ignored, and with it
    // an empty cursor still gives the plain path.
    EXPECT_EQ(BlockedPagePath(false, Canonical), "/friends/blocked");
    EXPECT_EQ(BlockedPagePath(true, ""), "/friends/blocked");
    EXPECT_EQ(BlockedPagePath(true, Canonical), std::string("/friends/blocked?afterId=") + Canonical);
    // The space, & and = are escaped so that the whole cursor stays one query value. Unlike the
    // ids above, it need not be canonical here.
    EXPECT_EQ(BlockedPagePath(true, "a b&c=d"), "/friends/blocked?afterId=a%20b%26c%3Dd");
}

MetaBlockedContact Contact(WireText id, std::string name = "Ann") {
    return MetaBlockedContact{id, name, false};
}

TEST(FriendRules, ABlockedPageIsUsedOnlyWithItemsAndACursorThatMoves) {
    const std::string next = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    struct Case {
        std::optional<MetaBlockedContactsPage> page;
        std::string previous;
        bool accepted;
    };
    const std::vector<MetaBlockedContact> one{Contact(std::string(Canonical))};
    // Missing items refuse a page, while an empty list is accepted. An absent or empty cursor is
    // fine; a filled one must be an account id and differ from the previous cursor.
    const Case cases[] = {
        {std::nullopt, "", false},
        {MetaBlockedContactsPage{std::nullopt, WireText{}}, "", false},
        {MetaBlockedContactsPage{std::vector<MetaBlockedContact>{}, WireText{}}, "", true},
        {MetaBlockedContactsPage{one, std::string("")}, Canonical, true},
        {MetaBlockedContactsPage{one, next}, "", true},
        {MetaBlockedContactsPage{one, next}, Canonical, true},
        {MetaBlockedContactsPage{one, next}, next, false},                 // does not advance
        {MetaBlockedContactsPage{one, std::string("page-2")}, "", false},  // no GUID
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(BlockedPageAccepted(cases[i].page, cases[i].previous), cases[i].accepted) << i;
}

TEST(FriendRules, BlockedEntriesAreHeldOnceEachWithAUsableId) {
    std::vector<MetaBlockedContact> held{Contact(std::string(Canonical))};
    MetaBlockedContactsPage page{
        std::vector<MetaBlockedContact>{
            Contact(std::string("0F8FAD5B-D9CB-469F-A165-70867728950E")),  // held already
            Contact(std::string(Own), "Bo"),
            Contact(std::string("00000000-0000-0000-0000-000000000000")),
            Contact(std::string("nobody")),
            Contact(WireText{}),
            Contact(std::string("{7C9E6679-7425-40DE-944B-E07FC1F90AE7}"), "Bo again"),
        },
        WireText{}};
    // Six entries come in and one is added. The first matches the held id once canonical, the
    // zero, "nobody" and absent ids are unusable, and the braced one repeats Bo's id.
    EXPECT_EQ(AppendBlocked(held, page), 1u);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].id, Own);
    // The first entry for an id wins; "Bo again" does not replace the name.
    EXPECT_EQ(held[1].displayName, "Bo");
    EXPECT_EQ(AppendBlocked(held, page), 0u);
    // A page without items adds nothing and leaves the held list as it is.
    EXPECT_EQ(AppendBlocked(held, MetaBlockedContactsPage{}), 0u);
    // The result is the number of entries removed, so a second removal of the same id gives 0.
    EXPECT_EQ(RemoveBlocked(held, Canonical), 1u);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].id, Own);
    EXPECT_EQ(RemoveBlocked(held, Canonical), 0u);
}

TEST(FriendRules, FriendsAndRequestsAreListedOnceEach) {
    std::vector<MetaFriend> friends{
        MetaFriend{std::string(Canonical), std::string("Ann"), std::nullopt},
        MetaFriend{std::string("0F8FAD5B-D9CB-469F-A165-70867728950E"), std::string("Ann twice"),
                   std::nullopt},
        MetaFriend{std::string("broken"), std::string("Cy"), std::nullopt},
        MetaFriend{std::string("{7C9E6679-7425-40DE-944B-E07FC1F90AE7}"), std::string("Bo"), std::nullopt},
    };
    auto listed = ListedFriends(friends);
    // Four come in and two stay: the second repeats the first id in upper case, and "broken" is no
    // id.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].displayName, "Ann");
    // The listed id is the canonical form, not the braced one received.
    EXPECT_EQ(listed[1].id, Own);
    EXPECT_TRUE(ListedFriends(std::nullopt).empty());

    std::vector<MetaFriendRequest> requests{
        MetaFriendRequest{std::string(Canonical), std::string(Own), std::string("Bo")},
        MetaFriendRequest{std::string(Canonical), std::string(Own), std::string("Bo again")},
        MetaFriendRequest{std::string("00000000-0000-0000-0000-000000000000"), std::string(Own),
                          std::string("Zero")},
        MetaFriendRequest{std::string(Own), std::string("not a sender"), std::string("Dee")},
    };
    // Requests are told apart by their own id, the first field, not by the sender. The second
    // repeats that id and the third has the zero id, which leaves Bo and Dee.
    auto incoming = ListedRequests(requests);
    ASSERT_EQ(incoming.size(), 2u);
    EXPECT_EQ(incoming[0].senderName, "Bo");
    EXPECT_EQ(incoming[0].senderId, Own);
    EXPECT_EQ(incoming[1].senderName, "Dee");
    EXPECT_EQ(incoming[1].senderId, "");  // kept, but it cannot be blocked
}

}  // namespace
}  // namespace velmo::friends
