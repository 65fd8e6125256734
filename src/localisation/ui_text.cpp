/*
 * Turns a text value into a string for one language. The factories fill one shared body, and
 * Resolve branches on its form: raw text comes back as stored, a formatter is called with the
 * culture, and a keyed text has its arguments converted, its format fetched from the catalogue and
 * the two combined. Nested texts take the same path recursively.
 */
#include "localisation/ui_text.h"

#include "localisation/composite_format.h"
#include "localisation/game_locale.h"
#include "localisation/ui_catalog.h"
#include "localisation/ui_culture.h"
#include "localisation/ui_format_error.h"

namespace velmo {

// The form decides which members are read; those of the other forms stay empty. Once wrapped in a
// UiText the body is const, so copies can share it.
struct UiText::Body {
    enum class Form { Keyed, Raw, Formatted } form;
    std::string key;  // keyed form
    std::vector<UiTextArgument> arguments;
    std::string raw;  // raw form
    Formatter formatter;
};

UiText UiText::Raw(std::string_view value) {
    auto body = std::make_shared<Body>();
    body->form = Body::Form::Raw;
    body->raw = std::string(value);
    return UiText(std::move(body));
}

UiText UiText::Keyed(std::string key, std::vector<UiTextArgument> arguments) {
    auto body = std::make_shared<Body>();
    body->form = Body::Form::Keyed;
    body->key = std::move(key);
    body->arguments = std::move(arguments);
    return UiText(std::move(body));
}

UiText UiText::Formatted(Formatter formatter) {
    auto body = std::make_shared<Body>();
    body->form = Body::Form::Formatted;
    body->formatter = std::move(formatter);
    return UiText(std::move(body));
}

bool UiText::IsKeyed() const noexcept {
    return body && body->form == Body::Form::Keyed;
}
bool UiText::IsRaw() const noexcept {
    return body && body->form == Body::Form::Raw;
}
bool UiText::IsFormatted() const noexcept {
    return body && body->form == Body::Form::Formatted;
}

std::string_view UiText::Key() const noexcept {
    return IsKeyed() ? std::string_view(body->key) : std::string_view();
}

// The span, like the view from Key, points into the shared body and is valid only while some copy
// of this text keeps that body alive.
std::span<const UiTextArgument> UiText::Arguments() const noexcept {
    if (!IsKeyed()) return {};
    return body->arguments;
}

std::string UiText::Resolve() const {
    return Resolve(GameLocale::Language());
}

std::string UiText::Resolve(UiLanguage language) const {
    if (!body) return {};
    const auto& culture = UiCulture::For(language);
    switch (body->form) {
        case Body::Form::Formatted:
            // Calling an empty std::function would throw, so a missing formatter gives the empty
            // string.
            return body->formatter ? body->formatter(culture) : std::string();
        case Body::Form::Raw:
            return body->raw;
        case Body::Form::Keyed:
            break;
    }

    std::vector<FormatArgument> arguments;
    arguments.reserve(body->arguments.size());
    for (const auto& argument : body->arguments) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // The language parameter is passed down, not the current language, so a nested
                // text matches the one that holds it.
                if constexpr (std::is_same_v<T, UiText>) {
                    arguments.emplace_back(value.Resolve(language));
                } else {
                    arguments.emplace_back(value);
                }
            },
            argument.Get());
    }

    // A missing key is handled by the catalogue itself: strict checks raise, otherwise it reports
    // the key and hands back the unavailable text, which has no placeholders.
    const auto& format = UiCatalog::Get(body->key, language);
    // Only the formatting is guarded: a strict missing-key error, here or from a nested text,
    // passes to the caller.
    try {
        return CompositeFormat::Format(format, arguments, culture);
    } catch (const UiFormatError&) {
        if (GameLocale::StrictCatalogChecks()) throw;
        UiCatalog::ReportFailure(body->key);
        return UiCatalog::Unavailable(language);
    }
}

}  // namespace velmo
