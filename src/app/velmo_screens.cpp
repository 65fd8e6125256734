/*
 * Builds the screen families of one app object in a fixed order and answers the events that
 * several families share. Make creates the set for an app, and Of finds it again from that app.
 */
#include "app/velmo_screens.h"

#include "screens/social/blocked_players_screen.h"
#include "screens/settings/collection_screen.h"
#include "screens/account/email_access_screen.h"
#include "screens/social/friend_invites.h"
#include "screens/social/friends_screen.h"
#include "screens/history/history_screen.h"
#include "screens/support/information_screen.h"
#include "screens/ranked/ladder_screen.h"
#include "screens/learning/lessons_library_screen.h"
#include "screens/account/profile_screen.h"
#include "screens/history/replay_screen.h"
#include "screens/learning/rules_reference_screen.h"
#include "screens/ranked/season_screens.h"
#include "screens/account/session_expiry.h"
#include "screens/settings/settings_screen.h"
#include "screens/support/support_screen.h"
#include "shell/app/velmo_app.h"

namespace velmo {

// The game screens take this object four times, as look, audio, account and invite operations,
// before the families behind them exist. Their constructors may keep these references but not call
// through them, except for the look's.
VelmoScreens::VelmoScreens(VelmoApp& app) : context(app.Context(*this)) {
    play = std::make_unique<GameScreens>(context, *this, *this, *this, *this);
    BuildHistory();
    BuildAccount();
    BuildSettings();
    BuildSocial();
    BuildSupport();
}

VelmoScreens::~VelmoScreens() = default;

// The cast is unchecked, so the app's screens must have come from Make.
VelmoScreens& VelmoScreens::Of(VelmoApp& app) {
    return static_cast<VelmoScreens&>(app.Screens());
}

std::unique_ptr<ScreenSet> VelmoScreens::Make(VelmoApp& app) {
    return std::make_unique<VelmoScreens>(app);
}

// The events that more than one family of screens answers, in the order they answer them.

void VelmoScreens::Initialize() {
    InitializeSettings();
    play->InitializeGame();
}

// The game screen hears of the closing before the ranked queue does.
void VelmoScreens::PanelClosing(platform::ui2d::Node* open) {
    play->GamePanelClosing(open);
    play->HomePanelClosing(open);
}

void VelmoScreens::AccountCleared() {
    SocialAccountCleared();
    HistoryAccountCleared();
}

}  // namespace velmo
