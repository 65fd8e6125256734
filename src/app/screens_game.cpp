// How the composition root serves the game screen.
#include "app/velmo_screens.h"
#include "game_screen/game_screen.h"

namespace velmo {

void VelmoScreens::BuildGame() {
    game = std::make_unique<GameScreen>(context, *this, *this, *this);
}

void VelmoScreens::ShowGame() {
    game->ShowGame();
}
void VelmoScreens::ShowGameMenu() {
    game->ShowGameMenu();
}

void VelmoScreens::LateUpdate() {
    game->GameLateUpdate();
}

void VelmoScreens::InitializeGame() {
    game->Initialize();
}

void VelmoScreens::GamePanelClosing(platform::ui2d::Node*) {
    game->PanelClosing();
}

}  // namespace velmo
