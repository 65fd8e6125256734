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
#include "shell/recorded_sections.h"
#include "shell/screen_context.h"

namespace velmo {
class VelmoApp;
}

namespace velmo::testing {

class GameScreenSet final : public RecordedSections<ScreenSet>,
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

    // The sections (and the screens only the ways back open) are recorded, as RecordedSections does.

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
    ScreenContext context;
    std::unique_ptr<GameScreens> play;
};

}  // namespace velmo::testing
