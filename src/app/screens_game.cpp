// How the composition root serves the game screen.
#include "app/game/game_screens.h"
#include "app/velmo_screens.h"

namespace velmo {

void VelmoScreens::ShowGame() {
    play->ShowGame();
}
void VelmoScreens::ShowGameMenu() {
    play->ShowGameMenu();
}

void VelmoScreens::LateUpdate() {
    play->LateUpdate();
}

}  // namespace velmo
