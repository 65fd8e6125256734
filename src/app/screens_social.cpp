// How the composition root serves friends, blocked players and invitations.
#include "app/velmo_screens.h"
#include "shell/velmo_app.h"

namespace velmo {

void VelmoScreens::BuildSocial() {}

void VelmoScreens::ShowFriends() {
    app.ShowFriends();
}
void VelmoScreens::ShowBlockedPlayers() {
    app.ShowBlockedPlayers();
}
void VelmoScreens::ConfirmBlockContact(const std::string& accountId, const std::string& displayName,
                                       Callback returnToOrigin) {
    app.ConfirmBlockContact(accountId, displayName, std::move(returnToOrigin));
}
void VelmoScreens::CreateInvite(std::optional<std::string> friendId) {
    app.CreateInvite(std::move(friendId));
}
void VelmoScreens::JoinInviteDialog() {
    app.JoinInviteDialog();
}
void VelmoScreens::WithdrawHeldInvite() {
    app.WithdrawHeldInvite();
}

void VelmoScreens::SocialAccountCleared() {
    app.metaInvite.reset();
    app.metaInviteOwner.clear();
}

}  // namespace velmo
