#pragma once
// Friend invitations: creating (or showing again) the one invitation the device holds, its sheet
// with share, copy and cancel, the poll that follows it, the announcement that opens the match when
// a friend joins, and the join-by-code form. It keeps the held invitation and the account it was
// made for, so that the friends section and the game's start can offer or withdraw it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "services/meta_records.h"
#include "shell/screen_context.h"

namespace velmo {

class LocalizedTextLabel;
class Navigator;
class UiControl;
class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;
class SectionPage;
class ShellOperations;

class FriendInvites {
public:
    explicit FriendInvites(ScreenContext context);

    // An open invitation (none) or one addressed to a friend's account id.
    void CreateInvite(std::optional<std::string> friendId);
    void JoinInviteDialog();
    void ShowInvite(std::shared_ptr<const MetaInviteReceipt> invite);
    // Ends the invitation held on the backend and forgets it (the player went into another game).
    void WithdrawHeldInvite();
    // Hands the code to the share bridge; the bridge's failure is thrown to the caller.
    void ShareInvite(const std::string& code);
    // Follows one held invitation until it is joined, ends or is no longer held.
    platform::Routine PollInvite(std::shared_ptr<const MetaInviteReceipt> invite, std::string owner);
    // The caption above every screen, then the match, unless the account changed meanwhile.
    platform::Routine AnnounceFriendMatch(std::string matchId, std::string account);
    // The signed-in account's state is gone (sign-out, deletion): the held invitation is forgotten.
    void AccountCleared();

    std::shared_ptr<const MetaInviteReceipt> metaInvite;  // by identity: the poll runs while it is unchanged
    std::string metaInviteOwner;
    // The open invitation sheet's state line and cancel action.
    platform::ui2d::Handle<LocalizedTextLabel> inviteFeedback;
    platform::ui2d::Handle<UiControl> inviteCancel;

private:
    // The player's own online game on this device is under way, and the way back to it.
    bool OnlineGameGoesOn() const;
    void ReturnToOnlineGame();

    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    ShellOperations& shell;
    Navigator& nav;
};

}  // namespace velmo
