#pragma once
// The lesson library and the rules reference.

#include <string_view>
#include <vector>

#include "rules/rule_reference.h"
#include "rules/training_lesson.h"

namespace velmo {

// Static content, built together the first time either list is read and never changed afterwards;
// every reference it hands out (lessons, chapters, their text objects) stays valid for the process.
class TrainingLessons {
public:
    TrainingLessons() = delete;

    // The 20 lessons in library order, from "first-route" to "finish-with-mars".
    static const std::vector<TrainingLesson>& All();
    // The 9 rules chapters in reading order: goal, opening, dice, head, closed, six, bearing, result,
    // clock.
    static const std::vector<RuleReference>& Reference();

    // The lesson with this id (exact comparison), or nullptr.
    static const TrainingLesson* Find(std::string_view id) noexcept;
};

}  // namespace velmo
