/*
 * Answers questions about lessons, chapters and return paths from the arguments and fixed tables
 * alone, keeping no state between calls. Lesson ranges go through ClampGroup and GroupLessons, so
 * a group number out of range cannot read past the table. The screen functions return a decision
 * for the caller to carry out.
 */
#include "screens/learning/learning_rules.h"

#include <algorithm>

#include "localisation/russian_plural.h"
#include "services/account_rules.h"

namespace velmo::learning {

int ClampGroup(int group) {
    return std::clamp(group, 0, GroupCount - 1);
}

std::pair<int, int> GroupLessons(int group) {
    const int g = ClampGroup(group);
    // Group 1 gives {3, 11}. Group 3 gives {15, 20}, its end coming from the extra last entry, so
    // g + 1 stays inside the table.
    return {GroupStarts[static_cast<std::size_t>(g)], GroupStarts[static_cast<std::size_t>(g) + 1]};
}

const char* GroupTitleKey(int group) {
    switch (group) {
        case 0:
            return "play.quick_start";
        case 1:
            return "play.group_dice";
        case 2:
            return "play.group_barriers";
        default:
            return "play.group_home";
    }
}

int CompletedInGroup(const std::vector<bool>& completed, int group) {
    const auto [first, end] = GroupLessons(group);
    int count = 0;
    // A list shorter than the library counts its missing lessons as not completed: with five
    // entries, all true, group 1 gives 2.
    for (int i = first; i < end && i < static_cast<int>(completed.size()); ++i)
        if (completed[static_cast<std::size_t>(i)]) ++count;
    return count;
}

int NextLesson(const std::vector<bool>& completed) {
    const auto it = std::find(completed.begin(), completed.end(), false);
    // An empty list also gives lesson 0, while {true, true, false} gives 2.
    return it == completed.end() ? 0 : static_cast<int>(it - completed.begin());
}

std::string TwoDigits(int zeroBasedIndex) {
    const int n = zeroBasedIndex + 1;
    std::string text = std::to_string(n);
    // Index 8 gives "09" and index 9 gives "10".
    return n >= 0 && n < 10 ? "0" + text : text;
}

std::string ChapterCountKey(int count) {
    // The order matters: 11 ends in 1 but takes the "many" form.
    return RussianPlural::Key("play.chapters", count);
}

std::optional<int> ExerciseGroup(std::string_view chapterId) {
    if (chapterId == "goal" || chapterId == "opening") return 0;
    if (chapterId == "dice" || chapterId == "head") return 1;
    if (chapterId == "closed" || chapterId == "six") return 2;
    if (chapterId == "bearing" || chapterId == "result") return 3;
    return std::nullopt;
}

bool LibraryKeepsReturn(ScreenId screen, bool lessonRunning) {
    return screen == ScreenId::LessonGroup || (screen == ScreenId::Game && lessonRunning);
}

RulesOrigin RulesReturnFrom(ScreenId screen) {
    if (screen == ScreenId::Rules || screen == ScreenId::RuleChapter) return RulesOrigin::Keep;
    if (screen == ScreenId::Game) return RulesOrigin::Game;
    if (screen == ScreenId::AccountSettings) return RulesOrigin::Settings;
    if (screen == ScreenId::Information) return RulesOrigin::Information;
    return RulesOrigin::Library;
}

GameReturn DecideGameReturn(bool originOnline, bool onlineHasMatch, bool wasOrdinaryLocal,
                            bool localNowLesson) {
    // Tested first, because an online game whose match is gone cannot be shown again, whatever the
    // local session holds.
    if (originOnline && !onlineHasMatch) return GameReturn::Home;
    if (wasOrdinaryLocal && localNowLesson) return GameReturn::ResumeTraining;
    return GameReturn::ShowOrigin;
}

std::optional<std::string> RulesDocumentLink(const std::optional<std::string>& url) {
    // A missing address and a refused one both come back as none, so the caller has one case to
    // handle.
    if (!url || !account::IsHttpsLink(*url)) return std::nullopt;
    return url;
}

}  // namespace velmo::learning
