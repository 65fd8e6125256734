#pragma once
// InformationScreen: the "Information" (about) screen with the release's links, the packaged
// licence notices, and the interface's two gallery screens (the controls and the component
// reference). It owns About's way back.
#include <functional>
#include <string>

#include "localisation/ui_text.h"
#include "shell/screen_context.h"

namespace velmo {

class ShellServices;
class ScreenFrame;
class SectionPage;

class LookOperations;

class InformationScreen {
public:
    using Callback = std::function<void()>;

    InformationScreen(ScreenContext context, LookOperations& look);

    void ShowInformation();
    void ShowComponentLicenses();
    // The controls page, its list at the top or, rebuilt for a new look, where it stood (scroll).
    void ShowComponentControls(float scroll = 0);
    void ShowComponentReference();

private:
    // A link of the release record, offered only at an https address.
    void InformationLink(const UiText& title, const std::string& url);

    ShellServices& services;
    ScreenFrame& screenFrame;
    SectionPage& sectionPage;
    Navigator& nav;
    LookOperations& look;
};

}  // namespace velmo
