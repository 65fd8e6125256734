#pragma once
// What a screen is built from: the app's shared frame and state (the services and stores, the
// canvas and screen root, the board view, the clock and device, the section frame and the game
// panel) and the navigator that opens the other screens. A screen keeps both for its whole life,
// which is the app object's.

namespace velmo {

class Navigator;
class VelmoApp;

struct ScreenContext {
    VelmoApp& App;
    Navigator& Nav;
};

}  // namespace velmo
