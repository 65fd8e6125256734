#pragma once
// AccountPreferenceSync: keeps the player's look and four switches in step between the device and
// the backend for an e-mail-linked account. Two stored copies per account: a pending copy of local
// edits not yet confirmed ("preferences.pending.v1." + id; present = an upload is owed) and the last
// known copy ("preferences.saved.v1." + id). The pending text is uploaded with PUT exactly as stored;
// with nothing owed but a fresh identity the backend's copy is fetched with GET. Every copy adopted
// is handed to the owner to apply. The newest local edit always wins: a reply that arrives after a
// local edit is not adopted and the upload is repeated. Guests never talk to the backend here; their
// edits are kept under their id and uploaded the moment the same account is linked.
//
// One component of the app object. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/component.h"
#include "services/api_call.h"
#include "services/meta_records.h"

namespace velmo {

class IAccountPreferenceOwner;
class IPreferenceStore;
class VelmoApiClient;

class AccountPreferenceSync final : public platform::Component {
public:
    using Read = std::function<MetaPreferences()>;
    using Apply =
        std::function<void(const MetaPreferences& value, bool fromPending, std::function<bool()> stillCurrent,
                           std::function<void(UiText)> completed)>;

    static constexpr double IdentityCheckSeconds = 0.5;
    static constexpr double IdentityDelaySeconds = 0.4;
    static constexpr double EditDelaySeconds = 0.6;
    static constexpr double FailureDelaySeconds = 15;

    explicit AccountPreferenceSync(IPreferenceStore& store) : store(store) {}
    ~AccountPreferenceSync() override;

    // Subscribes to the client's account changes and runs the first identity check at once. The
    // client must outlive the component (or the component is destroyed first).
    void Initialize(VelmoApiClient* client, Read current, Apply restore);
    void Initialize(VelmoApiClient* client, IAccountPreferenceOwner& owner);

    // After every local change of a synced preference (a saved look, one of the four switches).
    void NotifyLocalChange();

    // "section.sync.*"; none until the first identity check.
    const UiText& Status() const { return status; }
    // Raised after the status or the applied preferences changed.
    Event<> Changed;
    // Whether a linked account is not in step yet.
    bool IsPending() const;

    static std::string PendingKey(std::string_view id) { return "preferences.pending.v1." + std::string(id); }
    static std::string SavedKey(std::string_view id) { return "preferences.saved.v1." + std::string(id); }
    // Deletes both stored copies of an account (after the account was deleted); "" does nothing.
    static void ForgetAccount(IPreferenceStore& store, std::string_view id);

    void Update() override;
    void OnDestroy() override;

private:
    void CheckIdentity();
    void Persist();
    void Synchronize();
    void Finish(std::optional<MetaPreferences> reply, bool uploading, const std::string& uploaded,
                const std::string& owner, std::int32_t epoch, std::int32_t version);
    void SetStatus(UiText value);
    std::optional<std::string> CurrentAccountId() const;
    double Now() const;
    void Unsubscribe();

    IPreferenceStore& store;
    VelmoApiClient* api = nullptr;
    Read read;
    Apply apply;
    std::optional<std::string> account;
    bool linked = false;
    bool initialized = false;
    bool running = false;
    bool fetchNeeded = false;
    bool pending = false;
    std::int32_t generation = 0;
    std::int32_t revision = 0;
    std::int32_t restoreRevision = 0;
    double nextIdentityCheck = 0;
    double nextAttempt = 0;
    UiText status;
    ApiCall exchange;
    SubscriptionId accountChangedToken = 0;
};

}  // namespace velmo
