#pragma once
// The app's composition root: which class serves which screen. It builds every screen of one app
// object from the app's shared frame and the navigator (itself), and serves the navigator, the
// life cycle's events, the look's operations, the audio switches, the held invitation, the
// account's record, the first run's introduction and support's drafts with them. Only the game's
// programs and their tests link it.
#include <memory>
#include <optional>
#include <string>

#include "app/game/game_screens.h"
#include "shell/account_operations.h"
#include "shell/audio_preferences.h"
#include "shell/first_run_operations.h"
#include "shell/invite_operations.h"
#include "shell/look_operations.h"
#include "shell/navigator.h"
#include "shell/screen_context.h"
#include "shell/support_operations.h"

namespace velmo {

class BlockedPlayersScreen;
class CollectionScreen;
class EmailAccessScreen;
class FriendInvites;
class FriendsScreen;
class GameScreen;
class GameStart;
class HistoryScreen;
class HomeScreen;
class InformationScreen;
class LadderScreen;
class LessonsLibraryScreen;
class ProfileScreen;
class RankedQueue;
class ReplayScreen;
class RulesReferenceScreen;
class SeasonScreens;
class SessionExpiry;
class SettingsScreen;
class SupportScreen;
class VelmoApp;

class VelmoScreens final : public ScreenSet,
                           public LookOperations,
                           public AudioPreferences,
                           public InviteOperations,
                           public AccountOperations,
                           public FirstRunOperations,
                           public SupportOperations {
public:
    explicit VelmoScreens(VelmoApp& app);
    ~VelmoScreens() override;
    VelmoScreens(const VelmoScreens&) = delete;
    VelmoScreens& operator=(const VelmoScreens&) = delete;

    // The screens of an app built with Make.
    static VelmoScreens& Of(VelmoApp& app);
    // What VelmoAppPlatform::Screens takes.
    static std::unique_ptr<ScreenSet> Make(VelmoApp& app);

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

    // Home, the game's start and the ranked queue.
    void ShowHomeScreen() override;
    void StartLesson(int index, bool showBrief) override;
    void StartRanked() override;
    void StartNewTraining() override;
    void ResumeTraining() override;
    void ShowLessonBrief() override;
    void ShowOfflineSetup(const UiText& feedback) override;
    // The first run's introduction, served by the game's start.
    bool AddFirstRunLessonCompletionActions() override;
    void OpenOnlineMatch(const std::string& id) override;
    HomeScreen& Home() { return play->Home(); }
    GameStart& Start() { return play->Start(); }
    RankedQueue& Queue() { return play->Queue(); }

    // The game screen.
    void ShowGame() override;
    void ShowGameMenu() override;
    GameScreen& Game() { return play->Game(); }

    // Match history, replays, standings and seasons.
    void ShowHistory() override;
    void OpenReplay(const std::string& matchId) override;
    void ShowRankedOverview() override;
    void ShowSeasonAwards() override;
    void ShowSeasonResults(long season) override;
    HistoryScreen& History() { return *history; }
    ReplayScreen& Replay() { return *replay; }
    LadderScreen& Ladder() { return *ladder; }
    SeasonScreens& Seasons() { return *seasons; }

    // The account.
    void ShowProfile() override;
    void ShowEmailLogin() override;
    void ShowEmailLogin(Callback signedIn) override;
    void ShowAccountData(const ApiAccount& account, bool fresh, Callback back) override;
    void ShowSessionEnded() override;
    void ShowMatchNotRestoredWhenFree() override;
    // The account's record, served by the profile.
    void SyncAccount(const ApiAccount& account) override;
    // Its screens (the classes are declared here, defined in src/screens).
    EmailAccessScreen& EmailAccess() { return *emailAccessScreen; }
    ProfileScreen& Profile() { return *profileScreen; }
    SessionExpiry& Expiry() { return *sessionExpiry; }

    // Settings, the collection and the look.
    void ShowSettings() override;
    void ShowUnifiedSettings(bool language, bool preserveReturn) override;
    void ShowLanguageSettings() override;
    void ReturnToSettings() override;
    void ShowCollectionScreen(bool fromGame, bool keepPreview) override;
    void ReturnFromCollection() override;
    void ShowAvatarCollection() override;
    // Its screens (tests reach them here).
    SettingsScreen& Settings() { return *settings; }
    CollectionScreen& Collection() { return *collection; }
    // The look's operations, served by the app's look keeper.
    void CancelCosmeticPreview() override;
    void ApplySkin(BoardSkin id) override;
    void EquipCosmetic(CosmeticSlot slot, const std::string& id) override;
    CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) override;
    // The audio switches, served by the settings.
    void SetAudioPreference(const char* key, bool enabled) override;

    // Friends, blocked players and invitations.
    void ShowFriends() override;
    void ShowBlockedPlayers() override;
    void ConfirmBlockContact(const std::string& accountId, const std::string& displayName,
                             Callback returnToOrigin) override;
    void CreateInvite(std::optional<std::string> friendId) override;
    void JoinInviteDialog() override;
    // The held invitation, served by the invitations.
    void WithdrawHeldInvite() override;
    // This family's screens (tests reach them here).
    FriendsScreen& Friends() { return *friends; }
    FriendInvites& Invites() { return *invites; }
    BlockedPlayersScreen& BlockedPlayers() { return *blocked; }

    // Support, About, the lessons library and the rules reference.
    void ShowSupport() override;
    void NewSupportTicket(const std::string& category, const std::string& matchId,
                          const std::string& targetId, Callback back, const std::string& sanctionId) override;
    // Support's drafts, served by the support screen.
    SupportDraftStore& SupportDrafts() override;
    void ShowInformation() override;
    void ShowComponentControls() override;
    void ShowRulesReference() override;
    void ShowTrainingLibrary() override;
    void ConfirmResetLessons() override;
    SupportScreen& Support() { return *support; }
    InformationScreen& Information() { return *information; }
    LessonsLibraryScreen& Lessons() { return *lessons; }
    RulesReferenceScreen& Rules() { return *rules; }

private:
    // What every screen is built from: the app's owners and this navigator.
    ScreenContext context;

    // Home, the game's start, the ranked queue and the game screen, built first (and gone last).
    std::unique_ptr<GameScreens> play;

    // Match history, replays, standings and seasons: its screens, how they are built and its part of the
    // events.
    void BuildHistory();
    void HistoryAccountCleared();
    std::unique_ptr<HistoryScreen> history;
    std::unique_ptr<ReplayScreen> replay;
    std::unique_ptr<LadderScreen> ladder;
    std::unique_ptr<SeasonScreens> seasons;

    // The account: its screens, how they are built and its part of the events.
    void BuildAccount();
    std::unique_ptr<EmailAccessScreen> emailAccessScreen;
    std::unique_ptr<ProfileScreen> profileScreen;
    std::unique_ptr<SessionExpiry> sessionExpiry;

    // Settings, the collection and the look: its screens, how they are built and its part of the events.
    void BuildSettings();
    void InitializeSettings();
    std::unique_ptr<CollectionScreen> collection;
    std::unique_ptr<SettingsScreen> settings;

    // Friends, blocked players and invitations: its screens, how they are built and its part of the events.
    void BuildSocial();
    void SocialAccountCleared();
    std::unique_ptr<FriendInvites> invites;
    std::unique_ptr<BlockedPlayersScreen> blocked;
    std::unique_ptr<FriendsScreen> friends;

    // Support, About, the lessons library and the rules reference: its screens, how they are built and its
    // part of the events.
    void BuildSupport();
    std::unique_ptr<SupportScreen> support;
    std::unique_ptr<InformationScreen> information;
    std::unique_ptr<LessonsLibraryScreen> lessons;
    std::unique_ptr<RulesReferenceScreen> rules;
};

}  // namespace velmo
