#pragma once
// The test backend's sign-in state: accounts, access and refresh tokens, e-mail challenges.
// Not locked by itself: the backend calls it under its lock (see test_backend.h).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "backend/http_types.h"
#include "services/api_records.h"

namespace velmo::backend {

// Who a bearer token belongs to, or the 401 answer to give.
struct Authentication {
    std::optional<std::string> accountId{};
    HttpAnswer failure{};
};

struct EmailChallenge {
    std::string id{};
    std::string email{};
    std::string code{};
    bool link = false;        // link the e-mail to `accountId` rather than sign in by it
    std::string accountId{};  // the account that asked, for links
};

class AuthService {
public:
    AuthService();

    // A new guest account with a fresh session.
    SessionReply CreateGuest();
    // New tokens for the account that holds this refresh token; the old refresh token stops
    // working. None for an unknown, used or expired token.
    std::optional<SessionReply> Refresh(std::string_view refreshToken);
    // A fresh session for an existing account.
    SessionReply IssueSession(const std::string& accountId);
    // Checks the request's bearer token: the account, or a 401 "unauthorized" problem.
    Authentication Authenticate(const HttpCall& call) const;

    // Every access (or refresh) token issued so far stops working; new ones work.
    void ExpireAccessTokens();
    void ExpireRefreshTokens();
    // Ends every session of the account (logout).
    void RevokeSessionsOf(const std::string& accountId);

    ApiAccount* FindAccount(std::string_view accountId);
    // The account as the backend reports it (sign-in replies, GET "/me", the profile): the stored
    // record with the standings' rating, rated games and wins when a standings module gave its view.
    ApiAccount AccountRecord(const std::string& accountId) const;
    void OnAccountRecord(std::function<void(ApiAccount&)> view) { recordView = std::move(view); }
    std::size_t AccountCount() const { return accounts.size(); }

    // E-mail sign-in and linking.
    const EmailChallenge& CreateChallenge(std::string email, bool link, std::string accountId);
    const EmailChallenge* FindChallenge(std::string_view challengeId) const;
    void ConsumeChallenge(std::string_view challengeId);
    std::optional<std::string> MailedCode(std::string_view email) const;
    // Called with every challenge made: the backend mails nothing, so this is where the code would
    // leave it (the hand-run server prints it for the person trying the game). Under the lock.
    void OnMailed(std::function<void(const EmailChallenge&)> mailbox) { mailed = std::move(mailbox); }
    // The account an e-mail address is linked to.
    std::optional<std::string> AccountForEmail(std::string_view email) const;
    void LinkEmail(const std::string& accountId, const std::string& email);
    std::string CreateLinkedAccount(const std::string& email);
    // Removes the account for good: its sessions, its e-mail link and the account itself.
    void DeleteAccount(const std::string& accountId);

    // A random lower-case version-4 GUID text.
    std::string NewId();

private:
    struct Token {
        std::string accountId{};
        bool expired = false;
    };
    std::string NewToken(std::string_view kind);

    std::mt19937_64 random;
    std::function<void(const EmailChallenge&)> mailed;
    std::function<void(ApiAccount&)> recordView;
    std::map<std::string, ApiAccount, std::less<>> accounts{};
    std::map<std::string, Token, std::less<>> accessTokens{};
    std::map<std::string, Token, std::less<>> refreshTokens{};
    std::map<std::string, EmailChallenge, std::less<>> challenges{};
    std::map<std::string, std::string, std::less<>> emailAccounts{};  // lower-cased e-mail -> account
    std::map<std::string, std::string, std::less<>> lastCode{};       // lower-cased e-mail -> code
};

}  // namespace velmo::backend
