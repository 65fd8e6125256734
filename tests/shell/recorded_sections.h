#pragma once
// The section entries of the navigator (settings, history, the account, friends, support, the
// lessons library...) and the screens only the ways back open, served by a record: each opens
// nothing and is written down in order, as its name and then its arguments after a space. A test's
// navigator derives from it over the interfaces it serves and adds what it does with the others.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/back_navigation.h"
#include "shell/navigator.h"

namespace velmo::testing {

template <class... Interfaces>
class RecordedSections : public Interfaces... {
public:
    using Callback = Navigator::Callback;

    // What the sections were asked, in order.
    std::vector<std::string> Opened;
    // The last of them; empty when none was asked.
    std::string LastOpened() const { return Opened.empty() ? std::string() : Opened.back(); }

    void ShowHistory() override { Log("ShowHistory"); }
    void OpenReplay(const std::string& matchId) override { Log("OpenReplay " + matchId); }
    void ShowRankedOverview() override { Log("ShowRankedOverview"); }
    void ShowSeasonAwards() override { Log("ShowSeasonAwards"); }
    void ShowSeasonResults(long season) override { Log("ShowSeasonResults " + std::to_string(season)); }
    void ShowProfile() override { Log("ShowProfile"); }
    void ShowEmailLogin() override { Log("ShowEmailLogin"); }
    void ShowEmailLogin(Callback) override { Log("ShowEmailLogin signedIn"); }
    void ShowAccountData(const ApiAccount&, bool fresh, Callback) override {
        Log(std::string("ShowAccountData") + (fresh ? " fresh" : ""));
    }
    void ShowSessionEnded() override { Log("ShowSessionEnded"); }
    void ShowMatchNotRestoredWhenFree() override { Log("ShowMatchNotRestoredWhenFree"); }
    void ShowSettings() override { Log("ShowSettings"); }
    void ShowUnifiedSettings(bool language, bool preserveReturn) override {
        Log(std::string("ShowUnifiedSettings") + (language ? " language" : "") +
            (preserveReturn ? " preserveReturn" : ""));
    }
    void ShowLanguageSettings() override { Log("ShowLanguageSettings"); }
    void ReturnToSettings() override { Log("ReturnToSettings"); }
    void ShowCollectionScreen(bool fromGame, bool keepPreview) override {
        Log(std::string("ShowCollectionScreen") + (fromGame ? " fromGame" : "") +
            (keepPreview ? " keepPreview" : ""));
    }
    void ShowAvatarCollection() override { Log("ShowAvatarCollection"); }
    void ShowFriends() override { Log("ShowFriends"); }
    void ConfirmBlockContact(const std::string& accountId, const std::string&, Callback) override {
        Log("ConfirmBlockContact " + accountId);
    }
    void CreateInvite(std::optional<std::string> friendId) override {
        Log("CreateInvite" + (friendId ? " " + *friendId : std::string()));
    }
    void JoinInviteDialog() override { Log("JoinInviteDialog"); }
    void ShowSupport() override { Log("ShowSupport"); }
    void NewSupportTicket(const std::string& category, const std::string&, const std::string&, Callback,
                          const std::string&) override {
        Log("NewSupportTicket " + category);
    }
    void ShowInformation() override { Log("ShowInformation"); }
    void ShowRulesReference() override { Log("ShowRulesReference"); }
    void ShowTrainingLibrary() override { Log("ShowTrainingLibrary"); }
    void ConfirmResetLessons() override { Log("ConfirmResetLessons"); }

    // The screens only the ways back open.
    void ReturnFromCollection() override { Log("ReturnFromCollection"); }
    void ShowBlockedPlayers() override { Log("ShowBlockedPlayers"); }
    void ShowComponentControls() override { Log("ShowComponentControls"); }

protected:
    void Log(std::string entry) { Opened.push_back(std::move(entry)); }
};

}  // namespace velmo::testing
