#include "services/wire_json.h"

namespace velmo::wire {

std::optional<nlohmann::json> ParseDocument(std::string_view text, const nlohmann::json& emptyValue) {
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) return emptyValue;
    // The parser works with an explicit stack rather than recursion, so deep nesting cannot
    // exhaust the call stack; invalid UTF-8 inside strings is a parse error.
    auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

std::string Dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace velmo::wire
