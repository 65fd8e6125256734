// How the composition root serves the account.
#include "app/velmo_screens.h"
#include "shell/velmo_app.h"

namespace velmo {

void VelmoScreens::BuildAccount() {}

void VelmoScreens::ShowProfile() {
    app.ShowProfile();
}
void VelmoScreens::ShowEmailLogin() {
    app.ShowEmailLogin();
}
void VelmoScreens::ShowEmailLogin(Callback signedIn) {
    app.ShowEmailLogin(std::move(signedIn));
}
void VelmoScreens::ShowAccountData(const ApiAccount& account, bool fresh, Callback back) {
    app.ShowAccountData(account, fresh, std::move(back));
}
void VelmoScreens::ShowSessionEnded() {
    app.ShowSessionEnded();
}
void VelmoScreens::ShowMatchNotRestoredWhenFree() {
    app.ShowMatchNotRestoredWhenFree();
}
void VelmoScreens::SyncAccount(const ApiAccount& account) {
    app.SyncAccount(account);
}

void VelmoScreens::RestoreExpiredMatch(const std::string& matchId, const std::string& account) {
    app.StartRoutine(app.RestoreExpiredMatch(matchId, account));
}

}  // namespace velmo
