#pragma once
// The text catalogue's data, generated at build time from ui_catalog.tsv (see tools/l10n): the written
// rows grouped by section in build order, the texts that replace generated lesson and chapter texts,
// and the phrase replacements applied to generated texts.

#include <span>
#include <string_view>

#include "localisation/ui_catalog_section.h"

namespace velmo {

struct UiCatalogRow {
    UiCatalogSection section;
    std::string_view key;
    std::string_view russian;
    std::string_view english;
};

// A generated entry shown with other texts; a text marked "keep" stays as the data has it.
struct UiCatalogOverride {
    std::string_view key;
    bool keepRussian;
    std::string_view russian;
    bool keepEnglish;
    std::string_view english;
};

// Every occurrence of `from` in one language of a generated entry becomes `to`.
struct UiCatalogReplacement {
    std::string_view key;
    bool english;
    std::string_view from;
    std::string_view to;
};

std::span<const UiCatalogRow> WrittenUiCatalogRows() noexcept;
std::span<const UiCatalogOverride> UiCatalogOverrides() noexcept;
std::span<const UiCatalogReplacement> UiCatalogReplacements() noexcept;

}  // namespace velmo
