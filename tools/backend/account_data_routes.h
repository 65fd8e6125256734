#pragma once
// The test backend's profile and account-data routes: PATCH "/me/profile" (rename), GET
// "/me/export", DELETE "/me" (permanent deletion, only with the confirmation body) and GET
// "/me/restrictions" (the ranked restrictions a test gives an account).
//
// State is read and changed under the backend's lock (inside handlers directly, elsewhere through
// TestBackend::Exclusive).

#include <map>
#include <string>
#include <vector>

#include "services/account_records.h"

namespace velmo::backend {

class TestBackend;

class AccountDataRoutes {
public:
    // Registers the routes on the backend, which must not outlive this object.
    explicit AccountDataRoutes(TestBackend& backend);

    // The restrictions GET "/me/restrictions" lists, per account id.
    std::map<std::string, std::vector<SocialRestriction>, std::less<>> restrictions;
    // Ids of the accounts deleted so far, in order.
    std::vector<std::string> deleted;
};

}  // namespace velmo::backend
