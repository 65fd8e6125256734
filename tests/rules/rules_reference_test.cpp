// The rules reference: nine chapters, each with a title and a body in both languages.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/training_lessons.h"

namespace velmo {
namespace {

TEST(RulesReference, NineDistinctChaptersWithBothTexts) {
    const auto& chapters = TrainingLessons::Reference();
    ASSERT_EQ(chapters.size(), 9u);
    std::set<std::string> ids;
    for (const RuleReference& chapter : chapters) {
        EXPECT_TRUE(ids.insert(chapter.Id()).second) << chapter.Id();
        EXPECT_NE(&chapter.Title(), &chapter.Body());
        for (const LessonText* text : {&chapter.Title(), &chapter.Body()}) {
            EXPECT_FALSE(text->Russian().empty()) << chapter.Id();
            EXPECT_FALSE(text->English().empty()) << chapter.Id();
        }
        // A body is running prose, longer than its heading.
        EXPECT_GT(chapter.Body().English().size(), chapter.Title().English().size()) << chapter.Id();
        EXPECT_GT(chapter.Body().Russian().size(), chapter.Title().Russian().size()) << chapter.Id();
    }
}

}  // namespace
}  // namespace velmo
