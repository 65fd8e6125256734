#pragma once
// The navigator: how one screen opens another, or asks another for what it alone does, without
// knowing the class behind it. The app's composition root serves it with the screens it builds;
// the shell links none of them. Every entry is the name the rest of the game calls.
#include <functional>
#include <optional>
#include <string>

#include "localisation/ui_text.h"
#include "shell/back_navigation.h"

namespace velmo {

struct ApiAccount;

namespace platform::ui2d {
class Node;
}

class Navigator {
public:
    using Callback = std::function<void()>;

    virtual ~Navigator() = default;

    // Home, the game's start and the ranked queue.
    virtual void ShowHomeScreen() = 0;
    virtual void StartLesson(int index, bool showBrief) = 0;
    virtual void StartRanked() = 0;
    virtual void StartNewTraining() = 0;
    virtual void ResumeTraining() = 0;
    virtual void ShowLessonBrief() = 0;
    // The offline game's setup (level, one device), with a feedback line (empty: none).
    virtual void ShowOfflineSetup(const UiText& feedback) = 0;
    // Opens a match by id; refuses anything but a canonical non-zero GUID.
    virtual void OpenOnlineMatch(const std::string& id) = 0;

    // The game screen.
    virtual void ShowGame() = 0;
    virtual void ShowGameMenu() = 0;

    // Match history, replays, standings and seasons.
    virtual void ShowHistory() = 0;
    virtual void OpenReplay(const std::string& matchId) = 0;
    virtual void ShowRankedOverview() = 0;
    virtual void ShowSeasonAwards() = 0;
    virtual void ShowSeasonResults(long season) = 0;

    // The account: profile, e-mail sign-in, the ended sign-in.
    virtual void ShowProfile() = 0;
    virtual void ShowEmailLogin() = 0;
    virtual void ShowEmailLogin(Callback signedIn) = 0;
    virtual void ShowAccountData(const ApiAccount& account, bool fresh, Callback back) = 0;
    virtual void ShowSessionEnded() = 0;
    virtual void ShowMatchNotRestoredWhenFree() = 0;

    // Settings, the collection and the look.
    virtual void ShowSettings() = 0;
    virtual void ShowUnifiedSettings(bool language, bool preserveReturn) = 0;
    virtual void ShowLanguageSettings() = 0;
    virtual void ReturnToSettings() = 0;
    virtual void ShowCollectionScreen(bool fromGame, bool keepPreview) = 0;
    virtual void ShowAvatarCollection() = 0;

    // Friends and invitations.
    virtual void ShowFriends() = 0;
    virtual void ConfirmBlockContact(const std::string& accountId, const std::string& displayName,
                                     Callback returnToOrigin) = 0;
    // An open invitation (none) or one addressed to a friend's account id.
    virtual void CreateInvite(std::optional<std::string> friendId) = 0;
    virtual void JoinInviteDialog() = 0;

    // Support, About, the lessons library and the rules reference.
    virtual void ShowSupport() = 0;
    virtual void NewSupportTicket(const std::string& category, const std::string& matchId,
                                  const std::string& targetId, Callback back,
                                  const std::string& sanctionId) = 0;
    virtual void ShowInformation() = 0;
    virtual void ShowRulesReference() = 0;
    virtual void ShowTrainingLibrary() = 0;
    virtual void ConfirmResetLessons() = 0;
};

// What the app's life cycle and its shared frame tell the screens that keep state of their own.
class ScreenEvents {
public:
    virtual ~ScreenEvents() = default;

    // The creation step, after the turn finisher: the saved look, settings sync, reactions and
    // rematches.
    virtual void Initialize() = 0;
    // The creation step's last screen part, after the stored online match: the first-run state.
    virtual void InitializeFirstRun() = 0;
    // Late in every frame: the game screen's triggers (the result card, the route picker, precision
    // input).
    virtual void LateUpdate() = 0;
    // A session, the account or the language changed: Home's actions follow.
    virtual void RefreshHomeActions() = 0;
    // The game panel opens over the current screen.
    virtual void PanelOpening() = 0;
    // The open panel (none: no panel was open) is about to close; what it bound lets go.
    virtual void PanelClosing(platform::ui2d::Node* open) = 0;
    // The panel is gone.
    virtual void PanelClosed() = 0;
    // After a sign-in: the match the ended sign-in left open, opened again if the backend still has
    // it for that account.
    virtual void RestoreExpiredMatch(const std::string& matchId, const std::string& account) = 0;
    // The account's own state of the screens is forgotten (sign-out, deletion).
    virtual void AccountCleared() = 0;
};

// The screens of one app object, as the shell sees them.
class ScreenSet : public Navigator, public ScreenEvents, public BackTargets {};

}  // namespace velmo
