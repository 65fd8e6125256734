#pragma once
// Inside the service client (not for its users): the flow task that the sign-in flows, the
// signing-key fetch and the presentation-event read are made of, and the few helpers that the
// client's files share.

#include <functional>
#include <utility>

#include "platform/net/http_client.h"
#include "services/api_call.h"
#include "services/velmo_api_client.h"

namespace velmo {

namespace api_detail {

inline constexpr const char* ApiRoot = "/api/v1";

inline bool ExchangeSucceeded(const platform::HttpResponse& response) {
    return response.HasStatus() && response.status < 400;
}

}  // namespace api_detail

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

}  // namespace velmo
