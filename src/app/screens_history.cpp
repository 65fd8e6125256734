// How the composition root serves match history, replays, standings and seasons.
#include "app/velmo_screens.h"
#include "shell/velmo_app.h"

namespace velmo {

void VelmoScreens::BuildHistory() {}

void VelmoScreens::ShowHistory() {
    app.ShowHistory();
}
void VelmoScreens::OpenReplay(const std::string& matchId) {
    app.OpenReplay(matchId);
}
void VelmoScreens::ShowRankedOverview() {
    app.ShowRankedOverview();
}
void VelmoScreens::ShowSeasonAwards() {
    app.ShowSeasonAwards();
}
void VelmoScreens::ShowSeasonResults(long season) {
    app.ShowSeasonResults(season);
}

void VelmoScreens::HistoryAccountCleared() {
    app.metaHistory.clear();
    app.metaFrames.clear();
}

}  // namespace velmo
