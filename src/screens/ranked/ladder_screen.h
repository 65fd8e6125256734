#pragma once
// The "Ladder" section and the season guide: the player's season summary, the season table and the
// provisional table, read from the ranking routes and shown by RankedSectionView.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "services/meta_records.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class ShellServices;
class MatchHost;
class SectionPage;

class SeasonScreens;

class LadderScreen {
public:
    explicit LadderScreen(ScreenContext context);

    // The season screens the guide leads to (same family; set once when the screens are built).
    void SetSeasons(SeasonScreens& value) { seasons = &value; }

    void ShowRankedOverview();
    void ShowLadder();
    platform::Routine LoadRanked(SectionPage::Page page);
    platform::Routine LoadProvisionalPage(
        SectionPage::Page page, std::int64_t season, int after,
        std::function<void(std::optional<std::vector<MetaRankingEntry>>, UiText)> completion);
    void ShowSeasonGuide(const MetaRanking& own);

private:
    ShellServices& services;
    MatchHost& matchHost;
    SectionPage& sectionPage;
    Navigator& nav;
    SeasonScreens* seasons = nullptr;
};

}  // namespace velmo
