/*
 * Checks that a lesson or chapter text leads to its catalogue entry. The lookup goes by the
 * identity of the LessonText object inside TrainingLessons, not by its words, so callers have to
 * pass that very object; a copy or a null pointer is refused.
 */
#include "localisation/learning_copy.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "localisation/locale_fixture.h"
#include "localisation/ui_catalog.h"
#include "rules/lesson_text.h"
#include "rules/training_lessons.h"

namespace velmo {
namespace {

using LearningCopyTest = testing::LocaleTest;

TEST_F(LearningCopyTest, EveryLessonAndChapterTextHasItsCatalogueText) {
    for (const auto& lesson : TrainingLessons::All()) {
        const std::string prefix = "lesson." + lesson.Id() + ".";
        // Pointers keep the addresses of the content's own objects. Pairs holding LessonText
        // values would copy them, and the lookup would refuse the copies.
        const std::pair<const LessonText*, std::string> fields[] = {{&lesson.Title(), "title"},
                                                                    {&lesson.Objective(), "objective"},
                                                                    {&lesson.Hint(), "hint"},
                                                                    {&lesson.Explanation(), "explanation"}};
        for (const auto& [text, field] : fields) {
            const auto copy = LearningCopy::For(*text);
            EXPECT_EQ(copy.Key(), prefix + field);
            // Compared with the catalogue and not with the lesson, since a few entries have
            // wording of their own.
            EXPECT_EQ(copy.Resolve(UiLanguage::Russian), UiCatalog::Find(prefix + field)->Russian());
            EXPECT_FALSE(copy.Resolve(UiLanguage::English).empty());
        }
    }
    for (const auto& chapter : TrainingLessons::Reference()) {
        EXPECT_EQ(LearningCopy::For(chapter.Title()).Key(), "rule." + chapter.Id() + ".title");
        EXPECT_EQ(LearningCopy::For(chapter.Body()).Key(), "rule." + chapter.Id() + ".body");
        EXPECT_NO_THROW((void)LearningCopy::For(chapter.Body()).Resolve());
    }
}

TEST_F(LearningCopyTest, TextsOutsideTheContentAreRefused) {
    const auto& first = TrainingLessons::All().front();
    const LessonText lookalike(first.Title().Russian(),
                               first.Title().English());  // equal words, other object
    // Null has to end in the same error as an unknown object, down to the message and the
    // parameter name.
    for (const LessonText* value : {&lookalike, static_cast<const LessonText*>(nullptr)}) {
        try {
            (void)LearningCopy::For(value);
            FAIL();
        } catch (const ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Unknown lesson or rule text.");
            EXPECT_EQ(error.ParamName(), "value");
        }
    }
}

}  // namespace
}  // namespace velmo
