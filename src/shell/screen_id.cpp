/*
 * Gives a screen id its text from one constant table. The lookup and the stream operator share
 * that table, so a printed id and a looked-up name always agree.
 */
#include "shell/screen_id.h"

#include <array>
#include <ostream>
#include <utility>

namespace velmo {

namespace {

// Adding a screen takes a row here and a larger array size: a 35th row against a size of 34 does
// not compile, but an id left out of the table does, and its name is then empty.
constexpr std::array<std::pair<ScreenId, std::string_view>, 34> Names{{
    {ScreenId::None, ""},
    {ScreenId::Home, "Home"},
    {ScreenId::Starting, "Starting"},
    {ScreenId::Game, "Game"},
    {ScreenId::Collection, "Collection"},
    {ScreenId::BoardPreview, "BoardPreview"},
    {ScreenId::AccountSettings, "AccountSettings"},
    {ScreenId::AccountData, "AccountData"},
    {ScreenId::AccountDeleted, "AccountDeleted"},
    {ScreenId::Profile, "Profile"},
    {ScreenId::RankedRestrictions, "RankedRestrictions"},
    {ScreenId::History, "History"},
    {ScreenId::ReplayLoading, "ReplayLoading"},
    {ScreenId::Replay, "Replay"},
    {ScreenId::Ladder, "Ladder"},
    {ScreenId::SeasonGuide, "SeasonGuide"},
    {ScreenId::SeasonAwards, "SeasonAwards"},
    {ScreenId::SeasonArt, "SeasonArt"},
    {ScreenId::SeasonResults, "SeasonResults"},
    {ScreenId::SeasonResultInfo, "SeasonResultInfo"},
    {ScreenId::Friends, "Friends"},
    {ScreenId::FriendActions, "FriendActions"},
    {ScreenId::BlockedPlayers, "BlockedPlayers"},
    {ScreenId::Support, "Support"},
    {ScreenId::SupportTopics, "SupportTopics"},
    {ScreenId::SupportThread, "SupportThread"},
    {ScreenId::Information, "Information"},
    {ScreenId::Components, "Components"},
    {ScreenId::ComponentControls, "ComponentControls"},
    {ScreenId::ComponentLicenses, "ComponentLicenses"},
    {ScreenId::Lessons, "Lessons"},
    {ScreenId::LessonGroup, "LessonGroup"},
    {ScreenId::Rules, "Rules"},
    {ScreenId::RuleChapter, "RuleChapter"},
}};

}  // namespace

std::string_view ScreenName(ScreenId id) {
    // Rows are found by id, not by position, so their order is free. The views point at string
    // literals and stay valid for the whole run.
    for (const auto& [screen, name] : Names)
        if (screen == id) return name;
    return "";
}

std::ostream& operator<<(std::ostream& out, ScreenId id) {
    return out << ScreenName(id);
}

}  // namespace velmo
