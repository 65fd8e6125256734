#include "platform/core/bounded_json.h"

namespace velmo::platform {

nlohmann::json ParseBoundedJson(std::string_view text, std::size_t maxDepth) {
    using Event = nlohmann::json::parse_event_t;
    bool tooDeep = false;
    // The callback sees each container as it opens, with the count of those around it. Once one is
    // too deep, everything after it is dropped unbuilt and the whole text counts as refused.
    const auto limit = [&](int depth, Event event, nlohmann::json&) {
        if ((event == Event::object_start || event == Event::array_start) &&
            static_cast<std::size_t>(depth) >= maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    auto document = nlohmann::json::parse(text, limit, /*allow_exceptions=*/false);
    if (tooDeep) return nlohmann::json(nlohmann::json::value_t::discarded);
    return document;
}

}  // namespace velmo::platform
