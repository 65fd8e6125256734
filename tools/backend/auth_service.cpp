/*
 * Keeps the sign-in state in ordered maps: accounts by id, tokens by their text, challenges by id,
 * and e-mail links by lower-cased address. Tokens and links hold account ids rather than pointers,
 * so an account is looked up again on use. Creating a session stores an access and a refresh
 * token; authentication reads the first kind and refreshing uses up the second. Replies carry a
 * copy of the account that an optional view may adjust, leaving the stored record as it was.
 */
#include "backend/auth_service.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/guid.h"

namespace velmo::backend {

namespace {

// Works byte by byte. The unsigned char parameter matters, since std::tolower is undefined for
// negative values other than EOF.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

// This generator supplies only the e-mail codes; ids and tokens come from the GUID helper.
AuthService::AuthService() : random(std::random_device{}()) {}

std::string AuthService::NewId() {
    return platform::Guid::NewV4().ToString();
}

std::string AuthService::NewToken(std::string_view kind) {
    auto id = platform::Guid::NewV4().ToString();
    std::erase(id, '-');
    return std::string(kind) + "." + id;
}

// The account must already be stored, because AccountRecord looks it up with at(), which throws
// for an unknown id. Earlier sessions of the account stay valid.
SessionReply AuthService::IssueSession(const std::string& accountId) {
    SessionReply reply;
    auto access = NewToken("access");
    auto refresh = NewToken("refresh");
    accessTokens[access] = Token{accountId, false};
    refreshTokens[refresh] = Token{accountId, false};
    reply.account = AccountRecord(accountId);
    reply.accessToken = access;
    reply.refreshToken = refresh;
    return reply;
}

SessionReply AuthService::CreateGuest() {
    const auto id = NewId();
    ApiAccount account;
    account.id = id;
    account.displayName = "";
    account.rating = 1000;  // the standings' start rating, until a standings module reports its own
    account.outcomes = ApiAccountOutcomes{};
    accounts[id] = account;
    return IssueSession(id);
}

std::optional<SessionReply> AuthService::Refresh(std::string_view refreshToken) {
    auto it = refreshTokens.find(refreshToken);
    if (it == refreshTokens.end() || it->second.expired) return std::nullopt;
    // Copied before the erase, which destroys the entry. Erasing comes first, so a token is used
    // up even when its account is gone.
    const auto accountId = it->second.accountId;
    refreshTokens.erase(it);
    if (!accounts.contains(accountId)) return std::nullopt;
    return IssueSession(accountId);
}

// A missing, unknown or expired token and one whose account no longer exists all give the same
// 401.
Authentication AuthService::Authenticate(const HttpCall& call) const {
    auto token = call.BearerToken();
    if (token) {
        auto it = accessTokens.find(*token);
        if (it != accessTokens.end() && !it->second.expired && accounts.contains(it->second.accountId))
            return Authentication{it->second.accountId, {}};
    }
    return Authentication{std::nullopt, HttpAnswer::Problem(401, "unauthorized")};
}

void AuthService::ExpireAccessTokens() {
    // Entries are marked, not removed; tokens issued later start unexpired.
    for (auto& [token, entry] : accessTokens) entry.expired = true;
}

void AuthService::ExpireRefreshTokens() {
    for (auto& [token, entry] : refreshTokens) entry.expired = true;
}

void AuthService::RevokeSessionsOf(const std::string& accountId) {
    std::erase_if(accessTokens, [&](const auto& e) { return e.second.accountId == accountId; });
    std::erase_if(refreshTokens, [&](const auto& e) { return e.second.accountId == accountId; });
}

ApiAccount AuthService::AccountRecord(const std::string& accountId) const {
    ApiAccount record = accounts.at(accountId);
    // The view changes this copy, so its figures reach replies without being written back to the
    // account.
    if (recordView) recordView(record);
    return record;
}

ApiAccount* AuthService::FindAccount(std::string_view accountId) {
    auto it = accounts.find(accountId);
    return it == accounts.end() ? nullptr : &it->second;
}

// The returned reference points into the map and holds until that challenge is consumed, since
// std::map does not move its entries when others are added.
const EmailChallenge& AuthService::CreateChallenge(std::string email, bool link, std::string accountId) {
    char code[8];
    // The remainder is at most 999999, so six digits and the terminator fit in eight chars. Zero
    // padding keeps the length fixed: 42 becomes "000042".
    std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(random() % 1000000));
    EmailChallenge challenge{NewId(), std::move(email), code, link, std::move(accountId)};
    // Must run before the move below empties `challenge`. A newer challenge for the address
    // replaces the remembered code, and consuming a challenge leaves it in place.
    lastCode[Lower(challenge.email)] = challenge.code;
    auto id = challenge.id;
    const auto& made = challenges[id] = std::move(challenge);
    if (mailed) mailed(made);
    return made;
}

const EmailChallenge* AuthService::FindChallenge(std::string_view challengeId) const {
    auto it = challenges.find(challengeId);
    return it == challenges.end() ? nullptr : &it->second;
}

void AuthService::ConsumeChallenge(std::string_view challengeId) {
    if (auto it = challenges.find(challengeId); it != challenges.end()) challenges.erase(it);
}

std::optional<std::string> AuthService::MailedCode(std::string_view email) const {
    auto it = lastCode.find(Lower(email));
    if (it == lastCode.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> AuthService::AccountForEmail(std::string_view email) const {
    auto it = emailAccounts.find(Lower(email));
    if (it == emailAccounts.end()) return std::nullopt;
    return it->second;
}

// Overwrites any previous owner of the address, so callers must rule out a conflict first, as the
// verify route does.
void AuthService::LinkEmail(const std::string& accountId, const std::string& email) {
    emailAccounts[Lower(email)] = accountId;
    if (auto* account = FindAccount(accountId)) account->linked = true;
}

// Pass an id held outside the token, e-mail and account maps: it is still compared while their
// entries are erased. Afterwards the address is free, and signing in with it makes a new account.
void AuthService::DeleteAccount(const std::string& accountId) {
    RevokeSessionsOf(accountId);
    std::erase_if(emailAccounts, [&](const auto& e) { return e.second == accountId; });
    accounts.erase(accountId);
}

std::string AuthService::CreateLinkedAccount(const std::string& email) {
    const auto id = NewId();
    ApiAccount account;
    account.id = id;
    // The name keeps the typed case while the key does not: "Ann@b" gives the name "Ann" and the
    // key "ann@b". Without an '@' the whole text becomes the name.
    account.displayName = email.substr(0, email.find('@'));
    account.linked = true;
    account.rating = 1000;  // the standings' start rating, until a standings module reports its own
    account.outcomes = ApiAccountOutcomes{};
    accounts[id] = account;
    emailAccounts[Lower(email)] = id;
    // No session is made here; the caller issues one for the returned id.
    return id;
}

}  // namespace velmo::backend
