#include "app/velmo_screens.h"

#include "home/game_start.h"
#include "home/home_screen.h"
#include "home/ranked_queue.h"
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
