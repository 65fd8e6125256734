#pragma once
// The app object on fakes (AppFixture) for the game's tests: with the game's screens alone (Home, the
// game's start, the ranked queue and the game screen real, the section screens a record:
// GameScreenSet), so that their programs link no section screen. A folder whose programs follow a
// road from the game into a section and back (tests/app) defines VELMO_GAME_FIXTURES_ON_EVERY_SCREEN
// for all of them: the same fixtures then build the app with every screen.
#include "shell/app_fixture.h"

#ifdef VELMO_GAME_FIXTURES_ON_EVERY_SCREEN
#include "app/velmo_screens.h"
#else
#include "game_screen/game_screen_set.h"
#endif

namespace velmo::testing {

#ifdef VELMO_GAME_FIXTURES_ON_EVERY_SCREEN
using GameAppScreens = VelmoScreens;
#else
using GameAppScreens = GameScreenSet;
#endif
class GameAppFixture : public AppFixtureOn<GameAppScreens> {};

}  // namespace velmo::testing
