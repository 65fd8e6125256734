#pragma once
// A sign-in the backend has ended for good (it forgot the session): the notice, the sign-in it
// offers, and the match that was open, opened again after the next sign-in when the backend still
// has it for that account, or the notice that it could not be restored.
#include <string>

#include "platform/core/routine.h"
#include "shell/screen_context.h"

namespace velmo {

class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;

class EmailAccessScreen;

class SessionExpiry {
public:
    // email: the sign-in sheets the notice opens.
    SessionExpiry(ScreenContext context, EmailAccessScreen& email)
        : services(context.Services),
          screenFrame(context.Frame),
          matchHost(context.Match),
          gamePanel(context.Panel),
          nav(context.Nav),
          email(email) {}
    SessionExpiry(const SessionExpiry&) = delete;
    SessionExpiry& operator=(const SessionExpiry&) = delete;

    void ShowSessionEnded();
    // An e-mail sign-in, not the linking of a new guest; afterwards Home unless a game is shown.
    void SignInAfterExpiry();
    // Opens the match of the ended sign-in again when the backend still seats account in it.
    platform::Routine RestoreExpiredMatch(std::string id, std::string account);
    // The notice that the match could not be restored, once nothing else holds Home or the game.
    void ShowMatchNotRestoredWhenFree();

    bool matchNotRestoredNotice = false;  // the notice waits for a free moment

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
    EmailAccessScreen& email;
};

}  // namespace velmo
