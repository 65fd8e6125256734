/*
 * Turns the configuration text into a checked origin and a list of keys. The text is parsed, its
 * origin is trimmed and tested, and only an accepted origin sets Configured and lets the keys in.
 * Each refusal returns the untouched default, so callers need to test one flag.
 */
#include "services/api_client_configuration.h"

#include "common/log.h"
#include "services/api_records.h"
#include "services/api_uri.h"
#include "services/velmo_api_client.h"

namespace velmo {

namespace {
#ifdef VELMO_DEVELOPMENT_BUILD
constexpr const char* DevelopmentOrigin = "http://127.0.0.1:5188";
#endif
}  // namespace

ApiClientConfiguration ApiClientConfiguration::Read(const std::optional<std::string>& text) {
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
    ApiClientConfiguration read;
    if (!config) return read;

    // Trailing slashes go first, so a path that starts with "/" can be appended without doubling
    // it.
    std::string origin = config->apiBaseUrl.value_or("");
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    const auto uri = ParseApiOrigin(origin);
    const bool https = uri && uri->scheme == "https";
    const bool http = uri && uri->scheme == "http";
    // Plain http passes only where the client allows development transport; other schemes are
    // refused.
    if (!https && !(http && VelmoApiClient::AllowsDevelopmentTransport())) {
        Log::Error("The API origin in \"AppConfig\" is not an allowed https origin.");
        return read;
    }
    read.BaseUrl = origin;
    read.Configured = true;
    // The main key is pushed even when absent, so it holds index 0 and the additional keys follow
    // in order.
    read.FairnessKeys.push_back(config->fairnessPublicKeyPem);
    if (config->additionalFairnessPublicKeys)
        for (const auto& pem : *config->additionalFairnessPublicKeys) read.FairnessKeys.push_back(pem);
    return read;
}

}  // namespace velmo
