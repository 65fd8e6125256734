#include "rules/training_lessons.h"

#include <stdexcept>

namespace velmo {

namespace {

struct TextRow {
    const char* russian;
    const char* english;
};

struct LessonTextRow {
    const char* id;
    TextRow title;
    TextRow objective;
    TextRow hint;
    TextRow explanation;
};

struct ChapterTextRow {
    const char* id;
    TextRow title;
    TextRow body;
};

constexpr LessonTextRow lessonTexts[] = {
#include "rules/lesson_texts.inc"
};

constexpr ChapterTextRow chapterTexts[] = {
#include "rules/rules_reference_texts.inc"
};

// Every text gets its own object: the localisation layer keys its map by text address.
std::unique_ptr<const LessonText> T(const TextRow& row) {
    return std::make_unique<const LessonText>(row.russian, row.english);
}

struct Content {
    std::vector<TrainingLesson> lessons;
    std::vector<RuleReference> chapters;

    Content() {
        lessons.reserve(std::size(lessonTexts));
        for (const LessonTextRow& row : lessonTexts) {
            lessons.emplace_back(row.id, TrainingLesson::Texts{T(row.title), T(row.objective), T(row.hint),
                                                               T(row.explanation)});
        }
        chapters.reserve(std::size(chapterTexts));
        for (const ChapterTextRow& row : chapterTexts)
            chapters.emplace_back(row.id, T(row.title), T(row.body));
    }
};

const Content& Instance() {
    static const Content content;
    return content;
}

}  // namespace

const std::vector<TrainingLesson>& TrainingLessons::All() {
    return Instance().lessons;
}

const std::vector<RuleReference>& TrainingLessons::Reference() {
    return Instance().chapters;
}

const TrainingLesson* TrainingLessons::Find(std::string_view id) noexcept {
    for (const TrainingLesson& lesson : Instance().lessons) {
        if (lesson.Id() == id) return &lesson;
    }
    return nullptr;
}

}  // namespace velmo
