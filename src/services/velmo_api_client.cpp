// The service client as a component: set-up from its configuration, identity, and the frame's pass
// over the running operations. The request pipeline, the sign-in flows and the signing keys have
// files of their own (velmo_api_requests.cpp, velmo_api_sign_in.cpp, velmo_api_signing_keys.cpp).
#include "services/velmo_api_client.h"

#include "common/errors.h"
#include "common/log.h"
#include "platform/core/clock.h"
#include "platform/core/resources.h"
#include "platform/secure_storage/secure_string_storage.h"
#include "services/api_client_configuration.h"
#include "services/velmo_api_flow.h"

namespace velmo {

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

void VelmoApiClient::ReadConfiguration(const std::optional<std::string>& text) {
    const ApiClientConfiguration config = ApiClientConfiguration::Read(text);
    if (!config.Configured) return;
    baseUrl = config.BaseUrl;
    configured = true;
    for (const auto& pem : config.FairnessKeys) fairnessKeys.Add(pem);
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

}  // namespace velmo
