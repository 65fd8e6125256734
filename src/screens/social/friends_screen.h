#pragma once
// The "Friends" section: the invitation entry points, incoming friend requests (accept, decline,
// block), the friend list (invite, manage), adding a friend or unblocking by account id, and one
// friend's screen with its remove-or-block sheet. It opens the invitations and the blocked players
// of its own family directly.
#include <string>

#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "services/meta_records.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class BlockedPlayersScreen;
class FriendInvites;
class LocalizedTextLabel;
class Navigator;
class UiControl;
class ShellServices;
class GamePanel;
class SectionPage;

class FriendsScreen {
public:
    FriendsScreen(ScreenContext context, FriendInvites& invites, BlockedPlayersScreen& blocked);

    void ShowFriends();
    platform::Routine LoadFriends(SectionPage::Page page);
    // Accepts or declines a friend request; its three actions wait for the answer, whose failure
    // shows in `feedback`.
    void SocialAnswer(const std::string& id, bool accept, platform::ui2d::Handle<UiControl> yes,
                      platform::ui2d::Handle<UiControl> no, platform::ui2d::Handle<UiControl> block,
                      platform::ui2d::Handle<LocalizedTextLabel> feedback);
    // The account id form: a friend request, or (unblock) the unblocking of that account.
    void FriendIdDialog(bool unblock);
    void ManageFriend(const MetaFriend& entry);
    void ManageFriendDialog(const MetaFriend& entry);

private:
    ShellServices& services;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
    FriendInvites& invites;
    BlockedPlayersScreen& blocked;
};

}  // namespace velmo
