#include "services/velmo_api_client.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "common/errors.h"
#include "common/log.h"
#include "platform/core/clock.h"
#include "platform/core/resources.h"
#include "platform/secure_storage/secure_string_storage.h"
#include "rules/fair_dice.h"
#include "services/api_uri.h"

namespace velmo {

namespace {

constexpr const char* ApiRoot = "/api/v1";
#ifdef VELMO_DEVELOPMENT_BUILD
constexpr const char* DevelopmentOrigin = "http://127.0.0.1:5188";
#endif

bool ExchangeSucceeded(const platform::HttpResponse& response) {
    return response.HasStatus() && response.status < 400;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// "Retry-After" as a whole number of seconds; 0 when absent or not a number (an HTTP date).
int RetryAfterHeaderSeconds(const platform::HttpResponse& response) {
    auto header = response.Header("Retry-After");
    if (!header) return 0;
    std::string_view text = *header;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 0) return 0;
    return seconds;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Send: a small state machine, one Step per frame.
//
// Start -> Awaiting -> (outcome) | Refresh owner -> (after refresh) | Waiting for another's refresh
// -> (after refresh). After a renewed refresh the request hands over to its one resend, which
// reports; this task then ends without a report.

class VelmoApiClient::SendTask final : public detail::ApiTask {
public:
    SendTask(VelmoApiClient& client, SendSpec spec) : client(&client), spec(std::move(spec)) {}

    void Detach() { client = nullptr; }

protected:
    void Step() override {
        if (!client) return;
        switch (state) {
            case State::Start:
                Begin();
                break;
            case State::Awaiting:
                if (exchange && exchange->IsDone()) Received();
                break;
            case State::WaitingForRefresh:
                if (client->refreshing) {
                    if (!Current()) EndStale();
                    break;
                }
                renewed = client->lastRefreshSucceeded;
                AfterRefresh();
                break;
            case State::OwningRefresh:  // moved on by the refresh request's completion
            case State::Ended:
                break;
        }
    }

    void OnStop() override {
        exchange.reset();  // the HTTP client aborts an exchange nobody holds
        if (refresh) refresh->Stop();
        ReleaseRefresh();
        state = State::Ended;
    }

private:
    enum class State { Start, Awaiting, OwningRefresh, WaitingForRefresh, Ended };

    bool SameIdentity() const {
        if (!authenticated) return true;
        return client->identityRevision == requestRevision && client->AccountId() == requestAccount;
    }
    bool Current() const { return IsCurrent(spec.stillCurrent) && SameIdentity(); }

    void Begin() {
        if (!IsCurrent(spec.stillCurrent)) return Fail(ApiError("api.auth_flow_cancelled"));
        if (!client->configured) return Fail(ApiError("api.configuration_invalid"));
        requestAccount = client->AccountId();
        requestRevision = client->identityRevision;
        authenticated = !client->accessToken.empty();

        platform::HttpRequest request;
        request.method = spec.method;
        request.url = client->baseUrl + ApiRoot + spec.path;
        request.timeoutSeconds = client->timeouts.requestSeconds;
        if (spec.json) {
            request.body = *spec.json;
            request.headers.emplace_back("Content-Type", "application/json");
        }
        if (authenticated) request.headers.emplace_back("Authorization", "Bearer " + client->accessToken);
        startTime = client->Now();
        exchange = client->http.Start(std::move(request));
        state = State::Awaiting;
    }

    void Received() {
        response = exchange->Response();
        exchange.reset();
        client->lastRoundTripMs = static_cast<int>(std::ceil((client->Now() - startTime) * 1000.0));
        if (!Current()) return EndStale();

        if (!ExchangeSucceeded(response)) problem = ParseRecord<ApiProblem>(response.body);
        const bool linkCase = authenticated && spec.method == "POST" && spec.path == "/auth/email/verify" &&
                              response.status == 403 && problem && problem->code == "link_session_required";
        if ((response.status == 401 || linkCase) && spec.allowRefresh && !client->refreshToken.empty())
            return Refresh();
        Outcome();
    }

    void Refresh() {
        if (client->refreshing) {
            state = State::WaitingForRefresh;  // another request owns the refresh
            return;
        }
        state = State::OwningRefresh;
        ownsRefresh = true;
        client->refreshing = true;
        client->lastRefreshSucceeded = false;
        renewed = false;
        refreshingAccount = client->AccountId();
        refreshingRevision = client->identityRevision;

        auto* owner = client;
        auto account = refreshingAccount;
        auto revision = refreshingRevision;
        auto identityHolds = [owner, account, revision] {
            return owner->identityRevision == revision && owner->AccountId() == account;
        };
        SendSpec refreshSpec;
        refreshSpec.method = "POST";
        refreshSpec.path = "/auth/refresh";
        refreshSpec.json = ToJson(RefreshRequest{.refreshToken = client->refreshToken});
        refreshSpec.allowRefresh = false;
        refreshSpec.stillCurrent = identityHolds;
        refreshSpec.succeeded = [this, identityHolds, account](const std::string& body) {
            auto reply = ParseRecord<SessionReply>(body);
            if (identityHolds() && IsCompleteSession(reply) && reply->account->id == account) {
                client->Adopt(*reply, true);
                renewed = true;
            }
            RefreshEnded();
        };
        refreshSpec.failed = [this](ApiErrorText) { RefreshEnded(); };
        refresh = client->StartSend(std::move(refreshSpec)).task;
    }

    void RefreshEnded() {
        refresh.reset();
        ReleaseRefresh();
        client->lastRefreshSucceeded = renewed;
        AfterRefresh();
    }

    void ReleaseRefresh() {
        if (!ownsRefresh) return;
        ownsRefresh = false;
        if (client) client->refreshing = false;
    }

    void AfterRefresh() {
        if (!Current()) return EndStale();
        if (!renewed) return Outcome();
        // One resend, which may not refresh again and stays bound to this request's identity.
        SendSpec resend = spec;
        resend.allowRefresh = false;
        auto* owner = client;
        auto predicate = spec.stillCurrent;
        auto wasAuthenticated = authenticated;
        auto revision = requestRevision;
        auto account = requestAccount;
        resend.stillCurrent = [owner, predicate, wasAuthenticated, revision, account] {
            if (!IsCurrent(predicate)) return false;
            return !wasAuthenticated ||
                   (owner->identityRevision == revision && owner->AccountId() == account);
        };
        delegate = client->StartSend(std::move(resend)).task;
        state = State::Ended;
        ended = true;
    }

    void Outcome() {
        if (ExchangeSucceeded(response)) {
            state = State::Ended;
            ended = true;
            spec.succeeded(response.body);
            return;
        }
        ApiErrorText text = ApiError(response.HasStatus() ? "api.request_failed" : "api.offline");
        try {
            if (response.status == 401 && (spec.path == "/auth/refresh" || !spec.allowRefresh)) {
                text = ApiError("api.session_expired");
                client->ClearSession();
                client->SessionExpired.Raise();
            }
            if (problem) text = FailureForCode(problem->code, text);
            if (response.status == 429) {
                const int wait = problem && problem->retryAfterSeconds > 0
                                     ? problem->retryAfterSeconds
                                     : RetryAfterHeaderSeconds(response);
                text = ApiError("api.too_many_attempts");
                if (spec.rateLimited) spec.rateLimited(problem ? problem->code : WireText{}, wait);
            }
        } catch (const std::exception& error) {
            Log::Warning(std::string("A request's failure handling raised: ") + error.what());
        }
        Fail(std::move(text));
    }

    void EndStale() { Fail(ApiError(SameIdentity() ? "api.auth_flow_cancelled" : "api.auth_flow_changed")); }

    void Fail(ApiErrorText text) {
        state = State::Ended;
        ended = true;
        exchange.reset();
        spec.failed(std::move(text));
    }

    VelmoApiClient* client;
    SendSpec spec;
    State state = State::Start;
    bool authenticated = false;
    std::uint64_t requestRevision = 0;
    std::optional<std::string> requestAccount;
    double startTime = 0;
    std::shared_ptr<platform::HttpExchange> exchange;
    platform::HttpResponse response;
    std::optional<ApiProblem> problem;
    bool renewed = false;
    bool ownsRefresh = false;
    std::uint64_t refreshingRevision = 0;
    std::optional<std::string> refreshingAccount;
    std::shared_ptr<detail::ApiTask> refresh;
};

// ---------------------------------------------------------------------------------------------
// Quiet reads.

class VelmoApiClient::QuietTask final : public detail::ApiTask {
public:
    QuietTask(VelmoApiClient& client, QuietSpec spec) : client(&client), spec(std::move(spec)) {}

protected:
    void Step() override {
        if (!client) return;
        if (!exchange) return Begin();
        const bool complete = exchange->IsDone();
        if (!complete && Holds() && client->Now() < deadline) return;
        if (!complete) {
            exchange.reset();  // aborted: nobody holds it any more
            return Deliver(std::nullopt);
        }
        const auto response = exchange->Response();
        exchange.reset();
        if (!Holds() || !ExchangeSucceeded(response)) return Deliver(std::nullopt);
        Deliver(response.body);
    }

    void OnStop() override { exchange.reset(); }

private:
    bool Holds() const {
        if (!spec.ownerBound) return true;
        return IsCurrent(spec.stillCurrent) && client->identityRevision == revision &&
               client->AccountId() == accountId;
    }

    void Begin() {
        revision = client->identityRevision;
        accountId = client->AccountId();
        if (!client->configured) return Deliver(std::nullopt);
        if (spec.ownerBound && (!Holds() || client->accessToken.empty())) return Deliver(std::nullopt);
        platform::HttpRequest request;
        request.method = "GET";
        request.url = spec.url;
        request.timeoutSeconds = spec.timeoutSeconds;
        if (!client->accessToken.empty())
            request.headers.emplace_back("Authorization", "Bearer " + client->accessToken);
        deadline = client->Now() + spec.abortSeconds;
        exchange = client->http.Start(std::move(request));
    }

    void Deliver(std::optional<std::string> body) {
        ended = true;
        if (spec.deliver) spec.deliver(std::move(body));
    }

    VelmoApiClient* client;
    QuietSpec spec;
    std::shared_ptr<platform::HttpExchange> exchange;
    double deadline = 0;
    std::uint64_t revision = 0;
    std::optional<std::string> accountId;
};

// ---------------------------------------------------------------------------------------------
// Flows: sign-in routines made of requests. The flow starts in its first Step; its current request
// is its delegate, so stopping the flow stops that request.

class VelmoApiClient::FlowTask final : public detail::ApiTask {
public:
    explicit FlowTask(std::function<void(FlowTask&)> start) : start(std::move(start)) {}

    // Follows a request: the flow is done once it has finished and that request too.
    void Follow(const ApiCall& call) { delegate = call.task; }
    void Finish() { ended = true; }
    bool Live() const { return !stopped; }

protected:
    void Step() override {
        if (!start) return;
        auto run = std::move(start);
        start = nullptr;
        run(*this);
    }

private:
    std::function<void(FlowTask&)> start;
};

// ---------------------------------------------------------------------------------------------

std::optional<std::string> VelmoApiClient::LoadAppConfig() {
    return platform::Resources::LoadText("AppConfig");
}

VelmoApiClient::VelmoApiClient(VelmoApiClientSetup setup)
    : clock(setup.clock ? *setup.clock : throw ArgumentNullError("setup.clock")),
      timeouts(setup.timeouts),
      sessionStore(setup.secureStorage ? *setup.secureStorage
                                       : throw ArgumentNullError("setup.secureStorage")) {
    ReadConfiguration(setup.appConfig);
    LoadStoredSession();
}

platform::Routine AwaitCall(ApiCall call) {
    struct StopOnExit {
        ApiCall& call;
        ~StopOnExit() { call.Stop(); }  // a no-op when it ended; stops it when the routine is stopped
    } guard{call};
    while (!call.IsDone()) co_await platform::NextFrame{};
}

VelmoApiClient::~VelmoApiClient() {
    OnDestroy();
}

void VelmoApiClient::OnDestroy() {
    auto running = std::move(tasks);
    tasks.clear();
    for (auto& task : running) {
        task->Stop();
        if (auto* send = dynamic_cast<SendTask*>(task.get())) send->Detach();
    }
}

void VelmoApiClient::ReadConfiguration(const std::optional<std::string>& text) {
    std::optional<ApiConfiguration> config;
    if (!text) {
#ifdef VELMO_DEVELOPMENT_BUILD
        config = ApiConfiguration{.apiBaseUrl = DevelopmentOrigin,
                                  .fairnessPublicKeyPem = "",
                                  .additionalFairnessPublicKeys = std::nullopt};
#else
        Log::Error("The \"AppConfig\" resource is missing.");
#endif
    } else {
        config = ParseRecord<ApiConfiguration>(*text);
        if (!config) Log::Error("The \"AppConfig\" resource does not parse.");
    }
    if (!config) return;

    std::string origin = config->apiBaseUrl.value_or("");
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    const auto uri = ParseApiOrigin(origin);
    const bool https = uri && uri->scheme == "https";
    const bool http = uri && uri->scheme == "http";
    if (!https && !(http && AllowsDevelopmentTransport())) {
        Log::Error("The API origin in \"AppConfig\" is not an allowed https origin.");
        return;
    }
    baseUrl = origin;
    configured = true;
    AddFairnessKey(config->fairnessPublicKeyPem);
    if (config->additionalFairnessPublicKeys)
        for (const auto& pem : *config->additionalFairnessPublicKeys) AddFairnessKey(pem);
}

void VelmoApiClient::AddFairnessKey(const WireText& pem) {
    if (!pem || IsBlank(*pem)) return;
    // Only a real P-256 key counts: text that merely decodes would make the key check pass and
    // every signature check fail later with a less helpful message.
    if (!FairDice::IsP256PublicKey(*pem)) return;
    auto id = FairDice::PublicKeyId(*pem);
    if (!id) return;
    fairnessKeys.insert_or_assign(*id, *pem);
}

std::optional<std::string> VelmoApiClient::FairnessKeyFor(const WireText& matchKeyId) const {
    if (!matchKeyId) return std::nullopt;
    auto it = fairnessKeys.find(*matchKeyId);
    if (it == fairnessKeys.end()) return std::nullopt;
    return it->second;
}

double VelmoApiClient::Now() const {
    return clock.RealtimeSinceStartup();
}

std::optional<std::string> VelmoApiClient::AccountId() const {
    if (!account || !account->id) return std::nullopt;
    return account->id;
}

bool VelmoApiClient::IsCompleteSession(const std::optional<SessionReply>& reply) {
    return reply && reply->account && reply->account->id && !reply->account->id->empty() &&
           reply->accessToken && !reply->accessToken->empty() && reply->refreshToken &&
           !reply->refreshToken->empty();
}

VelmoApiClient::IdentitySnapshot VelmoApiClient::CurrentIdentity() const {
    std::lock_guard guard(identityLock);
    return published;
}

void VelmoApiClient::PublishIdentity() {
    std::lock_guard guard(identityLock);
    published.accountId = AccountId().value_or("");
    published.accessToken = accessToken;
}

std::shared_ptr<detail::ApiTask> VelmoApiClient::Register(std::shared_ptr<detail::ApiTask> task) {
    tasks.push_back(task);
    return task;
}

ApiCall VelmoApiClient::StartSend(SendSpec spec) {
    return ApiCall(Register(std::make_shared<SendTask>(*this, std::move(spec))));
}

ApiCall VelmoApiClient::StartQuiet(QuietSpec spec) {
    return ApiCall(Register(std::make_shared<QuietTask>(*this, std::move(spec))));
}

ApiCall VelmoApiClient::StartFlow(std::function<void(FlowTask&)> start) {
    return ApiCall(Register(std::make_shared<FlowTask>(std::move(start))));
}

void VelmoApiClient::Update() {
    http.Poll();
    // Operations started during this pass (a refresh, a resend, a flow's next request) are appended
    // and take their first step in the same pass.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        auto task = tasks[i];
        if (task->ended || task->stopped) continue;
        try {
            task->Step();
        } catch (const std::exception& error) {
            // A completion callback that raises must not take the other requests down.
            Log::Error(std::string("An API completion callback raised: ") + error.what());
            task->Stop();
        }
    }
    std::erase_if(tasks, [](const auto& task) { return task->ended || task->stopped; });
}

ApiCall VelmoApiClient::TryGetMatchHistory(std::function<void(std::optional<MetaHistoryPage>)> completed,
                                           StillCurrent stillCurrent) {
    QuietSpec spec;
    spec.url = baseUrl + ApiRoot + "/matches/history";
    spec.timeoutSeconds = timeouts.historyTimeoutSeconds;
    spec.abortSeconds = timeouts.historyAbortSeconds;
    spec.ownerBound = true;
    spec.stillCurrent = std::move(stillCurrent);
    spec.deliver = [completed = std::move(completed)](std::optional<std::string> body) {
        if (completed) completed(body ? ParseRecord<MetaHistoryPage>(*body) : std::nullopt);
    };
    return StartQuiet(std::move(spec));
}

ApiCall VelmoApiClient::TryGetPresentationEvents(std::string matchId, std::int64_t afterSequence,
                                                 std::function<void(std::optional<ApiJsonReply>)> completed) {
    QuietSpec spec;
    spec.ownerBound = false;
    spec.timeoutSeconds = timeouts.eventsTimeoutSeconds;
    spec.abortSeconds = timeouts.eventsAbortSeconds;
    spec.deliver = [completed](std::optional<std::string> body) {
        if (!completed) return;
        if (body)
            completed(ApiJsonReply{std::move(*body)});
        else
            completed(std::nullopt);
    };
    const auto segment = IdSegment(matchId);
    if (!segment) {
        // Never put an unchecked id into a path: deliver none without a request.
        return StartFlow([completed](FlowTask& flow) {
            flow.Finish();
            if (completed) completed(std::nullopt);
        });
    }
    spec.url =
        baseUrl + ApiRoot + "/matches/" + *segment + "/events?afterSequence=" + std::to_string(afterSequence);
    return StartQuiet(std::move(spec));
}

ApiCall VelmoApiClient::EnsureFairnessKey(Done completed) {
    return StartFlow([this, completed = std::move(completed)](FlowTask& flow) {
        if (!fairnessKeys.empty()) {
            flow.Finish();
            if (completed) completed(true, {});
            return;
        }
#ifdef VELMO_DEVELOPMENT_BUILD
        auto* self = &flow;
        flow.Follow(Send<ConfigurationReply>(
            "GET", "/configuration", std::nullopt,
            [this, self, completed](std::optional<ConfigurationReply> reply, ApiErrorText error) {
                self->Finish();
                if (reply) {
                    AddFairnessKey(reply->signingPublicKeyPem);
                    if (reply->signingPublicKeys)
                        for (const auto& pem : *reply->signingPublicKeys) AddFairnessKey(pem);
                }
                if (!fairnessKeys.empty()) {
                    if (completed) completed(true, {});
                } else if (completed) {
                    completed(false,
                              HasApiError(error) ? error : ApiError("api.verification_key_unavailable"));
                }
            },
            true));
#else
        flow.Finish();
        if (completed) completed(false, ApiError("api.configuration_invalid"));
#endif
    });
}

// ---------------------------------------------------------------------------------------------
// Sign-in.

void VelmoApiClient::LoadStoredSession() {
    if (!configured) return;
    auto stored = sessionStore.TryRead(SessionStorageScope());
    if (!stored) return;
    auto session = ParseRecord<SessionReply>(*stored);
    if (session && session->account && session->account->id && !session->account->id->empty() &&
        session->refreshToken && !session->refreshToken->empty()) {
        Adopt(*session, false);
        return;
    }
    sessionStore.Delete(SessionStorageScope());
}

void VelmoApiClient::Adopt(const SessionReply& session, bool persist) {
    const auto previous = AccountId();
    account = session.account;
    accessToken = session.accessToken.value_or("");
    refreshToken = session.refreshToken.value_or("");
    const bool changed = AccountId() != previous;
    if (changed) ++identityRevision;
    PublishIdentity();
    if (persist && SecureSessionStore::IsPersistent() && configured) {
        if (!sessionStore.TryWrite(SessionStorageScope(), ToJson(session)))
            Log::Warning("Secure session storage is unavailable. This session remains in memory.");
    }
    if (changed) AccountChanged.Raise();
}

void VelmoApiClient::ClearSession() {
    ++identityRevision;
    if (configured) sessionStore.Delete(SessionStorageScope());
    account.reset();
    refreshToken.clear();
    accessToken.clear();
    PublishIdentity();
    AccountChanged.Raise();
}

ApiCall VelmoApiClient::EnsureGuest(Done completed, StillCurrent stillCurrent) {
    return StartFlow([this, completed = std::move(completed), stillCurrent](FlowTask& flow) {
        auto report = [&flow, completed](bool ok, ApiErrorText error) {
            flow.Finish();
            if (completed) completed(ok, std::move(error));
        };
        if (stillCurrent && !stillCurrent()) return report(false, ApiError("api.auth_flow_cancelled"));
        if (!accessToken.empty()) return report(true, {});
        const auto revision = identityRevision;
        auto test = [this, stillCurrent, revision] {
            return IsCurrent(stillCurrent) && identityRevision == revision;
        };
        auto* self = &flow;
        flow.Follow(Send<SessionReply>(
            "POST", "/auth/guest", std::string("{}"),
            [this, self, completed, test](std::optional<SessionReply> reply, ApiErrorText error) {
                self->Finish();
                if (!completed) {
                    if (test() && IsCompleteSession(reply)) Adopt(*reply, true);
                    return;
                }
                if (!test()) return completed(false, ApiError("api.auth_flow_changed"));
                if (!reply) return completed(false, std::move(error));
                if (!IsCompleteSession(reply)) return completed(false, ApiError("api.invalid_response"));
                Adopt(*reply, true);
                completed(true, {});
            },
            true, test));
    });
}

ApiCall VelmoApiClient::RequestEmail(std::string email, Completed<EmailChallengeReply> completed,
                                     bool linkCurrentAccount, WireText expectedAccountId,
                                     StillCurrent stillCurrent) {
    return StartFlow([this, email = std::move(email), completed = std::move(completed), linkCurrentAccount,
                      expectedAccountId, stillCurrent](FlowTask& flow) {
        auto* self = &flow;
        auto report = [self, completed](std::optional<EmailChallengeReply> reply, ApiErrorText error) {
            self->Finish();
            if (completed) completed(std::move(reply), std::move(error));
        };
        if (stillCurrent && !stillCurrent()) return report(std::nullopt, ApiError("api.auth_flow_cancelled"));
        if (expectedAccountId && *expectedAccountId != AccountId().value_or(""))
            return report(std::nullopt, ApiError("api.auth_flow_changed"));
        flow.Follow(EnsureGuest(
            [this, self, report, email, linkCurrentAccount, expectedAccountId, stillCurrent](
                bool ok, ApiErrorText error) {
                if (!self->Live()) return;
                if (!ok) return report(std::nullopt, std::move(error));
                const auto accountId = AccountId();
                const auto revision = identityRevision;
                if (!accountId || accountId->empty() ||
                    (expectedAccountId && *expectedAccountId != *accountId))
                    return report(std::nullopt, ApiError("api.auth_flow_changed"));
                auto test = [this, stillCurrent, revision, accountId] {
                    return IsCurrent(stillCurrent) && identityRevision == revision &&
                           AccountId() == accountId;
                };
                self->Follow(Send<EmailChallengeReply>(
                    "POST", "/auth/email/request",
                    ToJson(EmailRequest{.email = email, .linkCurrentAccount = linkCurrentAccount}),
                    [report](std::optional<EmailChallengeReply> reply, ApiErrorText requestError) {
                        report(std::move(reply), std::move(requestError));
                    },
                    true, test));
            },
            stillCurrent));
    });
}

ApiCall VelmoApiClient::VerifyEmail(std::string challenge, std::string code, Done completed,
                                    WireText expectedAccountId, bool preserveAccount,
                                    StillCurrent stillCurrent) {
    return StartFlow([this, challenge = std::move(challenge), code = std::move(code),
                      completed = std::move(completed), expectedAccountId, preserveAccount,
                      stillCurrent](FlowTask& flow) {
        auto* self = &flow;
        auto report = [self, completed](bool ok, ApiErrorText error) {
            self->Finish();
            if (completed) completed(ok, std::move(error));
        };
        const auto accountId = AccountId();
        const auto revision = identityRevision;
        if ((expectedAccountId && *expectedAccountId != accountId.value_or("")) ||
            (preserveAccount && !accountId))
            return report(false, ApiError("api.auth_flow_changed"));
        auto test = [this, stillCurrent, revision, accountId] {
            return IsCurrent(stillCurrent) && identityRevision == revision && AccountId() == accountId;
        };
        flow.Follow(Send<SessionReply>(
            "POST", "/auth/email/verify", ToJson(EmailVerify{.challengeId = challenge, .code = code}),
            [this, report, test, preserveAccount, accountId](std::optional<SessionReply> reply,
                                                             ApiErrorText error) {
                if (!test()) return report(false, ApiError("api.auth_flow_changed"));
                if (!reply) return report(false, std::move(error));
                if (!IsCompleteSession(reply) || !reply->account->linked)
                    return report(false, ApiError("api.invalid_response"));
                if (preserveAccount && reply->account->id != accountId)
                    return report(false, ApiError("api.auth_flow_changed"));
                Adopt(*reply, true);
                report(true, {});
            },
            true, test));
    });
}

}  // namespace velmo
