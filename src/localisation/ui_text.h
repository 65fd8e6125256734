#pragma once
// UiText: the one carrier of user-visible text. A value holds one of three forms and is turned into a
// string only when it is shown, in the language current at that moment:
//   - keyed: a catalogue key with composite-format arguments (made by L::T);
//   - raw: a text shown exactly as passed, never parsed as markup or a format (made by L::Raw);
//   - formatted: a function of the display culture, for dates (made by L::Date).
// Values are immutable and cheap to copy (they share one read-only body). A default-constructed
// UiText is "none": it resolves to the empty string.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "localisation/ui_language.h"

namespace velmo {

class UiCulture;
class UiTextArgument;

class UiText {
public:
    UiText() = default;

    // A raw-form text.
    static UiText Raw(std::string_view value);

    bool IsNone() const noexcept { return body == nullptr; }
    explicit operator bool() const noexcept { return body != nullptr; }
    bool IsKeyed() const noexcept;
    bool IsRaw() const noexcept;
    bool IsFormatted() const noexcept;

    // The catalogue key of a keyed text; empty for the other forms and for none.
    std::string_view Key() const noexcept;
    // The arguments of a keyed text (a private copy of what the caller passed).
    std::span<const UiTextArgument> Arguments() const noexcept;

    // The text in the current language.
    std::string Resolve() const;
    // The text in the given language, whatever the current one is.
    std::string Resolve(UiLanguage language) const;
    std::string ToString() const { return Resolve(); }
    // Where a plain string is expected: none gives the empty string.
    operator std::string() const { return Resolve(); }

private:
    friend class L;
    struct Body;
    using Formatter = std::function<std::string(const UiCulture&)>;

    static UiText Keyed(std::string key, std::vector<UiTextArgument> arguments);
    static UiText Formatted(Formatter formatter);

    explicit UiText(std::shared_ptr<const Body> body) : body(std::move(body)) {}
    std::shared_ptr<const Body> body;
};

// One argument of a keyed text: an integer, a floating-point number, a string or another UiText
// (resolved in the same language as the text that holds it).
class UiTextArgument {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, std::string, UiText>;

    template <typename T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>) UiTextArgument(T value)
        : value(static_cast<std::int64_t>(value)) {}
    template <typename T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>) UiTextArgument(T value)
        : value(static_cast<std::uint64_t>(value)) {}
    UiTextArgument(double value) : value(value) {}
    UiTextArgument(float value) : value(static_cast<double>(value)) {}
    UiTextArgument(const char* value) : value(std::string(value ? value : "")) {}
    UiTextArgument(std::string_view value) : value(std::string(value)) {}
    UiTextArgument(std::string value) : value(std::move(value)) {}
    UiTextArgument(UiText value) : value(std::move(value)) {}

    const Value& Get() const noexcept { return value; }

private:
    Value value;
};

}  // namespace velmo
