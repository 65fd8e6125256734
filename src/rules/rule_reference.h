#pragma once
// One chapter of the rules reference.

#include <memory>
#include <string>

#include "rules/lesson_text.h"

namespace velmo {

// A chapter of the rules reference: a stable id (the stem of its catalogue keys, "rule." + id +
// ".title" / ".body"), a title and a body. Built only by `TrainingLessons`; the text objects live
// for the whole process and keep their addresses.
class RuleReference {
public:
    RuleReference(std::string id, std::unique_ptr<const LessonText> title,
                  std::unique_ptr<const LessonText> body)
        : id(std::move(id)), title(std::move(title)), body(std::move(body)) {}

    const std::string& Id() const noexcept { return id; }
    const LessonText& Title() const noexcept { return *title; }
    const LessonText& Body() const noexcept { return *body; }

private:
    std::string id;
    std::unique_ptr<const LessonText> title;
    std::unique_ptr<const LessonText> body;
};

}  // namespace velmo
