#pragma once
// VelmoApiClient: the game's one client of the backend. It reads its configuration ("AppConfig")
// and restores the stored sign-in when it is created, then offers:
//   - Send: every backend command and read, with the bearer token, one shared token refresh for all
//     requests that meet a 401, one resend after a refresh, stale-result guards and a catalogue key
//     for every failure;
//   - three quiet polling reads that never refresh, never produce error texts and give up early;
//   - guest and e-mail sign-in with account linking, and the sign-in kept in secure storage;
//   - the registry of dice-signing keys.
// A component of the app object: main thread only, except CurrentIdentity. Operations move on in
// Update, once per frame, and report through their completion callbacks from inside Update. A
// routine waits for one with `co_await AwaitCall(call)`; stopping that routine stops the call.
//
// Every request is bound to the identity under which it started: a reply that arrives after a
// sign-out or an account change is not delivered, the caller gets "api.auth_flow_changed" instead
// (or "api.auth_flow_cancelled" when its own still-current test failed).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/event.h"
#include "platform/core/component.h"
#include "platform/net/http_client.h"
#include "services/api_call.h"
#include "services/api_error.h"
#include "services/api_records.h"
#include "services/meta_records.h"
#include "services/secure_session_store.h"
#include "services/signing_key_registry.h"
#include "services/wire_json.h"

namespace velmo {

namespace platform {
class IClock;
class ISecureStringStorage;
}  // namespace platform

// Time limits of the client's exchanges, in seconds of real time.
struct ApiTimeouts {
    double requestSeconds = 12;
    double socialTimeoutSeconds = 2;
    double socialAbortSeconds = 1.5;
    double historyTimeoutSeconds = 3;
    double historyAbortSeconds = 3;
    double eventsTimeoutSeconds = 1;
    double eventsAbortSeconds = 0.7;
};

struct VelmoApiClientSetup {
    // The text of the "AppConfig" resource; none when the resource is missing.
    std::optional<std::string> appConfig{};
    // The real-time clock (required).
    const platform::IClock* clock = nullptr;
    // The device's secure store (required); may be an unavailable one.
    platform::ISecureStringStorage* secureStorage = nullptr;
    ApiTimeouts timeouts{};
};

class VelmoApiClient : public platform::Component {
public:
    using StillCurrent = std::function<bool()>;
    using RateLimited = std::function<void(WireText code, int seconds)>;
    template <typename T>
    using Completed = std::function<void(std::optional<T> reply, ApiErrorText error)>;
    using Done = std::function<void(bool ok, ApiErrorText error)>;

    // The account id and access token, read together (for worker threads).
    struct IdentitySnapshot {
        std::string accountId;    // empty when signed out
        std::string accessToken;  // empty when none is held
    };

    // The text of the packaged "AppConfig" resource, or none when it is missing.
    static std::optional<std::string> LoadAppConfig();

    // Reads the configuration and restores the stored sign-in. No event is raised for the restore.
    explicit VelmoApiClient(VelmoApiClientSetup setup);
    // Stops every operation still running, without reports.
    ~VelmoApiClient() override;
    VelmoApiClient(const VelmoApiClient&) = delete;
    VelmoApiClient& operator=(const VelmoApiClient&) = delete;

    // Moves the exchanges and every operation on. Once per frame, from the frame loop.
    void Update() override;
    // Stops every operation, without reports.
    void OnDestroy() override;

    // Whether the configuration is usable. When not, every request reports
    // "api.configuration_invalid" without touching the network and the quiet reads deliver none.
    bool IsConfigured() const { return configured; }
    // The API origin without trailing "/"; every URL is BaseUrl + "/api/v1" + path.
    const std::string& BaseUrl() const { return baseUrl; }
    // The signed-in account, or none. Set only by sign-in.
    const std::optional<ApiAccount>& Account() const { return account; }
    // For screens that overwrite the profile fields after reading it; never change the id.
    ApiAccount* MutableAccount() { return account ? &*account : nullptr; }
    bool IsLinked() const { return account && account->linked; }
    // Duration of Send's last HTTP exchange in whole milliseconds, rounded up.
    int LastRoundTripMs() const { return lastRoundTripMs; }
    // Grows whenever the signed-in account changes or the session is cleared.
    std::uint64_t IdentityRevision() const { return identityRevision; }
    bool HasAccessToken() const { return !accessToken.empty(); }
    // Whether plain http/ws and the key fetch are allowed: development builds only.
    static constexpr bool AllowsDevelopmentTransport() {
#ifdef VELMO_DEVELOPMENT_BUILD
        return true;
#else
        return false;
#endif
    }
    // Readable from any thread; both values come from one sign-in.
    IdentitySnapshot CurrentIdentity() const;

    // Raised when a final 401 has ended the sign-in.
    Event<> SessionExpired;
    // Raised by sign-in when the account id changes, and whenever the session is cleared.
    Event<> AccountChanged;

    // The generic JSON request. method: "GET", "POST", "PUT", "PATCH" or "DELETE"; path begins with
    // "/" and may hold a query (ids in it must already be validated and escaped). json: the body, or
    // none. completed gets the reply and no error, or no reply and an error. A reply type with a
    // `WrapKey` is read from a bare JSON array; ApiJsonReply receives the body unparsed.
    template <typename T>
    ApiCall Send(std::string method, std::string path, std::optional<std::string> json,
                 Completed<T> completed, bool allowRefresh = true, StillCurrent stillCurrent = {},
                 RateLimited rateLimited = {});

    // Quiet reads: no refresh, no round-trip measure, no error text; none on any failure or when the
    // identity or the caller's test changed meanwhile.
    template <typename T>
    ApiCall TryGetSocial(std::string path, std::function<void(std::optional<T>)> completed,
                         StillCurrent stillCurrent = {});
    ApiCall TryGetMatchHistory(std::function<void(std::optional<MetaHistoryPage>)> completed,
                               StillCurrent stillCurrent = {});
    // The raw events after a sequence. A match id that is not a canonical GUID delivers none.
    ApiCall TryGetPresentationEvents(std::string matchId, std::int64_t afterSequence,
                                     std::function<void(std::optional<ApiJsonReply>)> completed);

    // Makes sure at least one dice-signing key is registered (development builds may fetch them).
    ApiCall EnsureFairnessKey(Done completed);
    // The PEM registered under a key id, or none.
    std::optional<std::string> FairnessKeyFor(const WireText& matchKeyId) const;
    std::size_t FairnessKeyCount() const {
        return fairnessKeys.Count();
    }

    // The catalogue text for a problem code (exact, case-sensitive), else the fallback.
    static ApiErrorText FailureForCode(const WireText& code, ApiErrorText fallback);
    static bool IsCurrent(const StillCurrent& stillCurrent) {
        return !stillCurrent || stillCurrent();
    }

    // Sign-in.
    // The scope of the stored sign-in: BaseUrl.
    const std::string& SessionStorageScope() const {
        return baseUrl;
    }
    // Makes the session the signed-in one; stores it when persist.
    void Adopt(const SessionReply& session, bool persist);
    // Whether a sign-in made now is still there after the game closes: the device has a secure
    // store and no write of the sign-in to it has failed in this run. When not, the sign-in lives
    // in memory only (it is never kept anywhere less safe).
    bool KeepsSignIn() const;
    // Forgets the sign-in, here and in storage; always raises AccountChanged.
    void ClearSession();
    // Makes sure some account is signed in (a new guest when none is).
    ApiCall EnsureGuest(Done completed, StillCurrent stillCurrent = {});
    // Asks the backend to mail a code; with linkCurrentAccount the address is to be linked to the
    // signed-in (guest) account.
    ApiCall RequestEmail(std::string email, Completed<EmailChallengeReply> completed, bool linkCurrentAccount,
                         WireText expectedAccountId, StillCurrent stillCurrent = {});
    // Proves the mailed code and adopts the resulting sign-in. With preserveAccount the result must
    // be the same account (a link), else "api.auth_flow_changed".
    ApiCall VerifyEmail(std::string challenge, std::string code, Done completed, WireText expectedAccountId,
                        bool preserveAccount, StillCurrent stillCurrent = {});

private:
    class SendTask;
    class QuietTask;
    class FlowTask;
    friend class SendTask;
    friend class QuietTask;

    // What Send does with a finished request, without the reply type.
    struct SendSpec {
        std::string method;
        std::string path;
        std::optional<std::string> json;
        bool allowRefresh = true;
        StillCurrent stillCurrent;
        RateLimited rateLimited;
        std::function<void(const std::string& body)> succeeded;  // parses and reports
        std::function<void(ApiErrorText error)> failed;
    };
    struct QuietSpec {
        std::string url;
        double timeoutSeconds = 0;
        double abortSeconds = 0;
        bool ownerBound = true;  // needs a token and the identity unchanged
        StillCurrent stillCurrent;
        std::function<void(std::optional<std::string> body)> deliver;
    };

    template <typename T>
    static std::optional<T> ParseReply(const std::string& body);

    ApiCall StartSend(SendSpec spec);
    ApiCall StartQuiet(QuietSpec spec);
    ApiCall StartFlow(std::function<void(FlowTask&)> start);
    std::shared_ptr<detail::ApiTask> Register(std::shared_ptr<detail::ApiTask> task);

    void ReadConfiguration(const std::optional<std::string>& text);
    void LoadStoredSession();
    std::optional<std::string> AccountId() const;
    void PublishIdentity();
    double Now() const;
    static bool IsCompleteSession(const std::optional<SessionReply>& reply);

    const platform::IClock& clock;
    ApiTimeouts timeouts;
    SecureSessionStore sessionStore;
    platform::HttpClient http;
    std::vector<std::shared_ptr<detail::ApiTask>> tasks;

    bool configured = false;
    bool sessionWriteFailed = false;
    std::string baseUrl;
    std::optional<ApiAccount> account;
    int lastRoundTripMs = 0;
    SigningKeyRegistry fairnessKeys;
    std::string accessToken;
    std::string refreshToken;
    bool refreshing = false;
    bool lastRefreshSucceeded = false;
    std::uint64_t identityRevision = 0;

    mutable std::mutex identityLock;
    IdentitySnapshot published;
};

template <typename T>
std::optional<T> VelmoApiClient::ParseReply(const std::string& body) {
    if constexpr (std::is_same_v<T, ApiJsonReply>) {
        return ApiJsonReply{body};
    } else if constexpr (requires { T::WrapKey; }) {
        return ParseWrappedArray<T>(T::WrapKey, body);
    } else {
        return ParseRecord<T>(body);
    }
}

template <typename T>
ApiCall VelmoApiClient::Send(std::string method, std::string path, std::optional<std::string> json,
                             Completed<T> completed, bool allowRefresh, StillCurrent stillCurrent,
                             RateLimited rateLimited) {
    SendSpec spec;
    spec.method = std::move(method);
    spec.path = std::move(path);
    spec.json = std::move(json);
    spec.allowRefresh = allowRefresh;
    spec.stillCurrent = std::move(stillCurrent);
    spec.rateLimited = std::move(rateLimited);
    auto shared = std::make_shared<Completed<T>>(std::move(completed));
    spec.succeeded = [shared](const std::string& body) {
        auto reply = ParseReply<T>(body);
        if (!*shared) return;
        if (reply)
            (*shared)(std::move(reply), ApiErrorText{});
        else
            (*shared)(std::nullopt, ApiError("api.invalid_response"));
    };
    spec.failed = [shared](ApiErrorText error) {
        if (*shared) (*shared)(std::nullopt, std::move(error));
    };
    return StartSend(std::move(spec));
}

template <typename T>
ApiCall VelmoApiClient::TryGetSocial(std::string path, std::function<void(std::optional<T>)> completed,
                                     StillCurrent stillCurrent) {
    QuietSpec spec;
    spec.url = baseUrl + "/api/v1" + path;
    spec.timeoutSeconds = timeouts.socialTimeoutSeconds;
    spec.abortSeconds = timeouts.socialAbortSeconds;
    spec.ownerBound = true;
    spec.stillCurrent = std::move(stillCurrent);
    spec.deliver = [completed = std::move(completed)](std::optional<std::string> body) {
        if (!completed) return;
        completed(body ? ParseReply<T>(*body) : std::nullopt);
    };
    return StartQuiet(std::move(spec));
}

}  // namespace velmo
