// The lessons library and rules reference rules: groups, the next lesson, the chapter count word,
// the exercises of each chapter, the ways back and the rules document link.

#include "screens/learning/learning_rules.h"

#include <gtest/gtest.h>

#include "rules/training_lessons.h"
#include "screens/learning/lessons_library_screen.h"

namespace velmo::learning {
namespace {

// Checks the plain functions behind the learning screens by calling them with fixed inputs, with
// no window, canvas or stored progress. Two tests tie the tables to live data: the group bounds
// must equal those of the library screen and end at the lesson count, and the chapter ids of the
// reference must have an entry in the exercise table. The rest pins edge cases: indices out of
// range, plural forms, unknown ids, the routes back between screens, and which addresses count as
// a rules document. No test leaves state for another, so their order does not matter.
TEST(LearningRules, GroupsCoverTheTwentyLessonsInOrder) {
    EXPECT_EQ(GroupStarts, LessonsLibraryScreen::LessonGroupStarts);
    EXPECT_EQ(GroupStarts.back(), static_cast<int>(TrainingLessons::All().size()));
    // The pair is half-open, first lesson then one past the last: {0, 3} is lessons 0, 1 and 2,
    // and the next group starts at 3.
    EXPECT_EQ(GroupLessons(0), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(GroupLessons(1), (std::pair<int, int>{3, 11}));
    EXPECT_EQ(GroupLessons(3), (std::pair<int, int>{15, 20}));
    // Lesson ranges clamp to the nearest group, so -5 reads as group 0 and 9 as group 3.
    EXPECT_EQ(GroupLessons(-5), GroupLessons(0));
    EXPECT_EQ(GroupLessons(9), GroupLessons(3));
    EXPECT_STREQ(GroupTitleKey(0), "play.quick_start");
    EXPECT_STREQ(GroupTitleKey(2), "play.group_barriers");
    EXPECT_STREQ(GroupTitleKey(3), "play.group_home");
    // The title does not clamp the way the range does: -1 gives the title of the last group, while
    // GroupLessons(-5) gives the first group.
    EXPECT_STREQ(GroupTitleKey(-1), "play.group_home");
}

TEST(LearningRules, ProgressCountsPerGroupAndTheNextLesson) {
    std::vector<bool> done(20, false);
    EXPECT_EQ(NextLesson(done), 0);
    // Lessons 0 to 2 fill group 0, 4 falls in group 1 (3 to 10) and 16 in group 3 (15 to 19),
    // hence 3, 1, 0 and 1. The first gap is 3, so a later completed lesson does not move the next
    // one forward.
    for (int i : {0, 1, 2, 4, 16}) done[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(CompletedInGroup(done, 0), 3);
    EXPECT_EQ(CompletedInGroup(done, 1), 1);
    EXPECT_EQ(CompletedInGroup(done, 2), 0);
    EXPECT_EQ(CompletedInGroup(done, 3), 1);
    EXPECT_EQ(NextLesson(done), 3);
    std::vector<bool> all(20, true);
    EXPECT_EQ(NextLesson(all), 0);  // everything done: the first lesson again
    // The argument is a zero-based index and the text is one-based, so 8 becomes "09" and 19
    // becomes "20".
    EXPECT_EQ(TwoDigits(0), "01");
    EXPECT_EQ(TwoDigits(8), "09");
    EXPECT_EQ(TwoDigits(19), "20");
}

TEST(LearningRules, ChapterCountTakesTheRussianPluralForm) {
    // The last two digits decide before the last one: 11, 12, 14 and 111 take the "many" form
    // although they end in 1, 2 or 4. 21 and 101 have a key apart from that of exactly 1.
    const std::pair<int, const char*> cases[] = {
        {1, "play.chapters_one"},   {2, "play.chapters_few"},    {4, "play.chapters_few"},
        {5, "play.chapters_many"},  {9, "play.chapters_many"},   {11, "play.chapters_many"},
        {12, "play.chapters_many"}, {14, "play.chapters_many"},  {21, "play.chapters_ending_one"},
        {22, "play.chapters_few"},  {111, "play.chapters_many"}, {101, "play.chapters_ending_one"},
        {0, "play.chapters_many"},
    };
    for (const auto& [n, key] : cases) EXPECT_EQ(ChapterCountKey(n), key) << n;
}

TEST(LearningRules, EachChapterLeadsToItsExercises) {
    // Ids match exactly, case included, so "Goal" finds nothing. A clock chapter has no exercises
    // and answers nullopt, just like an unknown id, which is why the loop over the reference names
    // it as an exception.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"goal", 0},        {"opening", 0},         {"dice", 1},
        {"head", 1},        {"closed", 2},          {"six", 2},
        {"bearing", 3},     {"result", 3},          {"clock", std::nullopt},
        {"", std::nullopt}, {"Goal", std::nullopt},
    };
    for (const auto& [id, group] : cases) EXPECT_EQ(ExerciseGroup(id), group) << id;
    // Every chapter of the reference is in the table.
    for (const auto& chapter : TrainingLessons::Reference())
        EXPECT_TRUE(ExerciseGroup(chapter.Id()) || chapter.Id() == "clock") << chapter.Id();
}

TEST(LearningRules, WaysBack) {
    // The flag matters for Game alone among these cases: a lesson group keeps the return without
    // it, and Home drops it even with it.
    EXPECT_TRUE(LibraryKeepsReturn(ScreenId::LessonGroup, false));
    EXPECT_TRUE(LibraryKeepsReturn(ScreenId::Game, true));
    EXPECT_FALSE(LibraryKeepsReturn(ScreenId::Game, false));
    EXPECT_FALSE(LibraryKeepsReturn(ScreenId::Home, true));
    EXPECT_FALSE(LibraryKeepsReturn(ScreenId::RuleChapter, false));

    // Keep means the origin already stored stays in force, so moving between the list and a
    // chapter does not overwrite where the reader came from.
    EXPECT_EQ(RulesReturnFrom(ScreenId::Rules), RulesOrigin::Keep);
    EXPECT_EQ(RulesReturnFrom(ScreenId::RuleChapter), RulesOrigin::Keep);
    EXPECT_EQ(RulesReturnFrom(ScreenId::Game), RulesOrigin::Game);
    EXPECT_EQ(RulesReturnFrom(ScreenId::AccountSettings), RulesOrigin::Settings);
    EXPECT_EQ(RulesReturnFrom(ScreenId::Information), RulesOrigin::Information);
    EXPECT_EQ(RulesReturnFrom(ScreenId::Lessons), RulesOrigin::Library);
    EXPECT_EQ(RulesReturnFrom(ScreenId::Home), RulesOrigin::Library);

    // originOnline, onlineHasMatch, wasOrdinaryLocal, localNowLesson
    EXPECT_EQ(DecideGameReturn(true, false, false, false), GameReturn::Home);
    EXPECT_EQ(DecideGameReturn(true, true, false, true), GameReturn::ShowOrigin);
    // Training resumes when an ordinary local game was left and a lesson now occupies the local
    // match; with either condition missing the origin is shown.
    EXPECT_EQ(DecideGameReturn(false, false, true, true), GameReturn::ResumeTraining);
    EXPECT_EQ(DecideGameReturn(false, false, true, false), GameReturn::ShowOrigin);
    EXPECT_EQ(DecideGameReturn(false, false, false, true),
              GameReturn::ShowOrigin);  // a lesson stays a lesson
}

TEST(LearningRules, TheRulesDocumentIsOfferedOnlyAtAnHttpsAddress) {
    EXPECT_EQ(RulesDocumentLink(std::string("https://velmo.example/rules.pdf")),
              "https://velmo.example/rules.pdf");
    for (const char* refused :
         {"http://velmo.example/rules.pdf", "HTTPS://velmo.example/rules.pdf", "/rules.pdf", "rules.pdf", "",
          "javascript:alert(1)", "https://", "file:///etc/passwd", "ftp://velmo.example/rules.pdf"})
        EXPECT_EQ(RulesDocumentLink(std::string(refused)), std::nullopt) << refused;
    EXPECT_EQ(RulesDocumentLink(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velmo::learning
