// How the composition root serves friends, blocked players and invitations.
#include "app/velmo_screens.h"
#include "screens/social/blocked_players_screen.h"
#include "screens/social/friend_invites.h"
#include "screens/social/friends_screen.h"
#include "shell/screen_context.h"

namespace velmo {

// The friends screen is built with references to the other two, so it comes last. Members are
// declared in the same order, which means it is also destroyed before them.
void VelmoScreens::BuildSocial() {
    invites = std::make_unique<FriendInvites>(context);
    blocked = std::make_unique<BlockedPlayersScreen>(context);
    friends = std::make_unique<FriendsScreen>(context, *invites, *blocked);
}

void VelmoScreens::ShowFriends() {
    friends->ShowFriends();
}
void VelmoScreens::ShowBlockedPlayers() {
    blocked->ShowBlockedPlayers();
}
void VelmoScreens::ConfirmBlockContact(const std::string& accountId, const std::string& displayName,
                                       Callback returnToOrigin) {
    blocked->ConfirmBlockContact(accountId, displayName, std::move(returnToOrigin));
}
void VelmoScreens::CreateInvite(std::optional<std::string> friendId) {
    invites->CreateInvite(std::move(friendId));
}
void VelmoScreens::JoinInviteDialog() {
    invites->JoinInviteDialog();
}
// The game screens receive this object as their invite operations before `invites` is filled, so
// they may call this only after BuildSocial.
void VelmoScreens::WithdrawHeldInvite() {
    invites->WithdrawHeldInvite();
}

// Only the invitations are told that the account was cleared; the friends and blocked players
// screens get no call here.
void VelmoScreens::SocialAccountCleared() {
    invites->AccountCleared();
}

}  // namespace velmo
