#pragma once
// One interactive lesson: a fixed position, a fixed roll and a goal the player's whole turn must reach.

#include <memory>
#include <string>

#include "rules/lesson_text.h"

namespace velmo {

// A lesson of the training library. Built only by `TrainingLessons` and never changed; the objects
// and their texts live for the whole process and keep their addresses. The id is the stem of the
// lesson's catalogue keys ("lesson." + id + ".title" / ".objective" / ".hint" / ".explanation") and of
// its stored progress keys.
class TrainingLesson {
public:
    struct Texts {
        std::unique_ptr<const LessonText> title;
        std::unique_ptr<const LessonText> objective;
        std::unique_ptr<const LessonText> hint;
        std::unique_ptr<const LessonText> explanation;
    };

    TrainingLesson(std::string id, Texts texts) : id(std::move(id)), texts(std::move(texts)) {}

    const std::string& Id() const noexcept { return id; }
    const LessonText& Title() const noexcept { return *texts.title; }
    const LessonText& Objective() const noexcept { return *texts.objective; }
    const LessonText& Hint() const noexcept { return *texts.hint; }
    const LessonText& Explanation() const noexcept { return *texts.explanation; }

private:
    std::string id;
    Texts texts;
};

}  // namespace velmo
