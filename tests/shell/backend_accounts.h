#pragma once
// The test backend's accounts as a screen test needs them: a session of a linked account, and the
// account the app last called the backend as.
#include <string>

#include "backend/test_backend.h"

namespace velmo::testing {

// A session of the backend's linked account (made on the first call, its id kept in account).
inline SessionReply LinkedAccountSession(backend::TestBackend& server, std::string& account) {
    SessionReply session;
    server.Exclusive([&] {
        if (account.empty()) account = server.Auth().CreateLinkedAccount("player@example.com");
        session = server.Auth().IssueSession(account);
    });
    return session;
}

// The account of the last bearer the backend saw; empty when none signed a call.
inline std::string LastBearerAccount(backend::TestBackend& server) {
    std::string account;
    server.Exclusive([&] {
        for (const auto& request : server.Requests()) {
            backend::HttpCall call;
            call.headers = request.headers;
            if (auto id = server.Auth().Authenticate(call).accountId) account = *id;
        }
    });
    return account;
}

}  // namespace velmo::testing
