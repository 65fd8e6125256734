#pragma once
// UiCatalog: the one keyed Russian/English table of interface texts, built once on first use, and
// the report-once channel for texts that fail (a missing key, or arguments that do not fit).

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/event.h"
#include "localisation/ui_catalog_entry.h"
#include "localisation/ui_catalog_section.h"
#include "localisation/ui_language.h"

namespace velmo {

// One entry of the built table with where it came from.
struct UiCatalogRecord {
    UiCatalogSection Section;
    bool Generated;  // made from lesson, rules-reference or look data rather than written
    UiCatalogEntry Entry;
};

class UiCatalog {
public:
    // An immutable table looked up by exact (ordinal) key.
    class Table {
    public:
        // Raises InvalidOperationError "Duplicate UI localization key: <key>" when a key repeats.
        explicit Table(std::vector<UiCatalogRecord> records);
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;

        const UiCatalogEntry* Find(std::string_view key) const noexcept;
        std::span<const UiCatalogRecord> Records() const noexcept { return records; }

    private:
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view key) const noexcept {
                return std::hash<std::string_view>{}(key);
            }
        };
        std::vector<UiCatalogRecord> records;
        std::unordered_map<std::string_view, std::size_t, Hash, std::equal_to<>> index;
    };

    // The text of `key` in `language` (English for English, Russian otherwise). A missing key
    // raises UiKeyNotFoundError when strict checks are on; otherwise it is reported once and the
    // unavailable text of the language is returned.
    static const std::string& Get(std::string_view key, UiLanguage language);

    // The entry under `key`, or null. Does not report.
    static const UiCatalogEntry* Find(std::string_view key);

    // Every entry in build order: section by section, each section's written entries in their
    // order, the generated lesson and chapter texts after the play texts' written ones, the look
    // names before the cosmetics texts' written ones.
    static std::span<const UiCatalogRecord> Records();

    // Builds the table now (it is otherwise built on first use). A malformed table raises here and
    // on every later use.
    static void EnsureBuilt();

    // Tells the handler once about each failing key. Subscribing and unsubscribing are safe from
    // any thread; handlers run under the report lock (re-entrant for that thread).
    static SubscriptionId SubscribeInvalidKey(std::function<void(const std::string&)> handler);
    static bool UnsubscribeInvalidKey(SubscriptionId id);

    // Reports `key` through InvalidKey unless it has been reported before in this process.
    static void ReportFailure(std::string_view key);

    // "Text unavailable" for English, "Текст недоступен" for any other language.
    static const std::string& Unavailable(UiLanguage language) noexcept;

    // The entries the running build assembles, before the duplicate check (exposed so that tests
    // can check assembly rules without the process-wide table).
    static std::vector<UiCatalogRecord> Assemble();
};

}  // namespace velmo
