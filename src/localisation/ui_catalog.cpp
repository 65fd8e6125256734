/*
 * Gathers written rows, lesson and chapter texts and look names into one list, indexes it by key
 * and answers lookups from it. The table is built on first use and does not change afterwards, so
 * lookups take no lock of their own. Failed keys go through separate shared state, guarded by one
 * mutex, which remembers what has been reported.
 */
#include "localisation/ui_catalog.h"

#include <exception>
#include <memory>
#include <mutex>
#include <set>

#include "common/errors.h"
#include "localisation/game_locale.h"
#include "localisation/ui_catalog_rows.h"
#include "localisation/ui_key_not_found_error.h"
#include "rules/cosmetic_catalog.h"
#include "rules/training_lessons.h"

namespace velmo {

namespace {

// Holds either the table or the exception that stopped its construction.
struct BuiltTable {
    std::unique_ptr<UiCatalog::Table> table;
    std::exception_ptr error;
};

// The exception is caught inside the initialiser because a static whose initialiser throws is
// initialised again on the next call. Storing it makes each later call raise the same failure
// without a rebuild.
const UiCatalog::Table& TheTable() {
    static const BuiltTable built = [] {
        BuiltTable result;
        try {
            result.table = std::make_unique<UiCatalog::Table>(UiCatalog::Assemble());
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    }();
    if (built.error) std::rethrow_exception(built.error);
    return *built.table;
}

struct FailureReports {
    // Recursive because handlers run while it is held and may themselves report a key or change
    // subscriptions.
    std::recursive_mutex lock;
    std::set<std::string, std::less<>> reported;
    Event<const std::string&> invalidKey;
};

FailureReports& Reports() {
    static FailureReports reports;
    return reports;
}

// Scans all written rows for each section, so the rows need not be grouped by section; their
// relative order is kept.
void AddWritten(std::vector<UiCatalogRecord>& records, UiCatalogSection section) {
    for (const auto& row : WrittenUiCatalogRows()) {
        if (row.section != section) continue;
        records.push_back(
            {section, false,
             UiCatalogEntry(std::string(row.key), std::string(row.russian), std::string(row.english))});
    }
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text would match at every position and the loop would not end.
    if (from.empty()) return;
    // The search resumes after the inserted text, so a replacement that contains the search text,
    // such as "a" to "aa", is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// One generated lesson or chapter entry, with the catalogue's own wording where it has one.
void AddLearningText(std::vector<UiCatalogRecord>& records, const std::string& key, const LessonText& text) {
    std::string russian = text.Russian();
    std::string english = text.English();
    // Each language is overridden separately, and when several rows share the key the last one
    // wins.
    for (const auto& change : UiCatalogOverrides()) {
        if (change.key != key) continue;
        if (!change.keepRussian) russian = std::string(change.russian);
        if (!change.keepEnglish) english = std::string(change.english);
    }
    // Runs after the overrides and so edits their wording. Each row changes one language only, in
    // list order.
    for (const auto& change : UiCatalogReplacements()) {
        if (change.key == key) ReplaceAll(change.english ? english : russian, change.from, change.to);
    }
    records.push_back(
        {UiCatalogSection::PlayText, true, UiCatalogEntry(key, std::move(russian), std::move(english))});
}

void AddLearningTexts(std::vector<UiCatalogRecord>& records) {
    for (const auto& lesson : TrainingLessons::All()) {
        const std::string prefix = "lesson." + lesson.Id() + ".";
        AddLearningText(records, prefix + "title", lesson.Title());
        AddLearningText(records, prefix + "objective", lesson.Objective());
        AddLearningText(records, prefix + "hint", lesson.Hint());
        AddLearningText(records, prefix + "explanation", lesson.Explanation());
    }
    for (const auto& chapter : TrainingLessons::Reference()) {
        const std::string prefix = "rule." + chapter.Id() + ".";
        AddLearningText(records, prefix + "title", chapter.Title());
        AddLearningText(records, prefix + "body", chapter.Body());
    }
}

// These keys come from the look data, so a written row with the same key makes the table
// constructor fail.
void AddLookNames(std::vector<UiCatalogRecord>& records) {
    for (const auto& look : CosmeticCatalog::All())
        records.push_back({UiCatalogSection::Cosmetics, true,
                           UiCatalogEntry(look.NameKey(), look.Russian(), look.English())});
}

}  // namespace

// The index keys are views into the strings held by `records`, so that vector must not change once
// the index is filled.
UiCatalog::Table::Table(std::vector<UiCatalogRecord> list) : records(std::move(list)) {
    index.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string_view key = records[i].Entry.Key();
        if (!index.emplace(key, i).second)
            throw InvalidOperationError("Duplicate UI localization key: " + std::string(key));
    }
}

const UiCatalogEntry* UiCatalog::Table::Find(std::string_view key) const noexcept {
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &records[it->second].Entry;
}

std::vector<UiCatalogRecord> UiCatalog::Assemble() {
    std::vector<UiCatalogRecord> records;
    // The extra 160 is only spare room for generated entries; the vector grows if there are more.
    records.reserve(WrittenUiCatalogRows().size() + 160);
    // Relies on the section values running from 0 to UiCatalogSectionCount - 1 without gaps.
    for (int i = 0; i < UiCatalogSectionCount; ++i) {
        const auto section = static_cast<UiCatalogSection>(i);
        if (section == UiCatalogSection::Cosmetics) AddLookNames(records);
        AddWritten(records, section);
        if (section == UiCatalogSection::PlayText) AddLearningTexts(records);
    }
    return records;
}

const std::string& UiCatalog::Get(std::string_view key, UiLanguage language) {
    // The returned reference points into the shared table. If the table could not be built,
    // TheTable raises here and the key is not reported.
    if (const auto* entry = TheTable().Find(key)) return entry->Text(language);
    if (GameLocale::StrictCatalogChecks()) throw UiKeyNotFoundError(std::string(key));
    ReportFailure(key);
    return Unavailable(language);
}

const UiCatalogEntry* UiCatalog::Find(std::string_view key) {
    return TheTable().Find(key);
}

std::span<const UiCatalogRecord> UiCatalog::Records() {
    return TheTable().Records();
}

void UiCatalog::EnsureBuilt() {
    (void)TheTable();
}

SubscriptionId UiCatalog::SubscribeInvalidKey(std::function<void(const std::string&)> handler) {
    auto& reports = Reports();
    std::lock_guard guard(reports.lock);
    return reports.invalidKey.Subscribe(std::move(handler));
}

bool UiCatalog::UnsubscribeInvalidKey(SubscriptionId id) {
    auto& reports = Reports();
    std::lock_guard guard(reports.lock);
    return reports.invalidKey.Unsubscribe(id);
}

void UiCatalog::ReportFailure(std::string_view key) {
    auto& reports = Reports();
    std::lock_guard guard(reports.lock);
    // The key is recorded before the handlers run, so a handler that reports the same key again
    // returns here and does not recurse.
    if (!reports.reported.emplace(key).second) return;
    reports.invalidKey.Raise(std::string(key));
}

const std::string& UiCatalog::Unavailable(UiLanguage language) noexcept {
    // Static strings, because Get passes them on by reference.
    static const std::string english = "Text unavailable";
    static const std::string russian = "Текст недоступен";
    return language == UiLanguage::English ? english : russian;
}

}  // namespace velmo
