/*
 * Finds the keyed text for a lesson or chapter by the address of its text object, through a map
 * built on the first lookup. An equal copy of a text object is therefore not found.
 */
#include "localisation/learning_copy.h"

#include <unordered_map>

#include "common/errors.h"
#include "localisation/l.h"
#include "rules/training_lessons.h"

namespace velmo {

namespace {

using CopyMap = std::unordered_map<const LessonText*, UiText>;

void Add(CopyMap& map, const LessonText& text, std::string key) {
    // emplace leaves an existing entry alone and reports false, so an object shared by two lessons
    // or fields raises instead of silently keeping the first key.
    if (!map.emplace(&text, L::T(key)).second)
        throw InvalidOperationError("Lesson text mapped twice: " + key);
}

const CopyMap& Map() {
    // The map stores addresses, so the training content must keep its text objects in place for as
    // long as lookups happen.
    static const CopyMap map = [] {
        CopyMap result;
        for (const auto& lesson : TrainingLessons::All()) {
            const std::string prefix = "lesson." + lesson.Id() + ".";
            Add(result, lesson.Title(), prefix + "title");
            Add(result, lesson.Objective(), prefix + "objective");
            Add(result, lesson.Hint(), prefix + "hint");
            Add(result, lesson.Explanation(), prefix + "explanation");
        }
        for (const auto& chapter : TrainingLessons::Reference()) {
            const std::string prefix = "rule." + chapter.Id() + ".";
            Add(result, chapter.Title(), prefix + "title");
            Add(result, chapter.Body(), prefix + "body");
        }
        return result;
    }();
    return map;
}

}  // namespace

UiText LearningCopy::For(const LessonText& value) {
    return For(&value);
}

UiText LearningCopy::For(const LessonText* value) {
    const auto& map = Map();
    // Null takes the same path as an unknown object and ends in the same error.
    const auto it = value ? map.find(value) : map.end();
    if (it == map.end()) throw ArgumentError("Unknown lesson or rule text.", "value");
    return it->second;
}

}  // namespace velmo
