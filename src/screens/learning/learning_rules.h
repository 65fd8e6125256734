#pragma once
// The rules of the lessons library and the rules reference that need no screen: the lesson groups,
// the next lesson, the chapter count word, the exercises of a chapter, where the library and the
// rules lead back to, and the outside rules document link.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/screen_id.h"

namespace velmo::learning {

inline constexpr int GroupCount = 4;

// The first lesson of each group, then the number of lessons.
inline constexpr std::array<int, GroupCount + 1> GroupStarts = {0, 3, 11, 15, 20};

// The group clamped to 0..3.
int ClampGroup(int group);
// The lessons [first, end) of a group (clamped).
std::pair<int, int> GroupLessons(int group);
// The title key of a group: any value but 0, 1 and 2 is the home group.
const char* GroupTitleKey(int group);
// How many lessons of the group are marked in `completed` (indexed by lesson).
int CompletedInGroup(const std::vector<bool>& completed, int group);
// The first lesson not completed; lesson 0 when every lesson is.
int NextLesson(const std::vector<bool>& completed);
// A lesson or chapter number as two digits: 0 -> "01".
std::string TwoDigits(int zeroBasedIndex);

// The Russian plural key of the chapter count ("play.chapters_one" ...).
std::string ChapterCountKey(int count);

// The lesson group holding a chapter's exercises; none: the whole library ("clock" and unknown ids).
std::optional<int> ExerciseGroup(std::string_view chapterId);

// Opening the library clears its way back, unless it comes from a lesson group or a running lesson.
bool LibraryKeepsReturn(ScreenId screen, bool lessonRunning);

// Where the rules reference leads back, chosen by the screen it is opened from.
enum class RulesOrigin {
    Keep,         // moving between the rules screens keeps the return
    Game,         // back to the game and its menu
    Settings,     // back to settings
    Information,  // back to the about screen
    Library,      // the lessons library
};
RulesOrigin RulesReturnFrom(ScreenId screen);

// What the return to a game does once the rules close.
enum class GameReturn {
    Home,            // the online match that was open is gone
    ResumeTraining,  // an ordinary local game was replaced by a lesson meanwhile: resume the save
    ShowOrigin,      // the same session again
};
GameReturn DecideGameReturn(bool originOnline, bool onlineHasMatch, bool wasOrdinaryLocal,
                            bool localNowLesson);

// The rules document address when it may be offered (an absolute https address), else none.
std::optional<std::string> RulesDocumentLink(const std::optional<std::string>& url);

}  // namespace velmo::learning
