#include "ui/ui_fonts.h"

#include "common/errors.h"

namespace velmo {

UiFont UiFonts::Load(std::string_view name) {
    // The faces are only looked up here (each canvas draws with its own library).
    static platform::FontLibrary library(platform::FontLibrary::DefaultFolder());
    const platform::FontFace* face = library.Get(name);
    if (!face)
        throw InvalidOperationError("The UI font assets are missing (Fonts/Ui/" + std::string(name) + " in " +
                                    library.Folder().string() +
                                    "): prepare them with scripts/setup.sh before running or building.");
    const std::string_view text(name);
    const auto dash = text.rfind('-');
    const platform::FontFamily family =
        text.substr(0, dash) == platform::FontLibrary::FamilyName(platform::FontFamily::Unbounded)
            ? platform::FontFamily::Unbounded
            : platform::FontFamily::GolosText;
    int weight = 400;
    if (dash != std::string_view::npos) weight = std::stoi(std::string(text.substr(dash + 1)));
    return UiFont{std::string(name), family, weight, face};
}

const UiFont& UiFonts::Heading() {
    static const UiFont font = Load("Unbounded-600");
    return font;
}

const UiFont& UiFonts::Body() {
    static const UiFont font = Load("GolosText-400");
    return font;
}

}  // namespace velmo
