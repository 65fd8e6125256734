// The contents of the text catalogue: sizes per section, every entry resolvable in both languages,
// matching placeholders, the texts generated from lessons, chapters and looks, and every key that
// the code names by literal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "localisation/composite_format.h"
#include "localisation/l.h"
#include "localisation/locale_fixture.h"
#include "localisation/russian_plural.h"
#include "localisation/ui_catalog.h"
#include "localisation/ui_catalog_rows.h"
#include "rules/cosmetic_catalog.h"
#include "rules/training_lessons.h"

namespace velmo {
namespace {

using CatalogTest = testing::LocaleTest;

// Turns a missing key into an exception that names it, so the one test that asked fails with a
// clear message instead of dereferencing a null pointer.
const UiCatalogEntry& Entry(std::string_view key) {
    const auto* entry = UiCatalog::Find(key);
    if (entry == nullptr) throw std::runtime_error("no entry " + std::string(key));
    return *entry;
}

TEST_F(CatalogTest, SectionSizes) {
    // Written entries per section, in build order; the play and cosmetics sections also carry the
    // audit-failure text and the four look texts that screens ask for, the meta section the notice
    // of a copied account id, the shell section the notice of a sign-in that the device cannot keep.
    const std::map<UiCatalogSection, int> written = {
        {UiCatalogSection::Common, 11},    {UiCatalogSection::Network, 37},
        {UiCatalogSection::Online, 40},    {UiCatalogSection::Shell, 37},
        {UiCatalogSection::Meta, 191},     {UiCatalogSection::Training, 31},
        {UiCatalogSection::Support, 37},   {UiCatalogSection::Information, 7},
        {UiCatalogSection::HomeText, 108}, {UiCatalogSection::SectionText, 80},
        {UiCatalogSection::PlayText, 133}, {UiCatalogSection::SocialText, 40},
        {UiCatalogSection::Cosmetics, 22}};
    // A section enters these maps only when a record of it is counted, so comparing whole maps
    // also fails for a section that the table above does not list.
    std::map<UiCatalogSection, int> writtenSeen, generatedSeen;
    // Starts at -1 so that the first record passes. After that the section may repeat or rise but
    // not fall, which keeps each section in one run.
    int previousSection = -1;
    for (const auto& record : UiCatalog::Records()) {
        EXPECT_GE(static_cast<int>(record.Section), previousSection) << "sections in build order";
        previousSection = static_cast<int>(record.Section);
        ++(record.Generated ? generatedSeen : writtenSeen)[record.Section];
    }
    EXPECT_EQ(writtenSeen, written);
    // 98 is 20 lessons with four texts each plus 9 reference chapters with a title and a body, 80
    // + 18; 27 is one name per look. New content therefore changes these numbers and the total
    // below.
    EXPECT_EQ(generatedSeen, (std::map<UiCatalogSection, int>{{UiCatalogSection::PlayText, 98},
                                                              {UiCatalogSection::Cosmetics, 27}}));
    EXPECT_EQ(UiCatalog::Records().size(), 774u + 125u);
}

TEST_F(CatalogTest, GeneratedEntriesSitAfterThePlayTextsAndBeforeTheLookTexts) {
    const auto records = UiCatalog::Records();
    // Both flags stay set once they are set. In the play section a written entry after the first
    // generated one fails; in the cosmetics section the order is reversed, and a generated entry
    // after the first written one fails.
    bool generatedSeenInPlay = false, writtenSeenInCosmetics = false;
    for (const auto& record : records) {
        if (record.Section == UiCatalogSection::PlayText) {
            if (record.Generated) generatedSeenInPlay = true;
            EXPECT_FALSE(generatedSeenInPlay && !record.Generated) << record.Entry.Key();
        }
        if (record.Section == UiCatalogSection::Cosmetics) {
            if (!record.Generated) writtenSeenInCosmetics = true;
            EXPECT_FALSE(writtenSeenInCosmetics && record.Generated) << record.Entry.Key();
        }
    }
}

TEST_F(CatalogTest, EveryEntryResolvesInBothLanguagesWithOneArgumentPerPlaceholder) {
    // Two or three parts joined by dots, such as play.pip_one or social.reaction.hello. Generated
    // keys may also hold hyphens, because they are built from content ids: closed-point gives
    // lesson.closed-point.objective.
    const std::regex keyPattern(R"([a-z0-9_]+(\.[a-z0-9_]+){1,2})");
    const std::regex generatedKeyPattern(R"([a-z0-9_-]+(\.[a-z0-9_-]+){1,2})");
    for (const auto& record : UiCatalog::Records()) {
        const auto& entry = record.Entry;
        SCOPED_TRACE(entry.Key());
        EXPECT_TRUE(std::regex_match(entry.Key(), record.Generated ? generatedKeyPattern : keyPattern));
        // PlaceholderNumbers gives each number once and in rising order, so the two languages may
        // place or repeat their placeholders differently but must use the same set.
        const auto russian = CompositeFormat::PlaceholderNumbers(entry.Russian());
        const auto english = CompositeFormat::PlaceholderNumbers(entry.English());
        EXPECT_EQ(russian, english);
        // In a sorted list without repeats, element i being i means the numbers run from 0 without
        // a gap. The size is then exactly the number of arguments to pass, which the loop below
        // relies on.
        for (std::size_t i = 0; i < english.size(); ++i)
            EXPECT_EQ(english[i], static_cast<int>(i)) << "numbered without gaps";
        EXPECT_LE(english.size(), 5u);

        // Integers put number formats to work, where strings would pass through a format such as
        // N0 untouched. Three placeholders get 7, 8 and 9.
        std::vector<UiTextArgument> arguments;
        for (std::size_t i = 0; i < english.size(); ++i)
            arguments.emplace_back(static_cast<std::int64_t>(i + 7));
        const auto text = L::TArgs(entry.Key(), arguments);
        for (auto language : {UiLanguage::Russian, UiLanguage::English}) {
            std::string shown;
            // A text that raises ends the whole test here, and the trace names its key. An opening
            // brace left in the result would mean a placeholder that was not filled in.
            ASSERT_NO_THROW(shown = text.Resolve(language));
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(shown.find('{'), std::string::npos);
        }
        EXPECT_EQ(entry.Russian().find('"'), std::string::npos) << "no straight double quotes";
        EXPECT_EQ(entry.English().find('"'), std::string::npos) << "no straight double quotes";
    }
}

TEST_F(CatalogTest, RussianTextsHoldNoEnglishWords) {
    // Latin words that Russian texts use as they are: names, the rating and formats.
    const std::set<std::string> kept = {"Elo",   "ID",   "JSON", "VELMO",   "Unbounded",
                                        "Golos", "Text", "name", "example", "com"};
    // Placeholders go first because a format inside one, such as N0, would count as a Latin word.
    // Each becomes a space so that the letters on either side do not run together.
    const std::regex placeholder(R"(\{\d+(:[^}]*)?\})");
    const std::regex latinWord("[A-Za-z]+");
    for (const auto& record : UiCatalog::Records()) {
        if (record.Generated) continue;  // look names are brand names in both languages
        const auto russian = std::regex_replace(record.Entry.Russian(), placeholder, " ");
        for (std::sregex_iterator it(russian.begin(), russian.end(), latinWord), end; it != end; ++it)
            EXPECT_TRUE(kept.count(it->str())) << record.Entry.Key() << ": " << it->str();
    }
}

TEST_F(CatalogTest, QuotedTextsAndFragmentsStandAsWritten) {
    EXPECT_EQ(Entry("meta.you_suffix").English(), "  · you");
    EXPECT_EQ(Entry("meta.you_suffix").Russian(), "  · вы");
    EXPECT_EQ(Entry("history.mars_suffix").Russian(), " · марс");
    EXPECT_EQ(Entry("shell.save_unreadable").English(),
              "The saved game could not be read.\nYou can start a new game.");
    EXPECT_EQ(Entry("online.opponent_turn").English(), "Opponent\u2019s turn");
    EXPECT_EQ(Entry("friends.blocked_empty").English(), "You haven't blocked anyone.");
    EXPECT_EQ(Entry("season.results_hint").Russian(),
              "Здесь показан рейтинг на конец сезона. Текущий рейтинг доступен в разделе «Рейтинг».");
    EXPECT_NE(Entry("profile.delete_placeholder").Russian().find("УДАЛИТЬ"), std::string::npos);
    EXPECT_NE(Entry("profile.delete_word_hint").English().find("DELETE"), std::string::npos);
    EXPECT_NE(Entry("api.invalid_name").English().find("3–24"), std::string::npos);
    EXPECT_EQ(Entry("login.invalid_email").English(), "Enter an address such as name@example.com");
    EXPECT_EQ(Entry("login.invalid_email").Russian(), "Введите адрес в формате name@example.com");
}

TEST_F(CatalogTest, NumberFormatsOfTheCatalogue) {
    struct Case {
        std::int64_t after, delta;
        const char* english;
    };
    // The delta's format has three parts, for positive, negative and zero, so 12 shows as +12, -8
    // as -8 and 0 without a sign. The rating itself is not grouped and stays 1510.
    for (const auto& c : {Case{1510, 12, "Rating 1510 (+12)"}, Case{1510, -8, "Rating 1510 (-8)"},
                          Case{1510, 0, "Rating 1510 (0)"}}) {
        EXPECT_EQ(L::T("result.rating_change", c.after, c.delta).Resolve(UiLanguage::English), c.english);
    }
    EXPECT_EQ(L::T("result.rating_change", 1498, -12).Resolve(UiLanguage::Russian), "Рейтинг 1498 (-12)");
    EXPECT_EQ(L::T("profile.export_ready", 12345).Resolve(UiLanguage::English),
              "Export received: 12,345 bytes. Copy and save the JSON to a location of your choice.");
    // Russian groups digits with a no-break space, U+00A0, where English uses a comma. An ordinary
    // space in the expected text would not match.
    EXPECT_EQ(
        L::T("profile.export_ready", 1234567).Resolve(UiLanguage::Russian),
        "Экспорт получен: 1\u00A0234\u00A0567 байт. Скопируйте и сохраните JSON в выбранном вами месте.");
    EXPECT_EQ(L::T("result.rating_and_season", L::T("result.rating_change", 1500, 3), 4)
                  .Resolve(UiLanguage::English),
              "Rating 1500 (+3)\nSeason 4");
}

TEST_F(CatalogTest, PluralFamilies) {
    // Russian has the same word for one and for numbers ending in one, but English needs them
    // apart: 1 pip, yet 21 pips. The rows follow the order of the suffixes below, as one index
    // reads both.
    const std::pair<const char*, const char*> pips[] = {
        {"очко", "pip"}, {"очко", "pips"}, {"очка", "pips"}, {"очков", "pips"}};
    const char* suffixes[] = {"_one", "_ending_one", "_few", "_many"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Entry(std::string("play.pip") + suffixes[i]).Russian(), pips[i].first);
        EXPECT_EQ(Entry(std::string("play.pip") + suffixes[i]).English(), pips[i].second);
    }
    // The counts cover the four forms: 1 takes _one, 21 _ending_one, 3 _few and 9 _many. 12 ends
    // in 2 as _few numbers can, but the teens take _many.
    const std::tuple<int, const char*, const char*> chapters[] = {{1, "1 глава", "1 chapter"},
                                                                  {21, "21 глава", "21 chapters"},
                                                                  {3, "3 главы", "3 chapters"},
                                                                  {9, "9 глав", "9 chapters"},
                                                                  {12, "12 глав", "12 chapters"}};
    for (const auto& [count, russian, english] : chapters) {
        const auto text = L::T(RussianPlural::Key("play.chapters", count), count);
        EXPECT_EQ(text.Resolve(UiLanguage::Russian), russian);
        EXPECT_EQ(text.Resolve(UiLanguage::English), english);
    }
}

TEST_F(CatalogTest, LessonAndChapterTextsComeFromTheContent) {
    // The catalogue's own wording for five generated entries.
    const std::set<std::string> changed = {"lesson.first-route.hint", "lesson.closed-point.objective",
                                           "rule.result.title", "rule.result.body", "rule.clock.body"};
    std::set<std::string> generated;
    for (const auto& record : UiCatalog::Records())
        if (record.Generated) generated.insert(record.Entry.Key());
    // An assertion inside the lambda returns from the lambda only, so one missing key does not
    // stop the other checks. Entries with wording of their own need only exist here; their texts
    // are looked at further down.
    auto check = [&](const std::string& key, const LessonText& text) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(generated.count(key));
        if (changed.count(key)) return;
        EXPECT_EQ(Entry(key).Russian(), text.Russian());
        EXPECT_EQ(Entry(key).English(), text.English());
    };
    ASSERT_EQ(TrainingLessons::All().size(), 20u);
    ASSERT_EQ(TrainingLessons::Reference().size(), 9u);
    for (const auto& lesson : TrainingLessons::All()) {
        const std::string prefix = "lesson." + lesson.Id() + ".";
        check(prefix + "title", lesson.Title());
        check(prefix + "objective", lesson.Objective());
        check(prefix + "hint", lesson.Hint());
        check(prefix + "explanation", lesson.Explanation());
    }
    for (const auto& chapter : TrainingLessons::Reference()) {
        check("rule." + chapter.Id() + ".title", chapter.Title());
        check("rule." + chapter.Id() + ".body", chapter.Body());
    }

    // The chapter is taken by position, so its id is asserted before anything is compared. A
    // reordered reference list then stops the test here rather than comparing the wrong chapter.
    const auto* result = &TrainingLessons::Reference()[7];
    ASSERT_EQ(result->Id(), "result");
    EXPECT_EQ(Entry("rule.result.title").English(), "Oin, mars and rating");
    EXPECT_EQ(Entry("rule.result.title").Russian(), result->Title().Russian());
    EXPECT_EQ(Entry("rule.result.body").English().rfind("An oin is a win when your opponent", 0), 0u);
    EXPECT_NE(Entry("rule.result.body").Russian(), result->Body().Russian());
    EXPECT_EQ(Entry("lesson.first-route.hint").English(),
              "Select your stack, then a highlighted point. The same checker can move again.");
    EXPECT_EQ(Entry("lesson.closed-point.objective").Russian(),
              "Переместите свою отдельную шашку на 3 и завершите ход.");

    const auto* clock = &TrainingLessons::Reference()[8];
    ASSERT_EQ(clock->Id(), "clock");
    // Without this guard the next check could pass for the wrong reason: if the content lost the
    // phrase, its absence from the catalogue would no longer show that the replacement ran.
    ASSERT_NE(clock->Body().English().find("voids it without rating changes"), std::string::npos)
        << "the content still holds the phrase that the catalogue replaces";
    EXPECT_EQ(Entry("rule.clock.body").English().find("voids it without rating changes"), std::string::npos);
    EXPECT_NE(Entry("rule.clock.body").English().find("cancels it without changing rating"),
              std::string::npos);
    EXPECT_EQ(Entry("rule.clock.body").Russian(), clock->Body().Russian());
}

TEST_F(CatalogTest, EveryOverrideAndReplacementApplies) {
    std::set<std::string> generated;
    for (const auto& record : UiCatalog::Records())
        if (record.Generated) generated.insert(record.Entry.Key());
    // A change whose key matches no generated entry would have nothing to act on, for example
    // after a lesson id is renamed.
    for (const auto& change : UiCatalogOverrides())
        EXPECT_TRUE(generated.count(std::string(change.key))) << change.key;
    for (const auto& change : UiCatalogReplacements()) {
        EXPECT_TRUE(generated.count(std::string(change.key))) << change.key;
        const auto& text = change.english ? Entry(change.key).English() : Entry(change.key).Russian();
        EXPECT_EQ(text.find(change.from), std::string::npos) << change.key;
    }
    // Four and one make up the five keys that LessonAndChapterTextsComeFromTheContent leaves out
    // of its comparison, so changing a further entry means adding its key there too.
    EXPECT_EQ(UiCatalogOverrides().size(), 4u);
    EXPECT_EQ(UiCatalogReplacements().size(), 1u);
}

TEST_F(CatalogTest, EveryLookHasItsName) {
    ASSERT_EQ(CosmeticCatalog::All().size(), 27u);
    for (const auto& look : CosmeticCatalog::All()) {
        SCOPED_TRACE(look.Id());
        EXPECT_EQ(look.NameKey(), "cosmetic." + look.Id() + ".name");
        EXPECT_EQ(Entry(look.NameKey()).Russian(), look.Russian());
        EXPECT_EQ(Entry(look.NameKey()).English(), look.English());
    }
    // Board descriptions and award editions that the looks screens form from ids.
    for (const char* board : {"obsidian", "celadon"})
        EXPECT_NE(UiCatalog::Find(std::string("cosmetics.") + board + "_material"), nullptr);
    for (const auto& edition : CosmeticCatalog::RewardEditions())
        EXPECT_NE(UiCatalog::Find("cosmetics." + edition), nullptr) << edition;
    for (const auto& league : CosmeticCatalog::Leagues())
        EXPECT_NE(UiCatalog::Find("ranking." + league), nullptr) << league;
    for (const char* reaction : {"hello", "good_luck", "nice_move", "thanks", "good_game"})
        EXPECT_NE(UiCatalog::Find(std::string("social.reaction.") + reaction), nullptr) << reaction;
}

// Scans the source tree for keys named by literal: L::T("key", ...), L::TArgs("key", ...) and
// plural prefixes RussianPlural::Key("prefix", n).
TEST_F(CatalogTest, EveryKeyTheCodeNamesExists) {
    // The closing quote is written as \" because a bare quote after the parenthesis would end the
    // raw string. \s* lets the literal stand on the line after the call, and a literal with an
    // escape in it is skipped. Plain text is searched, so a call inside a comment counts too.
    const std::regex textCall(R"(L::T(?:Args)?\(\s*"([^"\\]*)\")");
    // Catches what the first pattern passes over: when a plural key is wrapped in a text call, no
    // quote follows the outer parenthesis.
    const std::regex pluralCall(R"(RussianPlural::Key\(\s*"([^"\\]*)\")");
    std::set<std::string> keys, prefixes;
    for (const auto& file : std::filesystem::recursive_directory_iterator(VELMO_SOURCE_ROOT)) {
        const auto extension = file.path().extension();
        if (!file.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".inc"))
            continue;
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        // The iterators below point into this string, so it has to be a named object that outlives
        // both loops; str() returns a temporary.
        const auto source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), textCall), end; it != end; ++it)
            keys.insert((*it)[1]);
        for (std::sregex_iterator it(source.begin(), source.end(), pluralCall), end; it != end; ++it)
            prefixes.insert((*it)[1]);
    }
    // An empty set would let the loops below pass without checking a thing, so one key known to be
    // in the sources must have turned up.
    ASSERT_TRUE(keys.count("common.date_unavailable")) << "the scan reads the sources";
    for (const auto& key : keys) EXPECT_NE(UiCatalog::Find(key), nullptr) << key;
    // The number picks the form at run time, so the code names just the prefix and all four
    // endings have to exist.
    for (const auto& prefix : prefixes)
        for (const char* suffix : {"_one", "_ending_one", "_few", "_many"})
            EXPECT_NE(UiCatalog::Find(prefix + suffix), nullptr) << prefix << suffix;
}

}  // namespace
}  // namespace velmo
