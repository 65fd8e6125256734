#include "services/account_preference_sync.h"

#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "services/account_preference_sync_owner.h"
#include "services/velmo_api_client.h"
#include "services/wire_json.h"

namespace velmo {

namespace {

// A stored copy that holds no record at all ("null" or nothing but white space).
bool HoldsNothing(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return true;
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1) == "null";
}

}  // namespace

AccountPreferenceSync::~AccountPreferenceSync() {
    Unsubscribe();
}

void AccountPreferenceSync::Initialize(VelmoApiClient* client, Read current, Apply restore) {
    Unsubscribe();
    api = client;
    read = std::move(current);
    apply = std::move(restore);
    if (api) accountChangedToken = api->AccountChanged.Subscribe([this] { CheckIdentity(); });
    CheckIdentity();
}

void AccountPreferenceSync::Initialize(VelmoApiClient* client, IAccountPreferenceOwner& owner) {
    Initialize(
        client, [&owner] { return owner.ReadDevicePreferences(); },
        [&owner](const MetaPreferences& value, bool fromPending, std::function<bool()> stillCurrent,
                 std::function<void(UiText)> completed) {
            owner.ApplyAccountPreferences(value, fromPending, std::move(stillCurrent), std::move(completed));
        });
}

void AccountPreferenceSync::Unsubscribe() {
    if (api && accountChangedToken) api->AccountChanged.Unsubscribe(accountChangedToken);
    accountChangedToken = 0;
}

void AccountPreferenceSync::OnDestroy() {
    exchange.Stop();
    running = false;
    Unsubscribe();
}

std::optional<std::string> AccountPreferenceSync::CurrentAccountId() const {
    if (!api || !api->Account() || !api->Account()->id) return std::nullopt;
    return *api->Account()->id;
}

double AccountPreferenceSync::Now() const {
    return Host() ? Host()->Clock().RealtimeSinceStartup() : 0;
}

void AccountPreferenceSync::SetStatus(UiText value) {
    status = std::move(value);
    Changed.Raise();
}

bool AccountPreferenceSync::IsPending() const {
    if (!api || !api->IsLinked()) return false;
    return !initialized || !linked || account != CurrentAccountId() || running || fetchNeeded || pending;
}

void AccountPreferenceSync::ForgetAccount(IPreferenceStore& store, std::string_view id) {
    if (id.empty()) return;
    store.DeleteKey(PendingKey(id));
    store.DeleteKey(SavedKey(id));
    store.Save();
}

void AccountPreferenceSync::CheckIdentity() {
    if (!api) return;
    const auto id = CurrentAccountId();
    const bool nowLinked = api->IsLinked();
    if (initialized && id == account && nowLinked == linked) return;
    const bool justLinked = initialized && id && !id->empty() && id == account && !linked;

    account = id;
    initialized = true;
    linked = nowLinked;
    fetchNeeded = nowLinked;
    ++generation;
    ++revision;
    pending = id && !id->empty() && store.HasKey(PendingKey(*id));
    nextAttempt = Now() + IdentityDelaySeconds;

    if (linked && justLinked) {
        Persist();
    } else if (!linked) {
        SetStatus(L::T("section.sync.device"));
        return;
    } else if (account && !account->empty()) {
        const bool fromPending = store.HasKey(PendingKey(*account));
        const auto key = fromPending ? PendingKey(*account) : SavedKey(*account);
        if (fromPending || store.HasKey(key)) {
            const auto text = store.GetString(key);
            const auto parsed = HoldsNothing(text) ? std::nullopt : ParseRecord<MetaPreferences>(text);
            if (!HoldsNothing(text) && !parsed) {
                store.DeleteKey(key);
                store.Save();
                pending = store.HasKey(PendingKey(*account));
            } else if (parsed && apply) {
                const auto owner = *account;
                const auto epoch = generation;
                const auto version = revision;
                const auto restore = ++restoreRevision;
                // The owner may finish in a later frame: a destroyed sync counts as not current.
                auto self = platform::WeakHandleOf(*this);
                auto stillCurrent = [self, owner, epoch, version, restore] {
                    const auto* sync = self.Get();
                    return sync && sync->api && sync->api->IsLinked() && sync->CurrentAccountId() == owner &&
                           sync->generation == epoch && sync->revision == version &&
                           sync->restoreRevision == restore;
                };
                apply(*parsed, fromPending, stillCurrent, [self, stillCurrent](UiText) {
                    if (stillCurrent()) self->Changed.Raise();
                });
            }
        }
    }
    SetStatus(L::T(linked ? "section.sync.loading" : "section.sync.device"));
}

void AccountPreferenceSync::NotifyLocalChange() {
    CheckIdentity();
    ++revision;
    if (account && !account->empty()) Persist();
    nextAttempt = Now() + EditDelaySeconds;
    SetStatus(L::T(linked ? "section.sync.pending" : "section.sync.device"));
}

void AccountPreferenceSync::Persist() {
    if (!account || account->empty()) return;
    pending = true;
    const auto text = ToJson(read ? read() : MetaPreferences{});
    store.SetString(PendingKey(*account), text);
    store.SetString(SavedKey(*account), text);
    store.Save();
}

void AccountPreferenceSync::Update() {
    const double now = Now();
    if (now >= nextIdentityCheck) {
        nextIdentityCheck = now + IdentityCheckSeconds;
        CheckIdentity();
    }
    if (!linked || running) return;
    if (now >= nextAttempt && (fetchNeeded || pending)) Synchronize();
}

void AccountPreferenceSync::Synchronize() {
    if (!api || !account) return;
    running = true;
    const auto owner = *account;
    const auto epoch = generation;
    const auto version = revision;
    const bool upload = store.HasKey(PendingKey(owner));
    pending = upload;
    std::string body;
    if (upload) {
        // The stored text goes out exactly as stored, never re-serialised.
        body = store.GetString(PendingKey(owner));
        if (!ParseRecord<MetaPreferences>(body)) {
            running = false;
            nextAttempt = Now() + FailureDelaySeconds;
            SetStatus(L::T("section.sync.failed"));
            return;
        }
    }
    auto current = [this, owner, epoch] {
        return api && CurrentAccountId() == owner && api->IsLinked() && generation == epoch;
    };
    exchange = api->Send<MetaPreferences>(
        upload ? "PUT" : "GET", "/me/preferences", upload ? std::optional<std::string>(body) : std::nullopt,
        [this, upload, body, owner, epoch, version](std::optional<MetaPreferences> reply, ApiErrorText) {
            Finish(std::move(reply), upload, body, owner, epoch, version);
        },
        true, current);
    // A request refused before it started has already reported (and cleared `running`).
}

void AccountPreferenceSync::Finish(std::optional<MetaPreferences> reply, bool uploading,
                                   const std::string& uploaded, const std::string& owner, std::int32_t epoch,
                                   std::int32_t version) {
    running = false;
    const auto current = [this, owner, epoch] {
        return api && CurrentAccountId() == owner && api->IsLinked() && generation == epoch;
    };
    if (!current()) return;
    if (!reply) {
        nextAttempt = Now() + FailureDelaySeconds;
        SetStatus(L::T("section.sync.failed"));
        return;
    }
    fetchNeeded = false;
    if (revision != version) {
        // A local edit overtook this exchange: its pending copy goes up next.
        nextAttempt = Now() + EditDelaySeconds;
        return;
    }
    store.SetString(SavedKey(owner), ToJson(*reply));
    store.Save();
    if (uploading) {
        if (store.GetString(PendingKey(owner), "") == uploaded) {
            store.DeleteKey(PendingKey(owner));
            store.Save();
            pending = false;
        }
        SetStatus(L::T("section.sync.saved"));
    }
    if (!apply) return;
    const auto restore = ++restoreRevision;
    auto self = platform::WeakHandleOf(*this);
    auto stillCurrent = [self, owner, epoch, version, restore] {
        const auto* sync = self.Get();
        return sync && sync->api && sync->CurrentAccountId() == owner && sync->api->IsLinked() &&
               sync->generation == epoch && sync->revision == version && sync->restoreRevision == restore;
    };
    auto completed = std::make_shared<bool>(false);
    apply(*reply, false, stillCurrent, [self, stillCurrent, completed](UiText text) {
        if (!stillCurrent()) return;
        *completed = true;
        self->SetStatus(std::move(text));
    });
    if (!*completed) SetStatus(L::T("section.sync.appearance"));
}

}  // namespace velmo
