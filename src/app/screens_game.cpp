// How the composition root serves the game screen.
#include "app/velmo_screens.h"
#include "sessions/match_session.h"
#include "shell/velmo_app.h"

namespace velmo {

void VelmoScreens::BuildGame() {}

void VelmoScreens::ShowGame() {
    app.ShowGame();
}
void VelmoScreens::ShowGameMenu() {
    app.ShowGameMenu();
}

void VelmoScreens::LateUpdate() {
    app.GameLateUpdate();
}

void VelmoScreens::InitializeGame() {
    app.InitializeSocial();
}

void VelmoScreens::GamePanelClosing(platform::ui2d::Node*) {
    if (IMatchSession* bound = app.moveChoiceSession) {
        app.moveChoiceSession = nullptr;
        bound->CancelMoveChoice();
    }
    app.ClosePrecisionBindings();
}

}  // namespace velmo
