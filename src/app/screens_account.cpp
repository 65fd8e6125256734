// How the composition root serves the account.
#include "app/velmo_screens.h"
#include "screens/account/email_access_screen.h"
#include "screens/account/profile_screen.h"
#include "screens/account/session_expiry.h"
#include "shell/shell_services.h"

namespace velmo {

// The email screen comes first because the other two are built with a reference to it; in another
// order the dereference would hit an empty pointer. It is also declared first, so it is destroyed
// after both of them.
void VelmoScreens::BuildAccount() {
    emailAccessScreen = std::make_unique<EmailAccessScreen>(context);
    // The profile receives this object before settings, social and support are built, so its
    // constructor must not call entries that those families serve.
    profileScreen = std::make_unique<ProfileScreen>(context, *emailAccessScreen, *this, *this);
    sessionExpiry = std::make_unique<SessionExpiry>(context, *emailAccessScreen);
}

void VelmoScreens::ShowProfile() {
    profileScreen->ShowProfile();
}
void VelmoScreens::ShowEmailLogin() {
    emailAccessScreen->ShowEmailLogin();
}
void VelmoScreens::ShowEmailLogin(Callback signedIn) {
    emailAccessScreen->ShowEmailLogin(std::move(signedIn));
}
void VelmoScreens::ShowAccountData(const ApiAccount& account, bool fresh, Callback back) {
    profileScreen->ShowAccountData(account, fresh, std::move(back));
}
void VelmoScreens::ShowSessionEnded() {
    sessionExpiry->ShowSessionEnded();
}
void VelmoScreens::ShowMatchNotRestoredWhenFree() {
    sessionExpiry->ShowMatchNotRestoredWhenFree();
}
void VelmoScreens::SyncAccount(const ApiAccount& account) {
    profileScreen->SyncAccount(account);
}

// The session expiry's call yields a routine, which the app's services are given to run; the
// caller gets no result back.
void VelmoScreens::RestoreExpiredMatch(const std::string& matchId, const std::string& account) {
    context.Services.StartRoutine(sessionExpiry->RestoreExpiredMatch(matchId, account));
}

}  // namespace velmo
