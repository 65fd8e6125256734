#include "app/velmo_screens.h"

#include "game_screen/game_screen.h"
#include "home/game_start.h"
#include "home/home_screen.h"
#include "home/ranked_queue.h"
#include "screens/blocked_players_screen.h"
#include "screens/collection_screen.h"
#include "screens/email_access_screen.h"
#include "screens/friend_invites.h"
#include "screens/friends_screen.h"
#include "screens/history_screen.h"
#include "screens/information_screen.h"
#include "screens/ladder_screen.h"
#include "screens/lessons_library_screen.h"
#include "screens/profile_screen.h"
#include "screens/replay_screen.h"
#include "screens/rules_reference_screen.h"
#include "screens/season_screens.h"
#include "screens/session_expiry.h"
#include "screens/settings_screen.h"
#include "screens/support_screen.h"
#include "shell/velmo_app.h"

namespace velmo {

VelmoScreens::VelmoScreens(VelmoApp& app) : app(app) {
    BuildHome();
    BuildGame();
    BuildHistory();
    BuildAccount();
    BuildSettings();
    BuildSocial();
    BuildSupport();
}

VelmoScreens::~VelmoScreens() = default;

VelmoScreens& VelmoScreens::Of(VelmoApp& app) {
    return static_cast<VelmoScreens&>(app.Screens());
}

std::unique_ptr<ScreenSet> VelmoScreens::Make(VelmoApp& app) {
    return std::make_unique<VelmoScreens>(app);
}

// The events that more than one family of screens answers, in the order they answer them.

void VelmoScreens::Initialize() {
    InitializeSettings();
    InitializeGame();
}

void VelmoScreens::PanelClosing(platform::ui2d::Node* open) {
    GamePanelClosing(open);
    HomePanelClosing(open);
}

void VelmoScreens::AccountCleared() {
    SocialAccountCleared();
    HistoryAccountCleared();
}

}  // namespace velmo
