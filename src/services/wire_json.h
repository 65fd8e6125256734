#pragma once
// Reading and writing the backend's JSON records (declared with services/wire_fields.h).
//
// A record is a plain struct whose fields are listed once with VELMO_WIRE_FIELDS; the JSON key of
// each field is its name. Field kinds: `WireText` (a string or null), bool, std::int32_t,
// std::int64_t, nested records, and `std::optional<std::vector<...>>` of those.
//
// Reading fills the keys it finds, ignores unknown keys, treats null as absent and leaves missing
// fields at their defaults. A value of the wrong kind, an integer outside the field's range, a
// fraction where an integer belongs or text that is not JSON makes the whole read fail: the readers
// answer an empty optional and never throw. Writing writes every field in declaration order, null
// for absent texts, arrays and records.

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "services/wire_fields.h"

namespace velmo {

namespace wire {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// Reads one JSON value (never null here) into a field; false when it does not fit.
template <typename T>
bool ReadValue(const nlohmann::json& value, T& out);

template <typename T>
bool ReadInteger(const nlohmann::json& value, T& out) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(v);
        return true;
    }
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    }
    return false;  // fractions, exponents beyond 64 bits (parsed as floating point), other kinds
}

struct FieldReader {
    const nlohmann::json& object;
    bool ok = true;
    template <typename F>
    void operator()(const char* key, F& field) {
        if (!ok) return;
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return;
        ok = ReadValue(*it, field);
    }
};

template <typename T>
bool ReadValue(const nlohmann::json& value, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        out = value.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
        return ReadInteger(value, out);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) return false;
        out = value.get_ref<const std::string&>();
        return true;
    } else if constexpr (IsOptional<T>::value) {
        typename T::value_type inner{};
        if (!ReadValue(value, inner)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) return false;
        T items;
        items.reserve(value.size());
        for (const auto& element : value) {
            // A null element has no meaning in any list of the API: the list is malformed.
            if (element.is_null()) return false;
            typename T::value_type item{};
            if (!ReadValue(element, item)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else {
        static_assert(Record<T>, "unsupported wire field type");
        if (!value.is_object()) return false;
        T record{};
        FieldReader reader{value};
        T::VisitFields(record, reader);
        if (!reader.ok) return false;
        out = std::move(record);
        return true;
    }
}

template <typename T>
nlohmann::ordered_json WriteValue(const T& value);

struct FieldWriter {
    nlohmann::ordered_json& object;
    template <typename F>
    void operator()(const char* key, const F& field) {
        object[key] = WriteValue(field);
    }
};

template <typename T>
nlohmann::ordered_json WriteValue(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                  std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>) {
        return nlohmann::ordered_json(value);
    } else if constexpr (IsOptional<T>::value) {
        if (!value) return nullptr;
        return WriteValue(*value);
    } else if constexpr (IsVector<T>::value) {
        auto array = nlohmann::ordered_json::array();
        for (const auto& item : value) array.push_back(WriteValue(item));
        return array;
    } else {
        static_assert(Record<T>, "unsupported wire field type");
        auto object = nlohmann::ordered_json::object();
        FieldWriter writer{object};
        T::VisitFields(value, writer);
        return object;
    }
}

// Parses text as JSON without throwing; an empty or all-white-space text yields `emptyValue`.
std::optional<nlohmann::json> ParseDocument(std::string_view text, const nlohmann::json& emptyValue);

// Writes JSON as compact text; strings that are not valid UTF-8 are written with replacement
// characters rather than failing.
std::string Dump(const nlohmann::ordered_json& value);

}  // namespace wire

// Reads a record from a reply body. An empty or all-white-space body reads as "{}".
template <wire::Record T>
std::optional<T> ParseRecord(std::string_view text) {
    try {
        auto document = wire::ParseDocument(text, nlohmann::json::object());
        if (!document || !document->is_object()) return std::nullopt;
        T record{};
        if (!wire::ReadValue(*document, record)) return std::nullopt;
        return record;
    } catch (...) {
        return std::nullopt;  // allocation failure on a hostile body; never across the boundary
    }
}

// Reads a record from a reply that the backend sends as a bare JSON array, as if the array were the
// value of `key` in an object. An empty or all-white-space body reads as an empty array; anything
// but an array fails.
template <wire::Record T>
std::optional<T> ParseWrappedArray(std::string_view key, std::string_view text) {
    try {
        auto document = wire::ParseDocument(text, nlohmann::json::array());
        if (!document || !document->is_array()) return std::nullopt;
        nlohmann::json wrapped = nlohmann::json::object();
        wrapped[std::string(key)] = std::move(*document);
        T record{};
        if (!wire::ReadValue(wrapped, record)) return std::nullopt;
        return record;
    } catch (...) {
        return std::nullopt;
    }
}

// The record as a JSON object, every field in declaration order.
template <wire::Record T>
nlohmann::ordered_json ToJsonValue(const T& record) {
    return wire::WriteValue(record);
}

// The record as compact JSON text, every field in declaration order.
template <wire::Record T>
std::string ToJson(const T& record) {
    return wire::Dump(wire::WriteValue(record));
}

}  // namespace velmo
