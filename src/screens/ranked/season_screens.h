#pragma once
// The season screens: the player's awards, the reward art of coming seasons and a closed season's
// final table, each rebuilt from its read whenever it opens. The awards read also fills the app's
// collection awards; a season's table sets the app's viewed season.
#include <functional>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class ShellServices;
class LookKeeper;
class SectionPage;

class LadderScreen;
class LookOperations;
struct SeasonAwardReply;
struct ClosedSeasonEntryReply;

class SeasonScreens {
public:
    using Callback = std::function<void()>;

    SeasonScreens(ScreenContext context, LookOperations& look);

    // The ladder the awards lead back to (same family; set once when the screens are built).
    void SetLadder(LadderScreen& value) { ladder = &value; }

    void ShowSeasonAwards();
    platform::Routine LoadSeasonAwards(SectionPage::Page page);
    static UiText AwardStatus(const SeasonAwardReply& award);
    void ShowSeasonArtPreview();
    platform::Routine LoadSeasonArtPreview(SectionPage::Page page);
    void ShowSeasonResults(long season);
    platform::Routine LoadSeasonResults(long season, SectionPage::Page page);
    void SeasonResultRow(const ClosedSeasonEntryReply& entry);

private:
    ShellServices& services;
    LookKeeper& lookKeeper;
    SectionPage& sectionPage;
    Navigator& nav;
    LookOperations& look;
    LadderScreen* ladder = nullptr;
};

}  // namespace velmo
