#pragma once
// What the screens outside the profile ask of the signed-in account's record (Home, which reads
// the record again each time it opens). The app's composition root serves it with the profile
// screen; the shell links neither.

namespace velmo {

struct ApiAccount;

class AccountOperations {
public:
    virtual ~AccountOperations() = default;

    // Takes the backend's record of the signed-in account (it keeps its own id).
    virtual void SyncAccount(const ApiAccount& account) = 0;
};

}  // namespace velmo
