#pragma once
// The profile area: the own profile, renaming, the account-data screen (id, export, sign-out,
// deletion) and the ranked restrictions with their appeal.
#include <functional>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "services/api_records.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class ShellServices;
class MatchHost;
class LookKeeper;
class GamePanel;
class SectionPage;
class ShellOperations;

class EmailAccessScreen;
class LocalizedTextLabel;
class LookOperations;
class SupportOperations;

class ProfileScreen {
public:
    using Callback = std::function<void()>;
    using Label = platform::ui2d::Handle<LocalizedTextLabel>;

    // email: the sign-in sheets the profile's "link e-mail" opens; look: the saved badge's picture;
    // support: the drafts a deleted account leaves.
    ProfileScreen(ScreenContext context, EmailAccessScreen& email, LookOperations& look,
                  SupportOperations& support)
        : services(context.Services),
          matchHost(context.Match),
          lookKeeper(context.Looks),
          gamePanel(context.Panel),
          sectionPage(context.Section),
          shell(context.Shell),
          nav(context.Nav),
          email(email),
          look(look),
          support(support) {}
    ProfileScreen(const ProfileScreen&) = delete;
    ProfileScreen& operator=(const ProfileScreen&) = delete;

    void ShowProfile();
    // Takes the backend's record of the signed-in account (it keeps its own id).
    void SyncAccount(const ApiAccount& account);
    // back: none returns to the profile.
    void ShowAccountData(const ApiAccount& account, bool fresh, Callback back);
    void ExportProfile();
    void ConfirmDeleteAccount();
    void ShowRankedRestrictions();

private:
    platform::Routine LoadProfile(SectionPage::Page page);
    void RenderProfile(const ApiAccount& account, bool fresh, const UiText& failure);
    void RenameProfile(const ApiAccount& account, bool fresh);
    void ConfirmLogout();
    platform::Routine LoadRankedRestrictions(SectionPage::Page page);

    ShellServices& services;
    MatchHost& matchHost;
    LookKeeper& lookKeeper;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    ShellOperations& shell;
    Navigator& nav;
    EmailAccessScreen& email;
    LookOperations& look;
    SupportOperations& support;
};

}  // namespace velmo
