/*
 * Splits font resource names into family and weight, and fetches the matching faces from a font
 * library. The heading and body descriptors are parsed once, on first use, and shared from then
 * on. The start-up check loads both through the same loader that throws when a face is absent.
 */
#include "ui/ui_fonts.h"

#include <charconv>

#include "common/errors.h"

namespace velmo {

UiFont UiFonts::Describe(std::string_view name) {
    const auto dash = name.rfind('-');
    const std::string_view familyName = name.substr(0, dash);
    // Any family name other than Unbounded's counts as GolosText; no error is raised for an
    // unknown one.
    const platform::FontFamily family =
        familyName == platform::FontLibrary::FamilyName(platform::FontFamily::Unbounded)
            ? platform::FontFamily::Unbounded
            : platform::FontFamily::GolosText;
    // Stays 400 when the name has no dash or the part after the last dash is not wholly a number:
    // "600x" parses 600 but stops before the end, so it is refused.
    int weight = 400;
    if (dash != std::string_view::npos) {
        const std::string_view digits = name.substr(dash + 1);
        int parsed = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        if (error == std::errc() && end == digits.data() + digits.size()) weight = parsed;
    }
    return UiFont{std::string(name), family, weight};
}

const platform::FontFace& UiFonts::Load(platform::FontLibrary& library, std::string_view name) {
    const platform::FontFace* face = library.Get(name);
    if (!face)
        throw InvalidOperationError("The UI font assets are missing (Fonts/Ui/" + std::string(name) + " in " +
                                    library.Folder().string() +
                                    "): prepare them with scripts/setup.sh before running or building.");
    return *face;
}

void UiFonts::Require(platform::FontLibrary& library) {
    Load(library, Heading().Name);
    Load(library, Body().Name);
}

const UiFont& UiFonts::Heading() {
    static const UiFont font = Describe("Unbounded-600");
    return font;
}

const UiFont& UiFonts::Body() {
    static const UiFont font = Describe("GolosText-400");
    return font;
}

}  // namespace velmo
