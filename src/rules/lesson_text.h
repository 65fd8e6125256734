#pragma once
// The language of lesson content and one lesson or rules-reference text in both languages.

#include <cstdint>
#include <string>

namespace velmo {

// The language of lesson content, as the local session reports it.
enum class TrainingLanguage : std::int32_t { Russian = 0, English = 1 };

// One lesson or rules-reference text in Russian and English.
//
// Texts have identity, not value equality: the localisation layer maps each text object to its
// catalogue key by address, so every lesson and chapter field is its own object. Copying is therefore
// disabled; hold a `const LessonText&` (the objects live for the whole process) or compare addresses.
class LessonText {
public:
    LessonText(std::string russian, std::string english)
        : russian(std::move(russian)), english(std::move(english)) {}

    LessonText(const LessonText&) = delete;
    LessonText& operator=(const LessonText&) = delete;

    const std::string& Russian() const noexcept { return russian; }
    const std::string& English() const noexcept { return english; }

    // The text in the given language; any value other than English gives the Russian text.
    const std::string& In(TrainingLanguage language) const noexcept {
        return language == TrainingLanguage::English ? english : russian;
    }

private:
    std::string russian;
    std::string english;
};

}  // namespace velmo
