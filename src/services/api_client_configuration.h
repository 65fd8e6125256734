#pragma once
// The client's configuration job: the "AppConfig" text read and checked once, into the API origin
// the client may talk to and the dice-signing keys the configuration pins.

#include <optional>
#include <string>
#include <vector>

#include "services/wire_fields.h"

namespace velmo {

struct ApiClientConfiguration {
    // False when the text is missing (release builds), does not parse or names no allowed origin;
    // the client then refuses every request.
    bool Configured = false;
    // The API origin without trailing "/".
    std::string BaseUrl;
    // The pinned keys' PEM texts as written; the signing-key registry checks each.
    std::vector<WireText> FairnessKeys;

    // Reads the text of the "AppConfig" resource (none when the resource is missing) and logs why
    // it is refused.
    static ApiClientConfiguration Read(const std::optional<std::string>& text);
};

}  // namespace velmo
