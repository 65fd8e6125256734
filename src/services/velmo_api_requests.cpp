// The service client's request pipeline: Send with its shared token refresh and resend, the quiet
// reads, and the tasks that carry them frame by frame.
#include <charconv>

#include "common/errors.h"
#include "common/log.h"
#include "platform/core/clock.h"
#include "platform/core/resources.h"
#include "platform/secure_storage/secure_string_storage.h"
#include "rules/fair_dice.h"
#include "services/api_uri.h"
#include "services/velmo_api_client.h"
#include "services/velmo_api_flow.h"

namespace velmo {

using api_detail::ApiRoot;
using api_detail::ExchangeSucceeded;

namespace {

// "Retry-After" as a whole number of seconds; 0 when absent or not a number (an HTTP date).
int RetryAfterHeaderSeconds(const platform::HttpResponse& response) {
    auto header = response.Header("Retry-After");
    if (!header) return 0;
    // Spaces are trimmed by hand because std::from_chars skips none.
    std::string_view text = *header;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The number must fill the whole text: "120" gives 120, while "12s", "-5", an empty text and a
    // value too large for int all give 0.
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

    // Called after Stop, whose clean-up still needs the client. An ApiCall may hold this task
    // longer than the client lives, and Step does nothing once the pointer is null.
    void Detach() { client = nullptr; }

protected:
    // The request is built in the first Step, not in Send, so even an immediate failure such as a
    // missing configuration is reported from Update and never from inside the call to Send.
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
                // While another task refreshes, the wait ends early if the caller's test or the
                // identity no longer holds. Once the flag drops, the owner's result decides
                // between a resend and reporting this request's own refused answer.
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

    // Ends the task without a report. The shared refresh flag must be given back here: if it
    // stayed set, every request refused later would wait for a refresh that nobody is running.
    void OnStop() override {
        exchange.reset();  // the HTTP client aborts an exchange nobody holds
        if (refresh) refresh->Stop();
        ReleaseRefresh();
        state = State::Ended;
    }

private:
    enum class State { Start, Awaiting, OwningRefresh, WaitingForRefresh, Ended };

    // A request sent without a bearer is bound to no identity. For the others the revision is
    // compared as well as the id, so signing out and back in to the same account still makes an
    // old reply stale.
    bool SameIdentity() const {
        if (!authenticated) return true;
        return client->identityRevision == requestRevision && client->AccountId() == requestAccount;
    }
    bool Current() const { return IsCurrent(spec.stillCurrent) && SameIdentity(); }

    void Begin() {
        // Only the caller's test can be asked here, since the identity to compare with is recorded
        // just below.
        if (!IsCurrent(spec.stillCurrent)) return Fail(ApiError("api.auth_flow_cancelled"));
        if (!client->configured) return Fail(ApiError("api.configuration_invalid"));
        // The request is bound to whoever is signed in at this first Step, which may be later than
        // the call to Send.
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
        sentToken = authenticated ? client->accessToken : std::string();
        if (authenticated) request.headers.emplace_back("Authorization", "Bearer " + client->accessToken);
        startTime = client->Now();
        exchange = client->http.Start(std::move(request));
        state = State::Awaiting;
    }

    void Received() {
        // The answer is copied out before the exchange is let go, because it may be needed much
        // later: if a refresh fails, Outcome reports this first answer.
        response = exchange->Response();
        exchange.reset();
        // Measured even when the reply turns out stale, and for refreshes and resends too, as they
        // are SendTasks. 0.0121 s gives 13 ms.
        client->lastRoundTripMs = static_cast<int>(std::ceil((client->Now() - startTime) * 1000.0));
        if (!Current()) return EndStale();

        if (!ExchangeSucceeded(response)) problem = ParseRecord<ApiProblem>(response.body);
        // A 403 with this code on the e-mail verification is handled like a 401: a refresh and one
        // resend are tried before it is reported.
        const bool linkCase = authenticated && spec.method == "POST" && spec.path == "/auth/email/verify" &&
                              response.status == 403 && problem && problem->code == "link_session_required";
        // Refresh requests and resends carry allowRefresh = false, so a second 401 goes straight
        // to Outcome and the chain cannot loop.
        if ((response.status == 401 || linkCase) && spec.allowRefresh && !client->refreshToken.empty())
            return Refresh();
        Outcome();
    }

    void Refresh() {
        if (client->refreshing) {
            state = State::WaitingForRefresh;  // another request owns the refresh
            return;
        }
        // Refused for a bearer another request's refresh has renewed since this one was sent (its
        // answer came after that refresh ended): the renewed session is already held, so it is sent
        // again with it instead of refreshing a second time.
        if (authenticated && client->accessToken != sentToken && !client->accessToken.empty()) {
            renewed = true;
            return AfterRefresh();
        }
        state = State::OwningRefresh;
        ownsRefresh = true;
        client->refreshing = true;
        // Cleared at the start so that an owner stopped midway leaves "failed" behind. Waiting
        // requests then report their own first answer instead of resending on the strength of an
        // earlier success.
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
        // Both callbacks use this task, so the refresh must not report after the task is gone;
        // OnStop stops it for that reason.
        refreshSpec.succeeded = [this, identityHolds, account](const std::string& body) {
            auto reply = ParseRecord<SessionReply>(body);
            // The new session is adopted only if the identity has not changed since the refresh
            // began, the reply has an account id and both tokens, and it names the same account.
            // Otherwise the refresh counts as failed, though the HTTP exchange succeeded.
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
        // This runs inside the refresh task's own completion. Dropping the handle here does not
        // destroy that task, because Update holds it until its Step returns.
        refresh.reset();
        // The flag is released and the result stored before AfterRefresh, which may run the
        // caller's callback; waiting requests read both in a later Step.
        ReleaseRefresh();
        client->lastRefreshSucceeded = renewed;
        AfterRefresh();
    }

    void ReleaseRefresh() {
        // Only the owner may clear the flag. A waiting request that is stopped passes here too and
        // must leave another task's refresh alone.
        if (!ownsRefresh) return;
        ownsRefresh = false;
        if (client) client->refreshing = false;
    }

    void AfterRefresh() {
        // When the refresh itself got a 401, its Outcome has already cleared the session. The
        // revision has then grown, and a request that carried a bearer ends here with
        // "api.auth_flow_changed".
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
        // The resend records the identity anew when it begins, so this test carries the first
        // request's revision and account along. Without it, a change of account between the two
        // would go unnoticed.
        resend.stillCurrent = [owner, predicate, wasAuthenticated, revision, account] {
            if (!IsCurrent(predicate)) return false;
            return !wasAuthenticated ||
                   (owner->identityRevision == revision && owner->AccountId() == account);
        };
        // The resend becomes the delegate, so the caller's handle follows it. It holds copies of
        // the same callbacks, and this task ends without calling them, so the caller gets one
        // report.
        delegate = client->StartSend(std::move(resend)).task;
        state = State::Ended;
        ended = true;
    }

    void Outcome() {
        if (ExchangeSucceeded(response)) {
            state = State::Ended;
            // Marked as ended before the callback runs, so the caller already sees a finished
            // request from inside it.
            ended = true;
            spec.succeeded(response.body);
            return;
        }
        // Without a status the server was out of reach, unless it had begun a reply that could not
        // be read whole (too large, cut short, too slow to finish in time).
        ApiErrorText text = ApiError(response.HasStatus()    ? "api.request_failed"
                                     : response.replyStarted ? "api.invalid_response"
                                                             : "api.offline");
        try {
            // A 401 ends the sign-in only when no refresh may follow: on the refresh itself, on a
            // resend, or when the caller forbade refreshing. If a refresh failed because the
            // server was out of reach, the first request's 401 is reported and the session stays.
            if (response.status == 401 && (spec.path == "/auth/refresh" || !spec.allowRefresh)) {
                text = ApiError("api.session_expired");
                // Cleared before the event, so its handlers already find the client signed out.
                client->ClearSession();
                client->SessionExpired.Raise();
            }
            if (problem) text = FailureForCode(problem->code, text);
            if (response.status == 429) {
                // A positive wait in the body wins over the header: body 30 and header 60 give 30,
                // body 0 and header 60 give 60, neither gives 0.
                const int wait = problem && problem->retryAfterSeconds > 0
                                     ? problem->retryAfterSeconds
                                     : RetryAfterHeaderSeconds(response);
                // Replaces any text chosen from the problem code above.
                text = ApiError("api.too_many_attempts");
                if (spec.rateLimited) spec.rateLimited(problem ? problem->code : WireText{}, wait);
            }
        } catch (const std::exception& error) {
            Log::Warning(std::string("A request's failure handling raised: ") + error.what());
        }
        // Outside the try block, so a SessionExpired or rate-limit handler that raises cannot keep
        // the caller from getting its failure.
        Fail(std::move(text));
    }

    // If the identity still matches, it was the caller's own test that failed.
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
    std::string sentToken;  // the bearer the request carried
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
        // Completion is looked at first, so a reply that is ready is used even in a frame that
        // comes after the deadline. With the default social limits an unfinished read is dropped
        // at 1.5 s, ahead of the 2 s HTTP timeout.
        if (!complete && Holds() && client->Now() < deadline) return;
        if (!complete) {
            exchange.reset();  // aborted: nobody holds it any more
            return Deliver(std::nullopt);
        }
        const auto response = exchange->Response();
        exchange.reset();
        // Checked again because the identity may have changed in the frame in which the reply
        // arrived.
        if (!Holds() || !ExchangeSucceeded(response)) return Deliver(std::nullopt);
        Deliver(response.body);
    }

    void OnStop() override { exchange.reset(); }

private:
    bool Holds() const {
        // A read that is not owner-bound skips the caller's test as well as the identity.
        if (!spec.ownerBound) return true;
        return IsCurrent(spec.stillCurrent) && client->identityRevision == revision &&
               client->AccountId() == accountId;
    }

    void Begin() {
        // Recorded before the first Holds, which compares against these values.
        revision = client->identityRevision;
        accountId = client->AccountId();
        if (!client->configured) return Deliver(std::nullopt);
        if (spec.ownerBound && (!Holds() || client->accessToken.empty())) return Deliver(std::nullopt);
        platform::HttpRequest request;
        request.method = "GET";
        request.url = spec.url;
        request.timeoutSeconds = spec.timeoutSeconds;
        // Only a read that is not owner-bound can get here without a token; it is then sent
        // without the header.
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

void VelmoApiClient::OnDestroy() {
    // The list is emptied first, so the second call, from the destructor, finds nothing left to
    // stop.
    auto running = std::move(tasks);
    tasks.clear();
    for (auto& task : running) {
        // Stop comes before Detach because releasing an owned refresh still writes to the client.
        task->Stop();
        if (auto* send = dynamic_cast<SendTask*>(task.get())) send->Detach();
    }
}

ApiCall VelmoApiClient::StartSend(SendSpec spec) {
    return ApiCall(Register(std::make_shared<SendTask>(*this, std::move(spec))));
}

ApiCall VelmoApiClient::StartQuiet(QuietSpec spec) {
    return ApiCall(Register(std::make_shared<QuietTask>(*this, std::move(spec))));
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
    // The events can be read while signed out, and a change of account does not discard them.
    spec.ownerBound = false;
    spec.timeoutSeconds = timeouts.eventsTimeoutSeconds;
    spec.abortSeconds = timeouts.eventsAbortSeconds;
    // Copied, not moved, because the flow for a refused id below needs the callback too.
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

}  // namespace velmo
