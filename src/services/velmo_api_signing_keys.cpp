// The service client's signing-key registry: look-ups, and making sure a key is there.
#include "services/velmo_api_client.h"
#include "services/velmo_api_flow.h"

namespace velmo {

// Answers fairness key look-ups from the fairnessKeys registry and, in development builds, fills
// an empty registry from the service's configuration.
std::optional<std::string> VelmoApiClient::FairnessKeyFor(const WireText& matchKeyId) const {
    return fairnessKeys.For(matchKeyId);
}

ApiCall VelmoApiClient::EnsureFairnessKey(Done completed) {
    return StartFlow([this, completed = std::move(completed)](FlowTask& flow) {
        // Any key at all is enough here; the flow does not ask for a particular id.
        if (!fairnessKeys.Empty()) {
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
                    fairnessKeys.Add(reply->signingPublicKeyPem);
                    if (reply->signingPublicKeys)
                        for (const auto& pem : *reply->signingPublicKeys) fairnessKeys.Add(pem);
                }
                // Success depends on the registry, not on the reply: a reply that adds no key
                // still fails, and a failed request succeeds if keys arrived meanwhile.
                if (!fairnessKeys.Empty()) {
                    if (completed) completed(true, {});
                } else if (completed) {
                    completed(false,
                              HasApiError(error) ? error : ApiError("api.verification_key_unavailable"));
                }
            },
            true));
#else
        // Outside development builds no request is made, so an empty registry fails the call at
        // once.
        flow.Finish();
        if (completed) completed(false, ApiError("api.configuration_invalid"));
#endif
    });
}

}  // namespace velmo
