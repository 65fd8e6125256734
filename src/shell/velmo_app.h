#pragma once
// VelmoApp: the root of the running game, one component on the app's host for the whole process.
// Its creation step (Awake) configures the screen and creates every long-lived component, in a fixed
// order; one frame after it the home screen shows. Every frame it watches the online turn clock and
// the back key; late in every frame it drives the game screen's triggers. It owns the one active
// match session, forwards the board's gestures to it and turns every session change into a board
// snapshot, a HUD refresh and feedback sounds.
//
// One class, its members split by feature: the life cycle, main loop, back key and routing live in
// velmo_app.cpp; screens and the section frame in velmo_app_screens.cpp; the game panel in
// game_panel.cpp; the home, game and section screens in the files of the features that own them.
// Every screen change goes through NewScreen. Main thread only.
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "platform/device/device.h"
#include "platform/ui2d/handle.h"
#include "rules/bot_difficulty.h"
#include "rules/cosmetic_look.h"
#include "rules/game_state.h"
#include "services/api_error.h"
#include "services/meta_records.h"
#include "services/support_draft_store.h"
#include "sessions/board_snapshot.h"
#include "sessions/local_game_summary.h"
#include "shell/navigator.h"
#include "shell/screen_id.h"
#include "ui/board_skin.h"
#include "ui/cosmetic_choice.h"
#include "ui/ui_role.h"

namespace velmo {

struct MetaReplayFrame;
struct PublicReleaseInformation;
struct NewSupportRequest;
struct SupportReplyRequest;
struct SupportPageReply;
struct SupportTicketReply;
struct SupportThreadReply;
struct SupportMessageReply;
class ReplayCursor;
class ReplayPanelView;
struct SeasonAwardList;
struct SeasonArtList;
struct SeasonArtReply;
struct SeasonAwardReply;
struct ClosedSeasonReply;
struct ClosedSeasonEntryReply;

namespace platform {
class ComponentHost;
class FramePacer;
class IClock;
class InputFrame;
class ISecureStringStorage;
namespace gfx {
class Scene;
}
namespace ui2d {
class Canvas;
class Node;
class ScrollView;
class TextLabel;
}  // namespace ui2d
}  // namespace platform

class AccountPreferenceSync;
class AutoTurnFinish;
class BoardView;
class CollectionSectionView;
class CosmeticDefinition;
class GameHud;
class GamePanelLayout;
class IconButton;
class IMatchSession;
class InputBar;
class IPreferenceStore;
class ListRow;
class FormInputField;
class SecureSessionStore;
class LessonText;
class LocalMatchController;
class LocalizedTextLabel;
class MatchSocialController;
class OnlineMatchController;
class PlayDiagnostics;
class PrimaryCapsule;
class RematchCoordinator;
class SectionFlow;
class SectionShell;
class TextAction;
class UiControl;
class UiFactory;
class KeyboardOcclusion;
class UiScreenRoot;
class UiSlider;
class VelmoApiClient;
class VelmoAudio;
struct VelmoAudioServices;

// What the app is made of on this platform. Everything but the optional fields is required.
struct VelmoAppPlatform {
    platform::ComponentHost* Host = nullptr;   // the app object: every long-lived component lives here
    platform::ui2d::Canvas* Canvas = nullptr;  // the interface layer's canvas
    platform::IDevice* Device = nullptr;
    const platform::InputFrame* Input = nullptr;
    platform::FramePacer* Pacer = nullptr;
    platform::gfx::Scene* Scene = nullptr;  // the board's 3D scene
    IPreferenceStore* Preferences = nullptr;
    platform::IClock* Clock = nullptr;
    platform::ISecureStringStorage* SecureStorage = nullptr;
    std::filesystem::path DataFolder;           // saves ("training-v1.json")
    std::optional<std::string> AppConfig;       // the "AppConfig" resource; none when it is missing
    std::shared_ptr<VelmoAudioServices> Audio;  // none: the game runs without sound
    std::function<void()> Quit;                 // ends the application (the back key on Home)
    std::function<void(bool)> SetVerticalSync;  // optional
    // The soft keyboard is up, or the selected object is a text field with input focus. Empty: read
    // from the device and the canvas.
    std::function<bool()> TextEntryActive;
    // Ends the editing of the selected text field, when one is selected. Empty: deselect it.
    std::function<void()> EndTextEditing;
    // Builds the screens the app shows (the app's composition root); required.
    std::function<std::unique_ptr<ScreenSet>(VelmoApp&)> Screens;
};

class VelmoApp final : public platform::Component {
public:
    // Stored keys and fixed tables.
    static constexpr const char* LookKey = "cosmetic-look.v1";
    static constexpr const char* BoardSkinKey = "board-skin";
    static const std::array<int, 5> LessonGroupStarts;

    // Screen-sleep values (the platform's): never sleep and the system setting.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSleepSetting = -2;

    // Records of the section screens; each is defined by the feature that uses it.
    struct EmailAccessFlow;
    struct StoredLook;
    using PublicReleaseInformation = ::velmo::PublicReleaseInformation;
    using SeasonAwardList = ::velmo::SeasonAwardList;
    using SeasonArtList = ::velmo::SeasonArtList;
    using SeasonArtReply = ::velmo::SeasonArtReply;
    using SeasonAwardReply = ::velmo::SeasonAwardReply;
    using ClosedSeasonReply = ::velmo::ClosedSeasonReply;
    using ClosedSeasonEntryReply = ::velmo::ClosedSeasonEntryReply;
    using NewSupportRequest = ::velmo::NewSupportRequest;
    using SupportReplyRequest = ::velmo::SupportReplyRequest;
    using SupportPageReply = ::velmo::SupportPageReply;
    using SupportTicketReply = ::velmo::SupportTicketReply;
    using SupportThreadReply = ::velmo::SupportThreadReply;
    using SupportMessageReply = ::velmo::SupportMessageReply;
    using MetaReplayFrame = ::velmo::MetaReplayFrame;

    using Callback = std::function<void()>;
    using Rect = platform::ui2d::Handle<platform::ui2d::Node>;
    using Label = platform::ui2d::Handle<LocalizedTextLabel>;

    explicit VelmoApp(VelmoAppPlatform platform);
    ~VelmoApp() override;

    // Platform steps.
    void Awake() override;       // the creation step
    void Start() override;       // begins the first-frame routine
    void Update() override;      // clock warning, back key
    void LateUpdate() override;  // the game screen's triggers
    void OnPause() override { PauseChanged(true); }
    void OnResume() override { PauseChanged(false); }
    // The window's focus is not a pause: the game goes on; only what the player must see waits.
    void OnApplicationFocus(bool focused) override { applicationFocused = focused; }
    void OnDestroy() override;

    const VelmoAppPlatform& Platform() const { return platform; }
    // How screens open one another, and what the life cycle tells them.
    Navigator& Nav() { return *screens; }
    ScreenEvents& Events() { return *screens; }
    ScreenSet& Screens() { return *screens; }

    // --- Life cycle, main loop and routing (velmo_app.cpp) ---
    void ApplyGamePreferences();
    void MatchChanged();
    void RefreshSleepPolicy(bool force);
    void ResumeAccountMatch();
    void SessionExpired();
    // Confirms the drafted turn, finishing a landing that still plays first.
    void ConfirmTurn();
    // The ended sign-in (session_expiry.cpp): the notice, the sign-in it offers, and the match it
    // keeps for the next sign-in.
    void ShowSessionEnded();
    void SignInAfterExpiry();
    platform::Routine RestoreExpiredMatch(std::string id, std::string account);
    void ShowMatchNotRestoredWhenFree();
    std::optional<std::string> matchBeforeAccountChange;
    std::optional<std::string> expiredMatch;
    bool matchNotRestoredNotice = false;
    void ShellLocaleChanged();
    void CheckClockWarning();
    void HandleBackKey();
    void PauseChanged(bool paused);
    // The sleep value the current state asks for.
    int WantedSleepPolicy() const;

    // What the clock check looks at, and whether it warns now (it remembers the warned turn and the
    // time of the next check).
    struct ClockCheck {
        bool Paused = false;
        bool OnGame = false;
        bool OnlineActive = false;
        bool HasPosition = false;
        bool OwnTurn = false;
        bool Finished = false;
        std::optional<double> Remaining;
        std::string MatchId;
        int Ply = -1;
    };
    bool ClockWarningDue(const ClockCheck& check, double now);
    // A move made by the own side (or by either side on one device) is confirmed audibly.
    static bool ConfirmSoundDue(int audiblePly, int ply, bool hasPreviousView, bool finished,
                                int previousPlayer, int ownPlayer, bool hotseat);
    // The late step's result card and route picker conditions.
    bool ResultCardDue() const;
    bool RoutePickerDue() const;
    void GameLateUpdate();

    // --- Screens and the section frame (velmo_app_screens.cpp) ---
    void NewScreen(ScreenId id);
    int BeginMeta(ScreenId id, const UiText& title, Callback back, bool tabs);
    int BeginLearningScreen(ScreenId id, const UiText& title, Callback back);
    bool MetaAlive(int generation) const;
    platform::Routine MetaSession(int generation, std::function<void(bool)> done);
    // GET `path` and read the body as a T; a bare JSON array (array = true) is read as the field
    // "items" of T. completed(value, none) or completed(none, error).
    template <typename T>
    platform::Routine MetaGet(std::string path, std::function<void(std::optional<T>, UiText)> completed,
                              bool array);
    // The parsing half of MetaGet, on a reply body.
    template <typename T>
    static std::pair<std::optional<T>, UiText> ReadMetaReply(const std::string& body, bool array);
    platform::ui2d::Node& MetaRow(const std::string& name, float height);
    LocalizedTextLabel& MetaText(const UiText& text, float height, bool heading);
    LocalizedTextLabel& MetaText(const std::string& text, float height, bool heading);
    UiControl& MetaButton(const UiText& title, Callback action, bool primary);
    UiControl& MetaActions(const UiText& first, Callback firstAction, const UiText& second,
                           Callback secondAction, bool primary);
    void MetaFailure(const UiText& error, Callback retry);
    void MetaNotice(const UiText& message);
    void MetaDivider(platform::ui2d::Node& row);
    void MetaClear();
    LocalizedTextLabel& SectionLabel(const UiText& text, platform::ui2d::Node& rect, float size, UiRole role,
                                     bool heading, int alignment);
    UiControl& SectionAction(const UiText& title, platform::ui2d::Node& rect, Callback action, bool primary,
                             UiRole role);
    platform::ui2d::Node& MakeSectionScroll(platform::ui2d::Node& parent, const std::string& name,
                                            platform::ui2d::ScrollView*& scroll);
    static UiText MetaPlayerName(const std::string& name);
    static UiText MetaDate(const std::string& text);
    static UiText LeagueName(const std::string& league);
    bool TryMetaBack();
    Callback CaptureMetaReturn();
    void ReloadMeta();
    void NavigateProfileSection(const std::string& key);
    // The first frame: one frame after the creation step, the safe area, then Home.
    platform::Routine FirstFrame();

    // --- The game panel (game_panel.cpp) ---
    platform::ui2d::Node& OpenGamePanel(const UiText& title, const UiText& subtitle, bool precision,
                                        bool section);
    void FinishGamePanel(float contentHeight);
    void CloseDialog();
    LocalizedTextLabel& GamePanelText(platform::ui2d::Node& parent, const std::string& name,
                                      const UiText& value, float y, float height, float size, bool heading);
    TextAction& GamePanelTextAction(platform::ui2d::Node& parent, const std::string& name,
                                    const UiText& value, Callback pressed, float x, float y, float width,
                                    float height);
    UiControl& GamePanelAction(const std::string& name, const UiText& value, Callback pressed, bool primary,
                               int row);
    void GamePanelToggle(const std::string& name, const UiText& label, bool initial,
                         std::function<void(bool)> changed, float y);
    void GamePanelDivider(platform::ui2d::Node& parent, float y);
    ListRow& GamePanelRow(const std::string& name, const UiText& label, Callback pressed, float y);
    InputBar& FormPanel(const std::string& name, const UiText& title, const UiText& description,
                        const std::string& fieldName, const UiText& placeholder,
                        const std::string& actionName, const UiText& action,
                        std::function<void(const std::string&)> submit, int contentType, int limit,
                        bool multiline);
    float GamePanelWidth() const;
    float GamePanelTarget() const;
    float PrecisionButtonHeight() const { return GamePanelTarget(); }
    static float LearningHeight(platform::ui2d::TextLabel& label, const UiText& value, float minimum,
                                float padding);
    void RestoreBackgroundActions();

    // --- Replays, match history (src/screens) ---
    void OpenReplay(const std::string& matchId);
    platform::Routine LoadReplay(std::string matchId, int generation);
    void BuildReplay(const std::optional<MatchReply>& final, const std::vector<MetaReplayEvent>& events);
    platform::Routine LoadHistory(int generation, bool more);
    void RenderHistory();
    static UiText HistoryResult(const MetaHistoryEntry& match);
    void ShowReplayBoard(const std::string& matchId, const MatchReply& final);
    void SetReplayFrame(int index, bool animate);
    platform::Routine ReplayPlayback(Rect owner);
    void ToggleReplay();
    void UpdateReplayControls();
    void SeekReplayTurn(int direction);
    // The opening of a section that loads: the frame, then the loading text (a 64-high row).
    int OpenSection(ScreenId id, const UiText& title, Callback back, bool tabs, const char* loadingKey);
    // A child of a section row stretched over it less the insets (interface units).
    static platform::ui2d::Node& SectionInset(const std::string& name, platform::ui2d::Node& parent,
                                              float left, float right, float top, float bottom);
    // The timeline's handler: a turn start by the slider's value.
    void SeekReplayTimeline(float value);
    // Hands a frame's snapshot (when there is one) to the board and brings the panel up to date.
    void ShowReplaySnapshot(const BoardSnapshotPtr& snapshot);
    // --- Ladder and seasons (src/screens) ---
    void ShowLadder();
    platform::Routine LoadRanked(int generation);
    platform::Routine LoadProvisionalPage(
        int generation, std::int64_t season, int after,
        std::function<void(std::optional<std::vector<MetaRankingEntry>>, UiText)> completion);
    void ShowSeasonGuide(const MetaRanking& own);
    platform::Routine LoadSeasonAwards(int generation);
    static UiText AwardStatus(const SeasonAwardReply& award);
    void ShowSeasonArtPreview();
    platform::Routine LoadSeasonArtPreview(int generation);
    platform::Routine LoadSeasonResults(long season, int generation);
    void SeasonResultRow(const ClosedSeasonEntryReply& entry);

    // --- E-mail sign-in, profile and account data, support, About (src/screens) ---
    void ShowEmailLogin(Callback signedIn);
    void LinkProfileEmail(const std::string& account);
    bool EmailAccessCurrent(const std::shared_ptr<EmailAccessFlow>& flow, platform::ui2d::Node* modal) const;
    void ShowEmailAddress(std::shared_ptr<EmailAccessFlow> flow);
    static bool ValidEmail(const std::string& email);
    void RequestEmailAccessCode(std::shared_ptr<EmailAccessFlow> flow, Rect modal, const std::string& email,
                                platform::ui2d::Handle<UiControl> send, Label feedback);
    void ShowEmailCode(std::shared_ptr<EmailAccessFlow> flow, const std::string& challenge, bool linking);
    void UseAnotherEmail(std::shared_ptr<EmailAccessFlow> flow);
    void ShowEmailConflict(std::shared_ptr<EmailAccessFlow> flow);
    platform::Routine LoadProfile(int generation);
    void RenderProfile(const ApiAccount& account, bool fresh, const UiText& failure);
    void SyncAccount(const ApiAccount& account);
    void RenameProfile(const ApiAccount& account, bool fresh);
    void ShowAccountData(const ApiAccount& account, bool fresh, Callback back);
    void ExportProfile();
    void ConfirmLogout();
    void ConfirmDeleteAccount();
    void ClearMetaAccount();
    void ShowRankedRestrictions();
    platform::Routine LoadRankedRestrictions(int generation);
    platform::Routine LoadSupport(int generation, bool more);
    void ShowSupportTopics();
    static UiText SupportTopic(const std::string& topic);
    static UiText SupportStatus(const std::string& status);
    void NewSupportTicket(const std::string& category, const std::string& matchId,
                          const std::string& targetId, Callback back, const std::string& sanctionId);
    void OpenSupportThread(const std::string& id);
    platform::Routine LoadSupportThread(std::string id, int generation);
    void ReplySupportThread(const std::string& id);
    void ConfirmDiscardSupportDraft(const std::string& scope, std::shared_ptr<SupportDraftStore::Draft> draft,
                                    platform::ui2d::Handle<FormInputField> input);
    void InformationLink(const UiText& title, const std::string& url);
    void ShowComponentLicenses();
    void ShowComponentReference();
    SupportDraftStore& SupportDrafts();

    // --- The lesson brief (game/screen/lesson_guide.cpp) ---
    void ShowLessonBrief();

    // --- Friend invitations (screens/friend_invites.cpp) ---
    // An open invitation (none) or one addressed to a friend's account id.
    void CreateInvite(std::optional<std::string> friendId);
    void JoinInviteDialog();
    void ShowInvite(std::shared_ptr<const MetaInviteReceipt> invite);
    // Ends the invitation held on the backend and forgets it (the player went into another game).
    void WithdrawHeldInvite();
    // Hands the code to the share bridge; the bridge's failure is thrown to the caller.
    void ShareInvite(const std::string& code);
    // Follows one held invitation until it is joined, ends or is no longer held.
    platform::Routine PollInvite(std::shared_ptr<const MetaInviteReceipt> invite, std::string owner);
    // The caption above every screen, then the match, unless the account changed meanwhile.
    platform::Routine AnnounceFriendMatch(std::string matchId, std::string account);

    // --- Members of the screens that plug into this frame (their own features' files) ---
    void ShowGame();
    void ShowGameMenu();
    UiText GameMenuSubtitle();
    void ConfirmRestart();
    void ConfirmResignation();
    void ShowPrecisionMove();
    static void SetPrecisionAvailability(UiControl& control, bool enabled);
    void ShowMatchResult();
    // The result card and the lesson guide (src/game: match_result_card.cpp, lesson_guide.cpp).
    bool ResultOutcome(bool& won, bool& mars) const;
    void AddResultStat(const std::string& name, const UiText& caption, const std::string& value, float& y);
    platform::Routine LoadMatchRating(std::string id, Label label);
    void AddLessonGoalControl();
    void UpdateLessonGuide();
    void ShowLessonCompletion();
    void ShowMoveChoices();
    void ValidateMoveChoices();
    void RefreshPrecisionInput();
    void PrecisionChanged();
    void ClosePrecisionBindings();
    void ShowComponentControls();
    void ShowCollectionScreen(bool fromGame, bool keepPreview);
    void ReturnFromCollection();
    // The collection screen (screens/collection_screen.cpp): slot changes rebuild the screen and keep
    // its return; every tapped item is previewed at once; the award load drops a stale answer.
    void CancelCosmeticPreview();
    void ChangeCollectionSlot(CosmeticSlot slot, bool fromGame);
    void ChooseCosmetic(const std::string& id);
    void ApplySelectedCosmetic();
    void ApplySelectedCollection();
    void PreviewSelectedCosmetic();
    void RebuildCollectionChoices();
    void RefreshCollectionSelection();
    platform::Routine LoadCollectionAwards(int epoch, std::string owner);
    void ShowBoardPreview();
    // Look changes (screens/look_operations.cpp). Equip* save and notify the settings sync.
    void EquipCollection(const std::string& id);
    void PreviewCosmetic(CosmeticSlot slot, const std::string& id);
    void ApplySkin(BoardSkin id);
    void PresentSkin(BoardSkin id);
    void SelectCollectionSkin(BoardSkin value);
    // The picture of the saved badge: the account's own badge, else a granted award of the collection.
    CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) const;
    static UiText CosmeticDescription(const CosmeticDefinition& item);
    static std::string KindForSlot(CosmeticSlot slot);
    static CosmeticSlot SlotForKind(std::string_view kind);
    void ShowHistory();
    void ShowEmailLogin();
    void InitializeCosmetics();
    // The saved look (screens/saved_look.cpp).
    CosmeticLook ReadSavedLook();
    void SaveLook(const CosmeticLook& look, bool notify);
    void PresentLook(const CosmeticLook& look);
    CosmeticLook DisplayLook() const;
    void RestoreOwnerArtForIdentity();
    void CosmeticIdentityChanged();
    static CosmeticLook PreferenceLook(const MetaPreferences& preferences);
    // The synced settings (screens/settings_sync.cpp).
    MetaPreferences ReadDevicePreferences();
    void ApplyAccountPreferences(const MetaPreferences& value, bool fromPending,
                                 std::function<bool()> current, std::function<void(UiText)> completed);
    void SetAudioPreference(const char* key, bool enabled);
    void InitializeSettingsSync();
    // The settings screen (screens/settings_screen.cpp).
    void ShowAccountSettings();
    void ShowAccountSettings(bool restore);
    void ShowCloudSettings(bool restore);
    void RefreshSettingsControls();
    void OpenSettingsData();
    platform::Routine LoadSettingsData(int generation);
    platform::ui2d::Node& SettingsSlot(platform::ui2d::Node& parent, const std::string& name, float& y,
                                       float height);
    void SettingsHeading(platform::ui2d::Node& parent, const UiText& text, float& y);
    void SettingsToggle(platform::ui2d::Node& parent, const std::string& name, const UiText& text,
                        std::function<bool()> get, std::function<void(bool)> set, float& y, float target,
                        const UiText& detail);
    void SettingsChoice(platform::ui2d::Node& parent, const std::string& name, const UiText& text,
                        const std::vector<UiText>& choices, std::function<int()> get,
                        std::function<void(int)> set, float& y, float target,
                        const std::vector<std::string>& names);
    ListRow& SettingsRow(platform::ui2d::Node& parent, const std::string& name, const UiText& text,
                         Callback action, float& y, float height);
    LocalizedTextLabel& SettingsDetail(ListRow& row, const UiText& text);
    void SettingsNote(platform::ui2d::Node& parent, const UiText& text, float& y, float height);
    static void SettingsDivider(platform::ui2d::Node& row);
    void InitializeSocial();
    // The reactions panel of an online game (game/screen/reactions_panel.cpp).
    void ShowReactions();
    void InitializeTurnFinisher();
    void CancelTurnFinisher();
    void DisposeHud();
    void UpdateHudClocks();
    void UpdateHud();
    void SetHudPanelOpen(bool open);
    void CollapseHudSun();
    // Screens reached from the return and reload tables.
    void ShowTrainingLibrary();
    void ShowBlockedPlayers();
    // The blocked players (screens/blocked_players_screen.cpp).
    platform::Routine LoadBlockedPlayers(int generation, bool more);
    bool BlockedPlayersCurrent(int generation, const std::string& owner) const;
    void RenderBlockedPlayers(int generation, const UiText& feedback, bool loadFailed);
    void UnblockPlayer(int generation, const MetaBlockedContact& contact);
    void ShowRankedOverview();
    void ReturnToSettings();
    void ShowFriends();
    // The friends section (screens/friends_screen.cpp).
    platform::Routine LoadFriends(int generation);
    void SocialAnswer(const std::string& id, bool accept, platform::ui2d::Handle<UiControl> yes,
                      platform::ui2d::Handle<UiControl> no, platform::ui2d::Handle<UiControl> block,
                      Label feedback);
    void FriendIdDialog(bool unblock);
    void ManageFriend(const MetaFriend& entry);
    void ManageFriendDialog(const MetaFriend& entry);
    void ShowSeasonAwards();
    void ShowProfile();
    void ShowInformation();
    void ShowCollection(bool fromGame);
    void ShowSeasonResults(long season);
    void ShowSupport();
    void ShowUnifiedSettings(bool language, bool preserveReturn);
    void ShowLanguageSettings();
    void ShowSettings();
    // Shared between features built apart: the block confirmation (blocked players) opened from the
    // game menu, the history rows and the friend requests; wearing a look item (collection) from the
    // season awards; the profile's avatar choice; the rematch half of the social start-up.
    void ConfirmBlockContact(const std::string& accountId, const std::string& displayName,
                             Callback returnToOrigin);
    void EquipCosmetic(CosmeticSlot slot, const std::string& id);
    void ShowAvatarCollection();
    void InitializeRematchCoordinator();
    // The rematch dialog for a finished source match, and the result card's binding of its rematch
    // control (game/screen/rematch_dialog.cpp).
    void ShowRematch(const std::string& source);
    void BindResultRematch(UiControl& control, const std::string& source);
    // The rules reference and the lessons reset (learning), and the collection opened from settings.
    void ShowRulesReference();
    void ConfirmResetLessons();
    void ShowLessonGroup(int group, Callback back);
    void ShowRuleChapter(int index);
    void ShowRuleExercises(const std::string& chapterId, int chapterIndex);
    // The library whose back leads where `learningReturn` leads (a chapter's exercises).
    void BeginClockExerciseLibrary();
    static UiText LessonGroupTitle(int group);
    static UiText CorpusText(const LessonText& value);
    void ShowCollectionFromSettings();

    // Request full-rate drawing for `seconds` (nothing without a render pacer).
    static void RequestFullRate(float seconds);

    // ===== Fields, in declaration order =====
    std::shared_ptr<EmailAccessFlow> emailAccess;
    std::vector<MetaBlockedContact> blockedPlayers;
    std::string blockedPlayersOwner;
    std::string blockedPlayersCursor;
    bool blockedPlayersBusy = false;
    Callback collectionReturn;
    platform::ui2d::Handle<CollectionSectionView> collectionView;
    CosmeticSlot collectionSlot = CosmeticSlot::Board;
    std::string collectionItem;
    int collectionEpoch = 0;
    std::vector<CosmeticChoice> collectionChoices;
    std::vector<std::shared_ptr<const SeasonAwardReply>> collectionAwards;
    std::shared_ptr<const CosmeticLook> savedLook;
    std::shared_ptr<const CosmeticLook> previewLook;
    std::string cosmeticAccount;
    Rect gamePanelContent;
    Rect gamePanelFooter;
    platform::ui2d::Handle<GamePanelLayout> gamePanelLayout;
    std::vector<platform::ui2d::Handle<PrimaryCapsule>> backgroundActions;
    Callback informationReturn;
    IMatchSession* precisionSession = nullptr;
    // This app's own listening to precisionSession (each app object keeps its own).
    SubscriptionId precisionSubscription = 0;
    bool precisionChooseSource = false;
    bool precisionAwaitingAnimation = false;
    BoardSnapshotPtr precisionObservedSnapshot;
    Callback learningReturn;
    int metaGeneration = 0;
    Rect metaRoot;
    Rect metaContent;
    float metaY = 0;
    std::vector<MetaHistoryEntry> metaHistory;
    std::string metaHistoryCursor;
    std::shared_ptr<const MetaInviteReceipt> metaInvite;  // by identity: the poll runs while it is unchanged
    std::string metaInviteOwner;
    std::vector<std::shared_ptr<const MetaReplayFrame>> metaFrames;
    int metaFrame = 0;
    Label metaReplayCounter;
    Label metaReplayDetail;
    platform::ui2d::Handle<UiControl> metaReplayBack;
    platform::ui2d::Handle<UiControl> metaReplayNext;
    Callback metaBack;
    ScreenId metaNavigationScreen = ScreenId::None;
    platform::ui2d::Handle<SectionShell> sectionShell;
    platform::ui2d::Handle<SectionFlow> metaFlow;
    platform::ui2d::Handle<platform::ui2d::ScrollView> metaScroll;
    bool replayPlaying = false;
    float replayNextAt = 0;
    platform::ui2d::Handle<UiControl> replayPlay;
    platform::ui2d::Handle<UiSlider> replayTimeline;
    platform::ui2d::Handle<ReplayPanelView> replayView;
    std::vector<int> replayTurns;
    std::string replayPresentationSession;
    long replayPresentationRevision = 0;
    std::shared_ptr<ReplayCursor> replayCursor;  // the playback state behind the fields above
    Label inviteFeedback;
    platform::ui2d::Handle<UiControl> inviteCancel;
    Callback settingsReturn;
    IMatchSession* moveChoiceSession = nullptr;
    GameStatePtr moveChoiceState;
    long moveChoiceRevision = 0;
    Label moveChoiceClock;
    Callback rulesReturn;
    long viewedSeason = 0;
    platform::WeakHandle<AccountPreferenceSync> settingsCloud;
    platform::ui2d::Handle<SectionShell> settingsShell;
    std::vector<Callback> settingsRefresh;
    Label settingsAccount;
    Label settingsBoard;
    Rect settingsBoardThumbnail;
    bool chosenHotseat = false;
    GameStatePtr resultShownFor;
    bool resultWasShown = false;
    platform::WeakHandle<MatchSocialController> matchSocial;
    platform::WeakHandle<RematchCoordinator> rematches;
    std::vector<std::shared_ptr<const SupportTicketReply>> supportTickets;
    std::string supportCursor;
    Callback supportReturn;
    std::unique_ptr<SecureSessionStore> supportSecure;  // the device store behind the drafts
    std::unique_ptr<SupportDraftStore> supportDrafts;
    int lessonGuideGeneration = 0;
    platform::WeakHandle<BoardView> Board;
    platform::WeakHandle<LocalMatchController> Training;
    ScreenId CurrentScreen = ScreenId::None;
    platform::WeakHandle<OnlineMatchController> online;
    platform::WeakHandle<VelmoApiClient> api;
    IMatchSession* activeMatch = nullptr;
    Rect canvasRoot;
    Rect safeRoot;
    Rect screenRoot;
    Rect dialog;
    platform::ui2d::Handle<UiScreenRoot> currentScreenRoot;
    std::unique_ptr<UiFactory> ui;
    // How much of the screen the device's soft keyboard covers, installed for the interface.
    std::unique_ptr<KeyboardOcclusion> keyboardOcclusion;
    std::shared_ptr<GameHud> hud;
    platform::WeakHandle<AutoTurnFinish> autoFinish;
    bool pendingWinSound = false;
    BoardSkin skin = BoardSkin::Solstice;
    std::optional<BoardSkin> previewSkin;
    bool returnToGame = false;
    platform::WeakHandle<VelmoAudio> audioFeedback;
    BoardSnapshotPtr previousView;
    bool previousFinished = false;
    int audiblePly = -1;
    int queueGeneration = 0;
    bool queueActive = false;
    bool applicationPaused = false;
    bool applicationFocused = true;
    int appliedSleepPolicy = INT_MIN;
    platform::WeakHandle<PlayDiagnostics> diagnostics;
    float nextClockCheck = 0;
    std::string warnedMatch;
    int warnedPly = -1;

    bool OnlineIsActive() const;
    bool TrainingIsActive() const;
    bool BoardAnimating() const;
    bool TextEntryActive() const;
    void EndTextEditing();

private:
    void BuildInterfaceLayer();
    void SubscribeBoardInput();
    void SubscribeBoardSounds();
    void OnPlaybackChanged();

    VelmoAppPlatform platform;
    std::unique_ptr<ScreenSet> screens;
    std::shared_ptr<void> renderPacingPlatform;  // what the render pacer (on the host) reads
    SubscriptionId preferencesSubscription = 0;
    SubscriptionId localeSubscription = 0;
    bool subscribedPreferences = false;
    bool subscribedLocale = false;
};

}  // namespace velmo

#include "shell/velmo_app_meta_get.inc"
