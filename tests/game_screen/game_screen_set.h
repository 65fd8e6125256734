#pragma once
// The app's screens for the game's tests: the real Home, game start, ranked queue and game screen,
// built as the app builds them, and every section screen stood in for by a record. An entry of a
// section (settings, history, the account, friends, support, the lessons library...) opens nothing
// and is written down in order, as its name and then its arguments after a space; the look's
// operations are the app's look keeper's, as in the app. A program built on it links none of the
// section screens.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game/game_screens.h"
#include "shell/account_operations.h"
#include "shell/audio_preferences.h"
#include "shell/invite_operations.h"
#include "shell/look_operations.h"
#include "shell/navigator.h"
#include "shell/screen_context.h"

namespace velmo {
class VelmoApp;
}

namespace velmo::testing {

class GameScreenSet final : public ScreenSet,
                            public LookOperations,
                            public AudioPreferences,
                            public InviteOperations,
                            public AccountOperations {
public:
    explicit GameScreenSet(VelmoApp& app);
    ~GameScreenSet() override;
    GameScreenSet(const GameScreenSet&) = delete;
    GameScreenSet& operator=(const GameScreenSet&) = delete;

    // The screens of an app built with Make.
    static GameScreenSet& Of(VelmoApp& app);
    // What VelmoAppPlatform::Screens takes.
    static std::unique_ptr<ScreenSet> Make(VelmoApp& app);

    HomeScreen& Home() { return play->Home(); }
    GameStart& Start() { return play->Start(); }
    RankedQueue& Queue() { return play->Queue(); }
    GameScreen& Game() { return play->Game(); }

    // What the section screens were asked, in order.
    std::vector<std::string> Opened;
    // The last of them; empty when none was asked.
    std::string LastOpened() const { return Opened.empty() ? std::string() : Opened.back(); }

    // Life-cycle events.
    void Initialize() override;
    void InitializeFirstRun() override;
    void LateUpdate() override;
    void RefreshHomeActions() override;
    void PanelOpening() override;
    void PanelClosing(platform::ui2d::Node* open) override;
    void PanelClosed() override;
    void RestoreExpiredMatch(const std::string& matchId, const std::string& account) override;
    void AccountCleared() override;

    // Home, the game's start, the ranked queue and the game screen: the real screens.
    void ShowHomeScreen() override;
    void StartLesson(int index, bool showBrief) override;
    void StartRanked() override;
    void StartNewTraining() override;
    void ResumeTraining() override;
    void ShowLessonBrief() override;
    void ShowOfflineSetup(const UiText& feedback) override;
    void OpenOnlineMatch(const std::string& id) override;
    void ShowGame() override;
    void ShowGameMenu() override;

    // The sections: recorded.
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
    void ReturnFromCollection() override { Log("ReturnFromCollection"); }
    void ShowBlockedPlayers() override { Log("ShowBlockedPlayers"); }
    void ShowComponentControls() override { Log("ShowComponentControls"); }

    // The look's operations: the app's look keeper's, as the app serves them.
    void CancelCosmeticPreview() override;
    void ApplySkin(BoardSkin id) override;
    void EquipCosmetic(CosmeticSlot slot, const std::string& id) override;
    CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) override;
    // The sound switch: stored and applied as the settings do, and recorded.
    void SetAudioPreference(const char* key, bool enabled) override;
    // The held invitation: recorded.
    void WithdrawHeldInvite() override { Log("WithdrawHeldInvite"); }
    // The account's record: the client's account takes the fetched one, as the profile does, and the
    // call is recorded.
    void SyncAccount(const ApiAccount& account) override;

private:
    void Log(std::string entry) { Opened.push_back(std::move(entry)); }

    ScreenContext context;
    std::unique_ptr<GameScreens> play;
};

}  // namespace velmo::testing
