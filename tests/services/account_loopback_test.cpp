// E-mail sign-in and linking, the account-data commands and support tickets against the test
// backend over real loopback sockets.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/account_data_routes.h"
#include "backend/support_routes.h"
#include "platform/core/guid.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/api_client_fixture.h"
#include "services/secure_session_store.h"
#include "services/support_draft_store.h"

namespace velmo {
namespace {

using backend::ScriptedReply;

// These tests send real requests through VelmoApiClient and compare the reply with what the
// client, the device storage and the backend's records hold afterwards. Send and SignInByEmail
// turn the client's callbacks into plain return values by running the client until the call is
// done. The tests reach into the routes' records inside server.Exclusive, as request handlers use
// the same data. A restart is played by building a second client or draft store over the same
// storage, and another device by giving a client storage of its own.
class AccountLoopback : public testing::ApiClientFixture {
protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        // The base SetUp may skip the test, but that returns only from the base, so the routes
        // must not be added without asking.
        if (IsSkipped()) return;
        accountData = std::make_unique<backend::AccountDataRoutes>(server);
        support = std::make_unique<backend::SupportRoutes>(server);
    }

    // Gives back the reply and the error key; the key stays empty when no error was reported. The
    // callback writes into this function's locals, so the wait must come before the return. A null
    // client means the fixture's own.
    template <typename T>
    std::pair<std::optional<T>, std::string> Send(const std::string& method, const std::string& path,
                                                  std::optional<std::string> body, VelmoApiClient* which = nullptr) {
        auto& c = which ? *which : *client;
        std::optional<T> reply;
        std::string error;
        auto call = c.Send<T>(method, path, std::move(body), [&](std::optional<T> value, ApiErrorText e) {
            reply = std::move(value);
            if (HasApiError(e)) error = std::string(ApiErrorKey(e));
        });
        EXPECT_TRUE(RunUntilDone(call, &c));
        return {std::move(reply), error};
    }

    // Requests a code and proves it; answers the error key of whichever step failed (empty: signed in).
    std::string SignInByEmail(VelmoApiClient& c, const std::string& email, bool link,
                              std::string* challengeOut = nullptr) {
        // Taken before the request, and empty on a device without an account. VerifyEmail then
        // gets the id read after the request instead, which relies on the client having an account
        // by that time.
        const WireText expected = c.Account() ? c.Account()->id : WireText{};
        std::optional<EmailChallengeReply> challenge;
        std::string error;
        auto request = c.RequestEmail(
            email,
            [&](std::optional<EmailChallengeReply> reply, ApiErrorText e) {
                challenge = std::move(reply);
                if (HasApiError(e)) error = std::string(ApiErrorKey(e));
            },
            link, expected);
        EXPECT_TRUE(RunUntilDone(request, &c));
        // Without a challenge there is nothing to prove, so the request's own error is the answer.
        if (!challenge) return error;
        // Filled before the code is proved, so a caller gets the challenge id even when the second
        // step fails.
        if (challengeOut) *challengeOut = challenge->challengeId.value_or("");
        // The code comes straight from the test server's mail, in place of a player reading it.
        const auto code = server.MailedCode(email).value_or("");
        EXPECT_TRUE(account::ValidCode(code)) << code;
        auto verify = c.VerifyEmail(*challenge->challengeId, code,
                                    [&](bool, ApiErrorText e) {
                                        if (HasApiError(e)) error = std::string(ApiErrorKey(e));
                                    },
                                    expected ? expected : c.Account()->id, link);
        EXPECT_TRUE(RunUntilDone(verify, &c));
        return error;
    }

    // The client keeps a pointer to the storage, so the caller declares the storage first and it
    // outlives the client. The clock is shared with the fixture's client.
    std::unique_ptr<VelmoApiClient> FreshDevice(platform::MemorySecureStorage& device) {
        return std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
            .appConfig = AppConfig(), .clock = &clock, .secureStorage = &device, .timeouts = {}});
    }

    std::unique_ptr<backend::AccountDataRoutes> accountData;
    std::unique_ptr<backend::SupportRoutes> support;
};

TEST_F(AccountLoopback, AGuestLinksAnAddressAndSignsInAgainFromAFreshDevice) {
    SignInGuest();
    const auto guest = *client->Account()->id;
    ASSERT_EQ(SignInByEmail(*client, "ann@example.com", true), "");
    EXPECT_EQ(client->Account()->id, guest);  // the guest keeps its name, rating and history
    EXPECT_TRUE(client->IsLinked());

    // With separate storage nothing of the guest's session carries over; the address and its
    // mailed code alone must lead back to the account.
    platform::MemorySecureStorage otherStorage;
    auto other = FreshDevice(otherStorage);
    EXPECT_FALSE(other->Account());
    ASSERT_EQ(SignInByEmail(*other, "ann@example.com", false), "");
    EXPECT_EQ(other->Account()->id, guest);
    EXPECT_TRUE(other->IsLinked());
}

TEST_F(AccountLoopback, LinkingAnOwnedAddressLeadsToTheConflictAndSignsInWithANewCode) {
    SignInGuest();
    ASSERT_EQ(SignInByEmail(*client, "bo@example.com", true), "");
    const auto owner = *client->Account()->id;

    platform::MemorySecureStorage otherStorage;
    auto other = FreshDevice(otherStorage);
    bool ok = false;
    // The second device needs a guest of its own, since the conflict arises between two different
    // accounts.
    ASSERT_TRUE(RunUntilDone(other->EnsureGuest([&](bool success, ApiErrorText) { ok = success; }), other.get()));
    ASSERT_TRUE(ok);
    const auto guest = *other->Account()->id;
    std::string linkChallenge;
    EXPECT_EQ(SignInByEmail(*other, "bo@example.com", true, &linkChallenge), "api.email_already_linked");
    EXPECT_EQ(other->Account()->id, guest);  // nothing changed on the conflict

    // "Use existing profile": a new code for the same address, a plain sign-in.
    std::string signInChallenge;
    ASSERT_EQ(SignInByEmail(*other, "bo@example.com", false, &signInChallenge), "");
    // The sign-in must run on its own challenge and not take up the one that was issued for
    // linking.
    EXPECT_NE(signInChallenge, linkChallenge);
    EXPECT_EQ(other->Account()->id, owner);
}

TEST_F(AccountLoopback, RenameExportAndRestrictions) {
    SignInGuest();
    const auto id = *client->Account()->id;
    auto name = account::ValidDisplayName("  Ann Lee  ");
    ASSERT_TRUE(name);
    auto [renamed, error] = Send<ApiAccount>("PATCH", "/me/profile", ToJson(MetaRename{*name}));
    ASSERT_TRUE(renamed) << error;
    EXPECT_EQ(renamed->displayName, "Ann Lee");
    // This name skips ValidDisplayName and goes straight to the backend, to show that the server
    // applies its own rule.
    auto [refused, refusal] = Send<ApiAccount>("PATCH", "/me/profile", ToJson(MetaRename{std::string("a@b")}));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusal, "api.invalid_name");

    const std::string decision = "0f8fad5b-d9cb-469f-a165-70867728950e";
    server.Exclusive([&] {
        accountData->restrictions[id] = {
            SocialRestriction{decision, std::string("<b>Leaving</b> matches"), std::string("2027-01-02T03:04:05Z")},
            SocialRestriction{std::string("not-a-guid"), std::string("skipped"), std::string("2027-01-02T03:04:05Z")}};
    });
    auto [list, listError] = Send<SocialRestrictions>("GET", "/me/restrictions", std::nullopt);
    ASSERT_TRUE(list && list->restrictions) << listError;
    // Both entries arrive, the one with the malformed id included: the client's transport filters
    // nothing, so whoever shows the list has to. The markup in the reason comes through unchanged
    // as well.
    ASSERT_EQ(list->restrictions->size(), 2u);
    EXPECT_EQ((*list->restrictions)[0].reason, "<b>Leaving</b> matches");

    auto [exported, exportError] = Send<ApiJsonReply>("GET", "/me/export", std::nullopt);
    ASSERT_TRUE(exported) << exportError;
    // The export is handed over as raw JSON text, so the test parses it itself. It has to show the
    // new name and the two restrictions put in above.
    auto json = nlohmann::json::parse(exported->json);
    EXPECT_EQ(json["account"]["id"], id);
    EXPECT_EQ(json["account"]["displayName"], "Ann Lee");
    EXPECT_EQ(json["restrictions"].size(), 2u);
}

TEST_F(AccountLoopback, SignOutClearsTheDeviceAlsoWhenTheBackendIsDown) {
    SignInGuest();
    auto [done, error] = Send<EmptyReply>("POST", "/auth/logout", "{}");
    EXPECT_TRUE(done) << error;
    if (account::SignOutClearsDevice(done.has_value(), error)) client->ClearSession();
    EXPECT_FALSE(client->Account());
    // The old sign-in is not restored on the next start.
    EXPECT_FALSE(MakeClient()->Account());

    SignInGuest();
    // The request now fails without any answer, and SignOutClearsDevice must still agree, or a
    // player without a network could not sign out. The server stays down, as the remaining checks
    // read the device alone.
    server.Stop();
    auto [offline, offlineError] = Send<EmptyReply>("POST", "/auth/logout", "{}");
    EXPECT_FALSE(offline);
    EXPECT_EQ(offlineError, "api.offline");
    ASSERT_TRUE(account::SignOutClearsDevice(false, offlineError));
    client->ClearSession();
    EXPECT_FALSE(MakeClient()->Account());
}

TEST_F(AccountLoopback, DeletionNeedsItsConfirmationAndEndsTheAccount) {
    SignInGuest();
    ASSERT_EQ(SignInByEmail(*client, "cy@example.com", true), "");
    const auto id = *client->Account()->id;
    SecureSessionStore secure(storage);
    SupportDraftStore drafts(secure);
    // Worked out while the client still has its account, because ClearSession takes away the id
    // that the later Forget and reopening need.
    const auto scope = SupportDraftStore::Scope(client->BaseUrl(), id);
    drafts.Open(scope, account::NewTicketDraftKey("technical", "", "", ""))->body = std::string("half a message");
    // Editing the opened draft changes it in memory; Save puts it on the device, which gives the
    // deletion something to remove.
    ASSERT_TRUE(drafts.Save(scope));

    auto [refused, refusal] = Send<EmptyReply>("DELETE", "/me", "{}");
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refusal.empty());
    // The typed word is checked on the device, with spaces around it allowed; the backend gets the
    // flag in the request body instead.
    ASSERT_TRUE(account::IsDeletionWord(" удалить "));
    auto [deleted, error] = Send<EmptyReply>("DELETE", "/me", R"({"confirmPermanentDeletion":true})");
    ASSERT_TRUE(deleted) << error;
    drafts.Forget(scope);
    client->ClearSession();
    // One entry shows that the refused request deleted nothing.
    server.Exclusive([&] { EXPECT_EQ(accountData->deleted, std::vector<std::string>{id}); });

    // The drafts are gone from the device, and the address now makes a new account.
    SupportDraftStore reopened(secure);
    EXPECT_EQ(reopened.Open(scope, account::NewTicketDraftKey("technical", "", "", ""))->body, "");
    ASSERT_EQ(SignInByEmail(*client, "cy@example.com", false), "");
    EXPECT_NE(client->Account()->id, id);
}

TEST_F(AccountLoopback, ATicketResentAfterAFailureKeepsItsCommandId) {
    SignInGuest();
    SecureSessionStore secure(storage);
    SupportDraftStore drafts(secure);
    const auto scope = SupportDraftStore::Scope(client->BaseUrl(), *client->Account()->id);
    auto draft = drafts.Open(scope, account::NewTicketDraftKey("technical", "", "", ""));
    draft->body = std::string("  The dice froze mid-turn  ");
    const auto text = SupportDraftStore::Trim(*draft->body);

    // The order matters: the command id is fixed and saved before the request leaves, so a restart
    // in between resends the same id. SupportCommand gives the stored id again while the draft's
    // text is unchanged.
    auto submit = [&] {
        const auto command = account::SupportCommand(*draft, text);
        EXPECT_TRUE(drafts.Save(scope));
        auto result = Send<SupportThreadReply>("POST", account::TicketsPath(),
                                               account::NewTicketBody(command, "technical", text, "", "", ""));
        return std::make_pair(command, result);
    };
    // One scripted 503 answers the first submission; the second one reaches the real route.
    server.Script("POST", "/api/v1/support/tickets", ScriptedReply{.status = 503});
    auto [firstCommand, first] = submit();
    EXPECT_FALSE(first.first);
    EXPECT_EQ(draft->command, firstCommand);

    // After a restart the stored draft still carries the command.
    SupportDraftStore restarted(secure);
    auto stored = restarted.Open(scope, account::NewTicketDraftKey("technical", "", "", ""));
    EXPECT_EQ(stored->command, firstCommand);
    // The pending text is the trimmed one the command was made for, "The dice froze mid-turn",
    // while the draft's body keeps the two spaces typed at each end.
    EXPECT_EQ(stored->pendingBody, text);

    auto [secondCommand, second] = submit();
    EXPECT_EQ(secondCommand, firstCommand);
    ASSERT_TRUE(second.first && second.first->ticket) << second.second;
    // A lost answer repeated once more makes no second ticket.
    auto repeat = Send<SupportThreadReply>("POST", account::TicketsPath(),
                                           account::NewTicketBody(firstCommand, "technical", text, "", "", ""));
    ASSERT_TRUE(repeat.first && repeat.first->ticket);
    EXPECT_EQ(repeat.first->ticket->id, second.first->ticket->id);
    server.Exclusive([&] { EXPECT_EQ(support->tickets.size(), 1u); });
    // Accept gets the text and the command that were sent, and clears both from the draft, so the
    // next ticket starts with a new id.
    drafts.Accept(scope, *draft, text, secondCommand);
    EXPECT_EQ(draft->body, "");
    EXPECT_FALSE(draft->command && !draft->command->empty());

    // Replies: one message per command; a resolved ticket takes none.
    const auto ticketId = *second.first->ticket->id;
    auto reply = drafts.Open(scope, account::ReplyDraftKey(ticketId));
    const auto replyCommand = account::SupportCommand(*reply, "Still frozen");
    const auto path = *account::TicketMessagesPath(ticketId);
    // The reply is posted twice under one command. Both answers show two messages, the ticket's
    // opening text and this reply; a third would mean the repeat was stored.
    for (int i = 0; i < 2; ++i) {
        auto [thread, error] = Send<SupportThreadReply>("POST", path, account::ReplyBody(replyCommand, "Still frozen"));
        ASSERT_TRUE(thread && thread->messages) << error;
        EXPECT_EQ(thread->messages->size(), 2u);
    }
    server.Exclusive([&] {
        support->StaffAnswer(ticketId, "We are <i>on it</i>");
        support->Resolve(ticketId);
    });
    auto [thread, threadError] = Send<SupportThreadReply>("GET", *account::TicketPath(ticketId), std::nullopt);
    ASSERT_TRUE(thread && thread->ticket && thread->messages) << threadError;
    EXPECT_EQ(thread->ticket->status, "resolved");
    EXPECT_TRUE(thread->messages->back().fromStaff);
    // The text differs from the earlier reply, so this is a new message and not a repeat that the
    // backend could answer from its records.
    auto [late, lateError] = Send<SupportThreadReply>("POST", path, account::ReplyBody(account::SupportCommand(*reply, "More"), "More"));
    EXPECT_FALSE(late);
    EXPECT_EQ(lateError, "api.ticket_closed");

    // Another player cannot read the thread.
    platform::MemorySecureStorage otherStorage;
    auto other = FreshDevice(otherStorage);
    bool ok = false;
    ASSERT_TRUE(RunUntilDone(other->EnsureGuest([&](bool success, ApiErrorText) { ok = success; }), other.get()));
    // The other player is signed in properly, so the refusal comes from ownership and not from a
    // missing session.
    auto [foreign, foreignError] = Send<SupportThreadReply>("GET", *account::TicketPath(ticketId), std::nullopt, other.get());
    EXPECT_FALSE(foreign);
    EXPECT_EQ(foreignError, "api.ticket_unavailable");
}

TEST_F(AccountLoopback, TicketsArePagedNewestFirstWithoutRepeats) {
    SignInGuest();
    server.Exclusive([&] { support->pageSize = 4; });
    for (int i = 0; i < 10; ++i) {
        // A new GUID for each ticket keeps the backend from taking the ten posts for repeats of
        // one command.
        auto [thread, error] = Send<SupportThreadReply>(
            "POST", account::TicketsPath(),
            account::NewTicketBody(platform::Guid::NewV4().ToString(), "account", "ticket " + std::to_string(i), "", "", ""));
        ASSERT_TRUE(thread) << error;
    }
    std::vector<SupportTicketReply> list;
    std::string cursor;
    int pages = 0;
    do {
        const auto path = cursor.empty() ? account::TicketsPath() : *account::OlderTicketsPath(cursor);
        auto [page, error] = Send<SupportPageReply>("GET", path, std::nullopt);
        ASSERT_TRUE(page) << error;
        // MergeSupportPage returns how many tickets it added. A page that adds none while the
        // cursor goes on would mean that paging makes no progress.
        EXPECT_GT(MergeSupportPage(list, *page), 0u);
        // A page read twice adds nothing.
        EXPECT_EQ(MergeSupportPage(list, *page), 0u);
        cursor = page->nextBeforeId.value_or("");
        // Ten tickets at four to a page come as 4, 4 and 2, so three pages are expected. The limit
        // of ten ends the loop should the cursor never run out.
        ++pages;
    } while (!cursor.empty() && pages < 10);
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(list.size(), 10u);
    server.Exclusive([&] {
        // The backend keeps tickets in the order they were made and the list runs newest first:
        // list[0] matches tickets[9], and list[9] matches tickets[0].
        for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id, support->tickets[9 - i].record.id);
    });
}

}  // namespace
}  // namespace velmo
