// Dates and addresses from the backend and the configuration: ISO 8601 times, GUIDs, absolute URIs,
// API origins, event-stream endpoints and the secure-store scopes made from them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "fuzz_check.h"
#include "platform/core/guid.h"
#include "platform/core/iso8601.h"
#include "services/api_uri.h"
#include "services/match_event_stream.h"
#include "services/secure_session_store.h"
#include "services/support_draft_store.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto ms = platform::Iso8601::TryParseUnixMs(text)) {
        // Whatever reads as a time formats and reads back as the same time.
        const auto again = platform::Iso8601::TryParseUnixMs(platform::Iso8601::FormatRoundTrip(*ms));
        FUZZ_CHECK(again && *again == *ms);
    }

    if (const auto guid = platform::Guid::TryParse(text)) {
        const auto canonical = guid->ToString();
        FUZZ_CHECK(platform::Guid::TryParse(canonical) == guid);
        FUZZ_CHECK(platform::Guid::IsCanonicalNonZero(canonical) == !guid->IsZero());
    }
    if (const auto segment = IdSegment(text)) FUZZ_CHECK(*segment == text);

    const auto escaped = EscapeDataString(text);
    FUZZ_CHECK(
        escaped.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%") ==
        std::string::npos);

    const auto uri = ParseAbsoluteUri(text);
    if (uri) FUZZ_CHECK(IsWellFormedHost(uri->host) && uri->port >= -1 && uri->port <= 65535);
    if (const auto origin = ParseApiOrigin(text)) {
        FUZZ_CHECK(uri.has_value());
        FUZZ_CHECK(origin->authority.find('@') == std::string::npos && origin->port != 0);
    }
    (void)SecureSessionStore::Scope(text);
    (void)SupportDraftStore::Scope(text, text);
    for (bool plain : {false, true}) {
        try {
            const auto endpoint =
                MatchEventStream::EventsEndpoint(text, "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d", plain);
            // An endpoint is itself an absolute URI with a well-formed host.
            FUZZ_CHECK(ParseAbsoluteUri(endpoint).has_value());
        } catch (const InvalidOperationError&) {
        }
    }
    return 0;
}
