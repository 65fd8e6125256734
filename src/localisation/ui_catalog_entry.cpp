/*
 * Constructs a catalogue entry and refuses blank strings, testing the raw UTF-8 bytes for white
 * space.
 */
#include "localisation/ui_catalog_entry.h"

#include "common/errors.h"

namespace velmo {

namespace {

// Blank: empty, or made only of ASCII white space, no-break spaces and the Unicode spaces of the
// U+2000 block, line and paragraph separators and the ideographic space.
bool IsBlank(std::string_view text) {
    std::size_t i = 0;
    // Advances by one whole encoded space at a time; the first byte sequence that is not a listed
    // space ends the scan.
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            ++i;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) == 0xA0 ||
                    static_cast<unsigned char>(text[i + 1]) == 0x85)) {
            // C2 A0 is the no-break space and C2 85 the next-line control, U+0085.
            i += 2;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) <= 0x8A ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xAF)) {
            // Last bytes up to 8A cover U+2000 to U+200A. No lower bound is needed in valid UTF-8,
            // where continuation bytes start at 80.
            i += 3;
        } else if (c == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   static_cast<unsigned char>(text[i + 2]) == 0x80) {
            i += 3;
        } else {
            return false;
        }
    }
    // Empty text skips the loop and counts as blank.
    return true;
}

}  // namespace

UiCatalogEntry::UiCatalogEntry(std::string key, std::string russian, std::string english)
    : key(std::move(key)), russian(std::move(russian)), english(std::move(english)) {
    // `this->` is essential: the parameters hide the members of the same name and have already
    // been moved from.
    if (IsBlank(this->key) || IsBlank(this->russian) || IsBlank(this->english))
        throw ArgumentError("Every UI entry requires a stable key and both language values.", "entry");
}

}  // namespace velmo
