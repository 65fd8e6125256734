#pragma once
// LearningCopy: the catalogue text of each lesson and rules-reference text object. Lessons map to
// "lesson.<id>.title/objective/hint/explanation", chapters to "rule.<id>.title/body"; the catalogue
// generates its entries under exactly these keys.

#include "localisation/ui_text.h"

namespace velmo {

class LessonText;

class LearningCopy {
public:
    // The keyed text of a lesson or chapter text object of the training content (by identity).
    // Raises ArgumentError("Unknown lesson or rule text.", "value") for any other object or null.
    static UiText For(const LessonText& value);
    static UiText For(const LessonText* value);
};

}  // namespace velmo
