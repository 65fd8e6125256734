#pragma once
// What a screen is built from: the owners of what the screens share and the navigator that opens
// the other screens. A screen keeps references to the ones it uses, for its whole life, which is the
// app object's; it reaches nothing else of the app.
namespace velmo {

class GamePanel;
class HomeState;
class LookKeeper;
class MatchHost;
class Navigator;
class ScreenFrame;
class SectionPage;
class ShellOperations;
class ShellServices;

struct ScreenContext {
    Navigator& Nav;
    ShellServices& Services;  // the backend client, stores, device, clock, board view, routines
    ScreenFrame& Frame;       // the current screen, its roots, the factory of controls
    HomeState& Home;          // the ranked queue's run and the offline setup's choice
    MatchHost& Match;         // the sessions, the active one, the HUD
    LookKeeper& Looks;        // the saved and previewed look
    GamePanel& Panel;         // the one modal sheet
    SectionPage& Section;     // the section page and its ways back
    ShellOperations& Shell;   // what the app itself does for the screens
};

}  // namespace velmo
