// Friends and blocked players against the test backend over real loopback sockets: two clients
// befriend by id, list, remove, block and unblock; the blocked list pages with its cursor.

#include <gtest/gtest.h>

#include "backend/friend_routes.h"
#include "backend/local_backend.h"
#include "platform/core/guid.h"
#include "screens/social/friend_rules.h"
#include "services/api_client_fixture.h"
#include "services/meta_records.h"

namespace velmo {
namespace {

// Runs friend and block requests from two signed-in guests against the test backend, so that
// paths, record parsing and the friend rules meet real replies. The fixture's client is the first
// player and `other` the second. Calls whose reply body does not matter go through Command, lists
// through Friends and Requests, and all three rest on Send, which waits for the call before it
// returns. Tests reach the backend's friend and account state inside server.Exclusive. The last
// test stands apart: it starts a LocalBackend and makes its own two clients.
class FriendsLoopback : public testing::ApiClientFixture {
protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        // A skip in the base SetUp only marks the test and returns; without this check the sign-in
        // below would still run.
        if (IsSkipped()) return;
        friendRoutes = std::make_unique<backend::FriendRoutes>(server);
        SignInGuest();
        // The second client has its own storage, which keeps the two guests' saved sessions apart,
        // but shares the fixture's clock.
        other = std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
            .appConfig = AppConfig(), .clock = &clock, .secureStorage = &otherStorage, .timeouts = {}});
        // Waiting tells only that the call has ended; this flag tells whether the guest was really
        // made.
        bool ok = false;
        ASSERT_TRUE(
            RunUntilDone(other->EnsureGuest([&](bool success, ApiErrorText) { ok = success; }), other.get()));
        ASSERT_TRUE(ok);
    }

    // Sends one request, waits for it and gives back the parsed reply with the error key, which
    // stays empty when there is no error. The callback writes into locals by reference, so the
    // wait comes before the return. Paths are given without the "/api/v1" prefix that the backend
    // sees.
    template <typename T>
    std::pair<std::optional<T>, std::string> Send(VelmoApiClient& c, const std::string& method,
                                                  const std::string& path,
                                                  std::optional<std::string> body = std::nullopt) {
        std::optional<T> reply;
        std::string error;
        auto call = c.Send<T>(method, path, std::move(body), [&](std::optional<T> value, ApiErrorText e) {
            reply = std::move(value);
            if (HasApiError(e)) error = std::string(ApiErrorKey(e));
        });
        EXPECT_TRUE(RunUntilDone(call, &c));
        return {std::move(reply), error};
    }
    // A command's error key; empty when it succeeded.
    std::string Command(VelmoApiClient& c, const std::string& method, const std::optional<std::string>& path,
                        std::optional<std::string> body = std::nullopt) {
        // The path builders give nothing for an id that is not canonical. That fails the test here
        // and sends no request, and the text returned cannot be mistaken for success, which is the
        // empty string.
        EXPECT_TRUE(path) << "no path";
        if (!path) return "no path";
        auto [reply, error] = Send<EmptyReply>(c, method, *path, std::move(body));
        return reply ? std::string() : error;
    }
    // The list passes through the same filter the rules tests cover, so repeated or unusable ids
    // would not be counted. A failed request is reported as a test failure and then read as an
    // empty list.
    std::vector<MetaFriend> Friends(VelmoApiClient& c) {
        auto [list, error] = Send<MetaFriends>(c, "GET", "/friends");
        EXPECT_TRUE(list) << error;
        return list ? friends::ListedFriends(list->items) : std::vector<MetaFriend>{};
    }
    // Works as Friends does, with ListedRequests dropping repeated request ids.
    std::vector<MetaFriendRequest> Requests(VelmoApiClient& c) {
        auto [list, error] = Send<MetaFriendRequests>(c, "GET", "/friends/requests");
        EXPECT_TRUE(list) << error;
        return list ? friends::ListedRequests(list->items) : std::vector<MetaFriendRequest>{};
    }
    // Needs a signed-in client, which SetUp provides for both players.
    static std::string Id(VelmoApiClient& c) { return c.Account()->id.value_or(""); }
    // Makes the two players friends: client asks, other finds the request and accepts it by the
    // request's id, not the sender's. It expects no other request to be waiting for other. Returns
    // that request id, or an empty string if none arrived.
    std::string Befriend() {
        EXPECT_EQ(Command(*client, "POST", "/friends/requests", ToJson(MetaFriendTarget{Id(*other)})), "");
        auto incoming = Requests(*other);
        EXPECT_EQ(incoming.size(), 1u);
        if (incoming.empty()) return {};
        EXPECT_EQ(
            Command(*other, "POST", friends::RequestPath(*incoming[0].id), ToJson(MetaFriendAnswer{true})),
            "");
        return *incoming[0].id;
    }

    std::unique_ptr<backend::FriendRoutes> friendRoutes;
    // Declared before `other`, so it is destroyed after the client that holds a pointer to it.
    platform::MemorySecureStorage otherStorage;
    std::unique_ptr<VelmoApiClient> other;
};

TEST_F(FriendsLoopback, TwoPlayersBefriendByIdSeeEachOtherAndOneRemovesTheOther) {
    // The id typed in upper case and braces is sent in canonical form.
    std::string upper = Id(*other);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Trims, unwraps and lowers the typed text, then makes sure it is not the client's own id.
    auto typed = friends::OtherAccountId("  {" + upper + "}  ", Id(*client));
    ASSERT_TRUE(typed);
    EXPECT_EQ(*typed, Id(*other));
    ASSERT_EQ(Command(*client, "POST", "/friends/requests", ToJson(MetaFriendTarget{*typed})), "");
    // Asking twice leaves one request; the sender sees none of its own.
    ASSERT_EQ(Command(*client, "POST", "/friends/requests", ToJson(MetaFriendTarget{*typed})), "");
    EXPECT_TRUE(Requests(*client).empty());
    auto incoming = Requests(*other);
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_EQ(incoming[0].senderId, Id(*client));
    EXPECT_EQ(incoming[0].senderName, client->Account()->displayName.value_or(""));
    // Only the addressee may answer.
    EXPECT_NE(Command(*client, "POST", friends::RequestPath(*incoming[0].id), ToJson(MetaFriendAnswer{true})),
              "");
    ASSERT_EQ(Command(*other, "POST", friends::RequestPath(*incoming[0].id), ToJson(MetaFriendAnswer{true})),
              "");
    // An answered request leaves the addressee's list.
    EXPECT_TRUE(Requests(*other).empty());

    auto mine = Friends(*client);
    auto theirs = Friends(*other);
    ASSERT_EQ(mine.size(), 1u);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(mine[0].id, Id(*other));
    EXPECT_EQ(theirs[0].id, Id(*client));
    // Asked with other first here and with client first after the removal, since a friendship has
    // no direction.
    server.Exclusive([&] { EXPECT_TRUE(friendRoutes->AreFriends(Id(*other), Id(*client))); });
    // A further request between friends is refused with its own text.
    EXPECT_EQ(Command(*other, "POST", "/friends/requests", ToJson(MetaFriendTarget{Id(*client)})),
              "api.already_friends");

    // One side's removal is enough: both lists are empty afterwards.
    ASSERT_EQ(Command(*other, "DELETE", friends::FriendPath(Id(*client))), "");
    EXPECT_TRUE(Friends(*client).empty());
    EXPECT_TRUE(Friends(*other).empty());
    server.Exclusive([&] { EXPECT_FALSE(friendRoutes->AreFriends(Id(*client), Id(*other))); });
}

TEST_F(FriendsLoopback, ADeclinedRequestMakesNoFriendsAndRefusedIdsAreRefused) {
    ASSERT_EQ(Command(*client, "POST", "/friends/requests", ToJson(MetaFriendTarget{Id(*other)})), "");
    auto incoming = Requests(*other);
    ASSERT_EQ(incoming.size(), 1u);
    // Declining uses the same method and path as accepting; only the flag in the body differs.
    ASSERT_EQ(Command(*other, "POST", friends::RequestPath(*incoming[0].id), ToJson(MetaFriendAnswer{false})),
              "");
    EXPECT_TRUE(Requests(*other).empty());
    EXPECT_TRUE(Friends(*client).empty());
    // The backend refuses what the form would never send: the own id, an unknown account, a
    // non-canonical id.
    for (const std::string& id :
         {Id(*client), platform::Guid::NewV4().ToString(), std::string("not-an-id")}) {
        // Any error key will do here; the test does not fix which one each id gives.
        EXPECT_NE(Command(*client, "POST", "/friends/requests", ToJson(MetaFriendTarget{id})), "") << id;
    }
    // None of the refused ids left a request behind with the other player.
    EXPECT_TRUE(Requests(*other).empty());
}

TEST_F(FriendsLoopback, BlockingEndsTheFriendshipAndUnblockingRestoresNone) {
    Befriend();
    // Proves there is a friendship to end; without it the empty lists below would show nothing.
    ASSERT_EQ(Friends(*client).size(), 1u);
    // The block path serves both ways: POST sets the block and DELETE lifts it.
    ASSERT_EQ(Command(*client, "POST", friends::BlockPath(Id(*other)), "{}"), "");
    // Blocking twice lists the player once.
    ASSERT_EQ(Command(*client, "POST", friends::BlockPath(Id(*other)), "{}"), "");
    EXPECT_TRUE(Friends(*client).empty());
    EXPECT_TRUE(Friends(*other).empty());
    // Neither side can ask the other while the block stands.
    EXPECT_NE(Command(*other, "POST", "/friends/requests", ToJson(MetaFriendTarget{Id(*client)})), "");
    // The player who set the block is refused as well, not only the one who is blocked.
    EXPECT_NE(Command(*client, "POST", "/friends/requests", ToJson(MetaFriendTarget{Id(*other)})), "");

    auto [page, error] = Send<MetaBlockedContactsPage>(*client, "GET", friends::BlockedPagePath(false, ""));
    // An absent page is not accepted, so this check has to come before *page is read below.
    ASSERT_TRUE(friends::BlockedPageAccepted(page, "")) << error;
    std::vector<MetaBlockedContact> held;
    EXPECT_EQ(friends::AppendBlocked(held, *page), 1u);
    EXPECT_EQ(held[0].id, Id(*other));
    EXPECT_FALSE(held[0].unavailable);
    // The single entry fits on one page, so no cursor for a further one is given.
    EXPECT_EQ(page->nextAfterId.value_or(""), "");

    ASSERT_EQ(Command(*client, "DELETE", friends::BlockPath(Id(*other))), "");
    EXPECT_NE(Command(*client, "DELETE", friends::BlockPath(Id(*other))), "");  // nothing left to unblock
    auto [after, afterError] = Send<MetaBlockedContactsPage>(*client, "GET", "/friends/blocked");
    ASSERT_TRUE(after && after->items) << afterError;
    EXPECT_TRUE(after->items->empty());
    EXPECT_TRUE(Friends(*client).empty());
    // The two can become friends again.
    Befriend();
    EXPECT_EQ(Friends(*other).size(), 1u);
}

TEST_F(FriendsLoopback, BlockedPlayersPageInBlockOrderAndADeletedAccountIsUnavailable) {
    std::vector<std::string> ids;
    // Five accounts at two to a page give pages of 2, 2 and 1.
    server.Exclusive([&] {
        friendRoutes->blockedPageSize = 2;
        for (int i = 0; i < 5; ++i) ids.push_back(*server.Auth().CreateGuest().account->id);
    });
    // Blocked one after another in the order of ids, which the order check further down relies on.
    for (const auto& id : ids) ASSERT_EQ(Command(*client, "POST", friends::BlockPath(id), "{}"), "");
    // Deleted after it was blocked, so the entry already exists and must stay in the list.
    server.Exclusive([&] { server.Auth().DeleteAccount(ids[3]); });

    std::vector<MetaBlockedContact> held;
    std::string cursor;
    int pages = 0;
    // The first round sends no cursor and brings ids[0] and ids[1]; the second brings ids[2] and
    // ids[3]; the third brings ids[4] and an empty cursor, which ends the loop. The limit of 10
    // pages stops a cursor that never runs out.
    do {
        auto [page, error] =
            Send<MetaBlockedContactsPage>(*client, "GET", friends::BlockedPagePath(pages > 0, cursor));
        // Compares the new cursor with the one just sent, so it must run before cursor is
        // overwritten.
        ASSERT_TRUE(friends::BlockedPageAccepted(page, cursor)) << error;
        friends::AppendBlocked(held, *page);
        cursor = page->nextAfterId.value_or("");
        ++pages;
    } while (!cursor.empty() && pages < 10);
    EXPECT_EQ(pages, 3);
    // AppendBlocked drops repeats, so five held entries mean that no page boundary lost a player.
    ASSERT_EQ(held.size(), 5u);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(held[i].id, ids[i]);
    EXPECT_TRUE(held[3].unavailable);
    // ids[2] shares a page with the deleted account, which shows that the mark belongs to the
    // entry and not to the page.
    EXPECT_FALSE(held[2].unavailable);
    // A deleted account can still be unblocked.
    ASSERT_EQ(Command(*client, "DELETE", friends::BlockPath(ids[3])), "");

    // A cursor the backend does not know is refused, not read as the first page.
    auto [unknown, unknownError] = Send<MetaBlockedContactsPage>(
        *client, "GET", friends::BlockedPagePath(true, platform::Guid::NewV4().ToString()));
    // The id is new but well formed, so it is refused for being unknown and not for its shape.
    EXPECT_FALSE(unknown);
    EXPECT_FALSE(unknownError.empty());
}

TEST_F(FriendsLoopback, APageWhoseCursorDoesNotMoveIsNotAccepted) {
    const std::string id = platform::Guid::NewV4().ToString();
    // The cursor is the id of the page's only entry, as on a normal page. It becomes wrong only
    // when the same page comes back for that cursor.
    const std::string body = R"({"items":[{"id":")" + id +
                             R"(","displayName":"Ann","unavailable":false}],"nextAfterId":")" + id + R"("})";
    // Served twice, so the first page and the further page get the same body.
    server.Script("GET", "/api/v1/friends/blocked", backend::ScriptedReply{.body = body, .times = 2});
    auto [first, error] = Send<MetaBlockedContactsPage>(*client, "GET", friends::BlockedPagePath(false, ""));
    ASSERT_TRUE(first) << error;
    // Nothing came before the first page, so its cursor counts as moving.
    EXPECT_TRUE(friends::BlockedPageAccepted(first, ""));
    auto [again, againError] =
        Send<MetaBlockedContactsPage>(*client, "GET", friends::BlockedPagePath(true, id));
    ASSERT_TRUE(again) << againError;
    // The same body is refused now, because its cursor equals the one that was sent.
    EXPECT_FALSE(friends::BlockedPageAccepted(again, id));
    // The further page asked with the escaped cursor.
    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // A GUID holds only hex digits and hyphens, which escaping leaves unchanged, so the plain id
    // can be compared.
    EXPECT_EQ(requests.back().target, "/api/v1/friends/blocked?afterId=" + id);
}

// The hand-run server's backend: the friend routes are there, and only a friend may be invited.
TEST(FriendsLocalBackend, OnlyAFriendMayBeInvitedById) {
    if (!VelmoApiClient::AllowsDevelopmentTransport()) GTEST_SKIP() << "plain http needs a development build";
    backend::LocalBackend local;
    // Started before its Origin goes into the clients' config below.
    local.Start();
    platform::FakeClock clock;
    // One storage for each client, so that they sign in as two different guests.
    platform::MemorySecureStorage firstStorage, secondStorage;
    const std::string config = R"({"apiBaseUrl":")" + local.Origin() + R"(/","fairnessPublicKeyPem":null})";
    VelmoApiClient first(
        {.appConfig = config, .clock = &clock, .secureStorage = &firstStorage, .timeouts = {}});
    VelmoApiClient second(
        {.appConfig = config, .clock = &clock, .secureStorage = &secondStorage, .timeouts = {}});
    // There is no fixture here to drive the clients, so this loop updates the client until the
    // call is done. The five-second limit uses the real clock, because the fake one moves only by
    // the 0.01 added each round. Returns false when the limit is reached.
    const auto run = [&](const ApiCall& call, VelmoApiClient& c) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!call.IsDone()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            c.Update();
            clock.Advance(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    // Returns the raw JSON and the error key, leaving the parsing to the test. The error starts as
    // "none", so a callback that never ran is not taken for success, which is an empty key.
    const auto send = [&](VelmoApiClient& c, const std::string& method, const std::string& path,
                          std::optional<std::string> body) {
        std::string json, error = "none";
        auto call = c.Send<ApiJsonReply>(method, path, std::move(body),
                                         [&](std::optional<ApiJsonReply> reply, ApiErrorText e) {
                                             error = std::string(ApiErrorKey(e));
                                             if (reply) json = reply->json;
                                         });
        EXPECT_TRUE(run(call, c));
        return std::make_pair(json, error);
    };
    for (auto* c : {&first, &second}) ASSERT_TRUE(run(c->EnsureGuest([](bool, ApiErrorText) {}), *c));
    const std::string other = *second.Account()->id;
    const std::string invite = ToJson(MetaInviteTarget{other});
    // The same body is accepted further down once the two are friends, so the friendship is what
    // makes the difference.
    EXPECT_NE(send(first, "POST", "/invites", invite).second, "");

    EXPECT_EQ(send(first, "POST", "/friends/requests", ToJson(MetaFriendTarget{other})).second, "");
    auto [listed, error] = send(second, "GET", "/friends/requests", std::nullopt);
    ASSERT_EQ(error, "");
    // send gives plain JSON, so the list is parsed here under its wrap key before the request id
    // can be read.
    auto requests = ParseWrappedArray<MetaFriendRequests>(MetaFriendRequests::WrapKey, listed);
    // Exactly one request must be there before its first element is used for the answer.
    ASSERT_TRUE(requests && requests->items && requests->items->size() == 1u) << listed;
    EXPECT_EQ(
        send(second, "POST", *friends::RequestPath(*(*requests->items)[0].id), ToJson(MetaFriendAnswer{true}))
            .second,
        "");
    auto [receipt, inviteError] = send(first, "POST", "/invites", invite);
    ASSERT_EQ(inviteError, "");
    auto parsed = ParseRecord<MetaInviteReceipt>(receipt);
    // An invitation that went through carries a code, and that code must not be empty.
    ASSERT_TRUE(parsed && parsed->code);
    EXPECT_FALSE(parsed->code->empty());
}

}  // namespace
}  // namespace velmo
