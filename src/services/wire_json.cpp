#include "services/wire_json.h"

#include "platform/core/bounded_json.h"

namespace velmo::wire {

std::optional<nlohmann::json> ParseDocument(std::string_view text, const nlohmann::json& emptyValue) {
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) return emptyValue;
    // Nesting deeper than any record is refused while parsing, so nothing that copies or reads
    // the value recurses deeply; invalid UTF-8 inside strings is a parse error.
    auto document = platform::ParseBoundedJson(text);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

std::string Dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace velmo::wire
