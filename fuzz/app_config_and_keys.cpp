// The packaged "AppConfig" and the fairness keys in it: the client either refuses the configuration
// or holds an https (or, in development builds, loopback-capable http) origin without credentials,
// query or fragment, and only P-256 keys filed under their own ids.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log.h"
#include "fuzz_check.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "rules/fair_dice.h"
#include "services/api_uri.h"
#include "services/velmo_api_client.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The input as a key on its own.
    const auto id = FairDice::PublicKeyId(text);
    if (FairDice::IsP256PublicKey(text)) FUZZ_CHECK(id && id->size() == 16);

    // The input as the whole configuration.
    platform::FakeClock clock{0.1};
    platform::MemorySecureStorage storage;
    VelmoApiClient client(VelmoApiClientSetup{.appConfig = text, .clock = &clock, .secureStorage = &storage});
    if (!client.IsConfigured()) return 0;
    const auto origin = ParseApiOrigin(client.BaseUrl());
    FUZZ_CHECK(origin && (origin->scheme == "https" || origin->scheme == "http"));
    FUZZ_CHECK(!client.BaseUrl().ends_with("/"));
    const auto config = ParseRecord<ApiConfiguration>(text);
    FUZZ_CHECK(config.has_value());
    if (config->fairnessPublicKeyPem) {
        const auto& pem = *config->fairnessPublicKeyPem;
        if (FairDice::IsP256PublicKey(pem)) {
            const auto held = client.FairnessKeyFor(FairDice::PublicKeyId(pem));
            FUZZ_CHECK(held && FairDice::PublicKeyId(*held) == FairDice::PublicKeyId(pem));
        }
    }
    return 0;
}
