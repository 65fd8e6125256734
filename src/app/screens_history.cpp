// How the composition root serves match history, replays, standings and seasons.
#include "app/velmo_screens.h"
#include "screens/history/history_screen.h"
#include "screens/history/replay_screen.h"
#include "screens/ranked/ladder_screen.h"
#include "screens/ranked/season_screens.h"
#include "shell/screen_context.h"

namespace velmo {

// History and replay refer to each other, as do ladder and seasons. Each pair is therefore built
// first and joined by setters afterwards, since neither side could receive the other in its
// constructor.
void VelmoScreens::BuildHistory() {
    history = std::make_unique<HistoryScreen>(context);
    replay = std::make_unique<ReplayScreen>(context);
    ladder = std::make_unique<LadderScreen>(context);
    seasons = std::make_unique<SeasonScreens>(context, *this);
    history->SetReplays(*replay);
    replay->SetHistory(*history);
    ladder->SetSeasons(*seasons);
    seasons->SetLadder(*ladder);
}

void VelmoScreens::ShowHistory() {
    history->ShowHistory();
}
void VelmoScreens::OpenReplay(const std::string& matchId) {
    replay->OpenReplay(matchId);
}
void VelmoScreens::ShowRankedOverview() {
    ladder->ShowRankedOverview();
}
void VelmoScreens::ShowSeasonAwards() {
    seasons->ShowSeasonAwards();
}
void VelmoScreens::ShowSeasonResults(long season) {
    seasons->ShowSeasonResults(season);
}

// History and replay both receive the account's clearing; the ladder and the seasons get no call
// here. AccountCleared runs this after the social part, so the invitations have been told by then.
void VelmoScreens::HistoryAccountCleared() {
    history->AccountCleared();
    replay->AccountCleared();
}

}  // namespace velmo
