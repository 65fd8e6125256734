#pragma once
// E-mail sign-in and account linking: the address form, the code form and the conflict sheet in
// the game panel. It keeps the one flow under way; every handler and every reply first checks that
// its sheet is still that flow's.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui2d/handle.h"
#include "screens/account/email_access_flow.h"
#include "shell/screen_context.h"

namespace velmo {

class ShellServices;
class GamePanel;

namespace platform::ui2d {
class Node;
}

class LocalizedTextLabel;
class UiControl;

class EmailAccessScreen {
public:
    using Callback = std::function<void()>;
    using Rect = platform::ui2d::Handle<platform::ui2d::Node>;
    using Label = platform::ui2d::Handle<LocalizedTextLabel>;

    explicit EmailAccessScreen(ScreenContext context)
        : services(context.Services), gamePanel(context.Panel), nav(context.Nav) {}
    EmailAccessScreen(const EmailAccessScreen&) = delete;
    EmailAccessScreen& operator=(const EmailAccessScreen&) = delete;

    // The sign-in that goes on to the ranked queue.
    void ShowEmailLogin();
    // The sign-in (a guest links the address) that goes on with signedIn; none: the profile opens.
    void ShowEmailLogin(Callback signedIn);
    // The profile's "link e-mail" of the signed-in account, when it is still the one signed in.
    void LinkProfileEmail(const std::string& account);
    // The address form of flow (the current one).
    void ShowEmailAddress(std::shared_ptr<EmailAccessFlow> flow);
    static bool ValidEmail(const std::string& email);

    std::shared_ptr<EmailAccessFlow> emailAccess;  // the flow under way; none when the sheets are done

private:
    bool EmailAccessCurrent(const std::shared_ptr<EmailAccessFlow>& flow, platform::ui2d::Node* modal) const;
    void RequestEmailAccessCode(std::shared_ptr<EmailAccessFlow> flow, Rect modal, const std::string& email,
                                platform::ui2d::Handle<UiControl> send, Label feedback);
    void ShowEmailCode(std::shared_ptr<EmailAccessFlow> flow, const std::string& challenge, bool linking);
    void UseAnotherEmail(std::shared_ptr<EmailAccessFlow> flow);
    void ShowEmailConflict(std::shared_ptr<EmailAccessFlow> flow);

    ShellServices& services;
    GamePanel& gamePanel;
    Navigator& nav;
    // Whether the player has been told in this run that the device will not keep the sign-in.
    bool toldSignInNotKept = false;
};

}  // namespace velmo
