#pragma once
// The "History" section: the player's online matches page by page, each row with its opponent,
// result and date, the replay of a match that is over or the way back into one still open, and the
// block button under a row whose opponent is a real account. It keeps the pages read so far and the
// cursor of the next one.
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "services/meta_records.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class ShellServices;
class GamePanel;
class SectionPage;

class ReplayScreen;

class HistoryScreen {
public:
    explicit HistoryScreen(ScreenContext context);

    // The replays the rows open (same family; set once when the screens are built).
    void SetReplays(ReplayScreen& value) { replays = &value; }

    // Opens the section from its first page.
    void ShowHistory();
    platform::Routine LoadHistory(SectionPage::Page page, bool more);
    void RenderHistory();
    // Another account signed in, or none: the rows read for the last one go.
    void AccountCleared() { metaHistory.clear(); }

    std::vector<MetaHistoryEntry> metaHistory;
    std::string metaHistoryCursor;

private:
    ShellServices& services;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
    ReplayScreen* replays = nullptr;
};

}  // namespace velmo
