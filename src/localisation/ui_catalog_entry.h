#pragma once
// One keyed Russian/English text of the catalogue. All three strings must be present and not blank.

#include <string>
#include <string_view>

#include "localisation/ui_language.h"

namespace velmo {

class UiCatalogEntry {
public:
    // Raises ArgumentError when the key or either text is empty or white space only.
    UiCatalogEntry(std::string key, std::string russian, std::string english);

    const std::string& Key() const noexcept { return key; }
    const std::string& Russian() const noexcept { return russian; }
    const std::string& English() const noexcept { return english; }
    // English for English, Russian for any other value.
    const std::string& Text(UiLanguage language) const noexcept {
        return language == UiLanguage::English ? english : russian;
    }

private:
    std::string key;
    std::string russian;
    std::string english;
};

}  // namespace velmo
