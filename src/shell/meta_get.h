#pragma once
// SectionPage::MetaGet and its reader: a section screen's GET, its body read as one record. A bare JSON
// array is placed in a document as the field "items", never pasted into text; anything but an array
// where one is expected is unreadable data.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "localisation/l.h"
#include "services/api_call.h"
#include "services/api_records.h"
#include "services/velmo_api_client.h"
#include "services/wire_json.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"

namespace velmo {

template <typename T>
std::pair<std::optional<T>, UiText> SectionPage::ReadMetaReply(const std::string& body, bool array) {
    try {
        // An empty body for a bare-array reply reads as an empty array.
        auto document = wire::ParseDocument(body, array ? nlohmann::json::array() : nlohmann::json());
        if (!document) return {std::nullopt, L::T("meta.invalid_data")};
        if (document->is_null()) return {std::nullopt, L::T("meta.empty_response")};
        nlohmann::json value;
        if (array) {
            if (!document->is_array()) return {std::nullopt, L::T("meta.invalid_data")};
            value = nlohmann::json::object();
            value["items"] = std::move(*document);
        } else {
            if (!document->is_object()) return {std::nullopt, L::T("meta.invalid_data")};
            value = std::move(*document);
        }
        T record{};
        if (!wire::ReadValue(value, record)) return {std::nullopt, L::T("meta.invalid_data")};
        return {std::move(record), UiText()};
    } catch (...) {
        return {std::nullopt, L::T("meta.invalid_data")};
    }
}

template <typename T>
platform::Routine SectionPage::MetaGet(std::string path,
                                       std::function<void(std::optional<T>, UiText)> completed, bool array) {
    VelmoApiClient* client = services.Api().Get();
    if (!client) {
        if (completed) completed(std::nullopt, L::T("api.offline"));
        co_return;
    }
    auto call = client->Send<ApiJsonReply>(
        "GET", std::move(path), std::nullopt,
        [completed, array](std::optional<ApiJsonReply> reply, ApiErrorText error) {
            if (!completed) return;
            if (!reply || error) {
                completed(std::nullopt, error ? error : L::T("api.request_failed"));
                return;
            }
            auto [value, failure] = ReadMetaReply<T>(reply->json, array);
            completed(std::move(value), std::move(failure));
        },
        true);
    co_await AwaitCall(std::move(call));
}

}  // namespace velmo
