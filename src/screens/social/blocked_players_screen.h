#pragma once
// The "BlockedPlayers" section: the accounts the player has blocked, page by page, each with an
// unblock action, and the sheet that blocks a player (opened from the game menu, the history rows
// and the friend requests). It keeps the listed accounts, the account they belong to and the cursor
// of the next page.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "services/meta_records.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class Navigator;
class UiText;
class ShellServices;
class ScreenFrame;
class GamePanel;
class SectionPage;

class BlockedPlayersScreen {
public:
    using Callback = std::function<void()>;

    explicit BlockedPlayersScreen(ScreenContext context);

    void ShowBlockedPlayers();
    platform::Routine LoadBlockedPlayers(SectionPage::Page page, bool more);
    // The section load `page` is still shown, for the signed-in account `owner` it lists.
    bool BlockedPlayersCurrent(SectionPage::Page page, const std::string& owner) const;
    void RenderBlockedPlayers(SectionPage::Page page, const UiText& feedback, bool loadFailed);
    void UnblockPlayer(SectionPage::Page page, const MetaBlockedContact& contact);
    // The block sheet for an account; once blocked, returnToOrigin runs if the screen it was opened
    // on still shows.
    void ConfirmBlockContact(const std::string& accountId, const std::string& displayName,
                             Callback returnToOrigin);

    std::vector<MetaBlockedContact> blockedPlayers;
    std::string blockedPlayersOwner;
    std::string blockedPlayersCursor;
    bool blockedPlayersBusy = false;

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
};

}  // namespace velmo
