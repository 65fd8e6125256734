// Lesson and rules-reference texts: both languages present, each text its own object.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "rules/training_lessons.h"

namespace velmo {
namespace {

// Points at the catalogue's text and does not copy it, because one test compares the addresses.
struct NamedText {
    std::string key;
    const LessonText* text;
};

// Every text with the catalogue key the localisation layer derives for it.
std::vector<NamedText> AllTexts() {
    std::vector<NamedText> texts;
    for (const TrainingLesson& lesson : TrainingLessons::All()) {
        // The lesson id sits in the middle of the key, so the title of first-route becomes
        // "lesson.first-route.title". The ids must therefore be unique for the keys to be unique.
        const std::string prefix = "lesson." + lesson.Id() + ".";
        texts.push_back({prefix + "title", &lesson.Title()});
        texts.push_back({prefix + "objective", &lesson.Objective()});
        texts.push_back({prefix + "hint", &lesson.Hint()});
        texts.push_back({prefix + "explanation", &lesson.Explanation()});
    }
    for (const RuleReference& chapter : TrainingLessons::Reference()) {
        const std::string prefix = "rule." + chapter.Id() + ".";
        texts.push_back({prefix + "title", &chapter.Title()});
        texts.push_back({prefix + "body", &chapter.Body()});
    }
    return texts;
}

// Decodes UTF-8 strictly; false on any malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    // The index moves on by the length of each sequence, so every pass starts at a lead byte.
    for (std::size_t i = 0; i < text.size();) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // comparison and the shifts.
        auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xD0 >> 5 is 6, so two bytes. A
        // continuation byte in this place, such as 0x96, matches no pattern and gets 0.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        // Also stops a sequence cut off by the end of the text before the loop below could read
        // past it.
        if (length == 0 || i + length > text.size()) return false;
        // Strips the length bits from the lead byte. For 0xD0 0x96 the mask is 0x1F, leaving 0x10;
        // shifted by six and joined with 0x16 from the second byte, it gives U+0416.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(code);
        i += length;
    }
    return true;
}

bool IsCyrillic(char32_t c) {
    return c >= 0x0400 && c <= 0x04FF;
}
// Counts only the unaccented letters, which is enough to tell that a text contains Latin script.
bool IsLatinLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

TEST(LessonText, EveryTextIsItsOwnObjectUnderItsOwnKey) {
    const auto texts = AllTexts();
    std::set<const LessonText*> objects;
    std::set<std::string> keys;
    for (const NamedText& entry : texts) {
        // insert() reports false in second when the element was already there, so a shared object
        // is caught at its second appearance.
        EXPECT_TRUE(objects.insert(entry.text).second) << entry.key << " shares its text object";
        EXPECT_TRUE(keys.insert(entry.key).second) << entry.key << " is generated twice";
    }
    // Twenty lessons with four texts each and nine chapters with two.
    EXPECT_EQ(texts.size(), 20u * 4 + 9u * 2);
}

TEST(LessonText, IdsAreKeyStems) {
    // Lowercase words joined by single hyphens: "first-route" fits, "First-route" and
    // "first--route" do not. regex_match has to cover the whole id.
    const std::regex stem("[a-z]+(-[a-z]+)*");
    for (const TrainingLesson& lesson : TrainingLessons::All())
        EXPECT_TRUE(std::regex_match(lesson.Id(), stem)) << lesson.Id();
    for (const RuleReference& chapter : TrainingLessons::Reference())
        EXPECT_TRUE(std::regex_match(chapter.Id(), stem)) << chapter.Id();
}

TEST(LessonText, BothLanguagesArePresentAndInTheirOwnScript) {
    for (const NamedText& entry : AllTexts()) {
        const LessonText& text = *entry.text;
        std::vector<char32_t> russian, english;
        ASSERT_TRUE(DecodeUtf8(text.Russian(), russian)) << entry.key;
        ASSERT_TRUE(DecodeUtf8(text.English(), english)) << entry.key;
        EXPECT_FALSE(russian.empty()) << entry.key;
        EXPECT_FALSE(english.empty()) << entry.key;
        EXPECT_NE(text.Russian(), text.English()) << entry.key;
        // No stray whitespace or line breaks picked up from the data files.
        for (const std::string* value : {&text.Russian(), &text.English()}) {
            EXPECT_EQ(value->find_first_of("\n\r\t"), std::string::npos) << entry.key;
            EXPECT_NE(value->front(), ' ') << entry.key;
            EXPECT_NE(value->back(), ' ') << entry.key;
        }
        std::size_t cyrillic = 0, latin = 0;
        // One Cyrillic letter is enough, so Russian texts may also hold digits or Latin letters.
        // The English side is stricter and may hold no Cyrillic at all.
        for (char32_t c : russian) cyrillic += IsCyrillic(c);
        for (char32_t c : english) {
            EXPECT_FALSE(IsCyrillic(c)) << entry.key << " has Cyrillic in its English text";
            latin += IsLatinLetter(c);
        }
        EXPECT_GT(cyrillic, 0u) << entry.key;
        EXPECT_GT(latin, 0u) << entry.key;
    }
}

TEST(LessonText, InPicksTheLanguage) {
    const LessonText& title = TrainingLessons::All().front().Title();
    // Comparing addresses proves that In returns a reference to the stored string and not a copy.
    EXPECT_EQ(&title.In(TrainingLanguage::Russian), &title.Russian());
    EXPECT_EQ(&title.In(TrainingLanguage::English), &title.English());
}

TEST(LessonText, FindLooksUpLessonsById) {
    for (const TrainingLesson& lesson : TrainingLessons::All())
        EXPECT_EQ(TrainingLessons::Find(lesson.Id()), &lesson);
    // The lookup is case-sensitive, and an unknown id yields null, not an exception.
    EXPECT_EQ(TrainingLessons::Find("First-route"), nullptr);
    EXPECT_EQ(TrainingLessons::Find(""), nullptr);
}

}  // namespace
}  // namespace velmo
