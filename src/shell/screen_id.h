#pragma once
// The screens of the game, told apart by this id. Each keeps the name it has in the logs, in the
// node names of its screen root and in the smoke run's screenshots.
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace velmo {

enum class ScreenId : std::uint8_t {
    None,  // before the first screen
    Home,
    Starting,  // the short screen between a start on Home and the game
    Game,
    Collection,
    BoardPreview,
    AccountSettings,
    AccountData,
    AccountDeleted,
    Profile,
    RankedRestrictions,
    History,
    ReplayLoading,
    Replay,
    Ladder,
    SeasonGuide,
    SeasonAwards,
    SeasonArt,
    SeasonResults,
    SeasonResultInfo,
    Friends,
    FriendActions,
    BlockedPlayers,
    Support,
    SupportTopics,
    SupportThread,
    Information,
    Components,
    ComponentControls,
    ComponentLicenses,
    Lessons,
    LessonGroup,
    Rules,
    RuleChapter,
};

// The screen's name ("AccountSettings", ...); "" for None.
std::string_view ScreenName(ScreenId id);
// Test and log output print the name.
std::ostream& operator<<(std::ostream& out, ScreenId id);

}  // namespace velmo
