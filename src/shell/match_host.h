#pragma once
// MatchHost: the match being played, as the app keeps it. It makes the two sessions (the training
// one on this device and the online one) and the turn finisher, and knows which session is the
// active one: only its Bind and Clear operations change that. It holds the game screen's HUD, turns
// every session change into a board snapshot, a HUD refresh and feedback sounds, confirms drafted
// turns, watches the online turn clock, and remembers the online match across account changes.
// Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/weak_handle.h"
#include "sessions/board_snapshot.h"

namespace velmo {

namespace platform {
class ComponentHost;
class IClock;
class IDevice;
}  // namespace platform

class AutoTurnFinish;
class BoardView;
class GameHud;
class IMatchSession;
class IPreferenceStore;
class LocalMatchController;
class OnlineMatchController;
class ScreenEvents;
class VelmoApiClient;
class VelmoAudio;

// What the host works with. The handles belong to the app (they are filled in during its creation
// step, so the host reads them when it needs them); an empty callback does nothing (reads false).
struct MatchHostServices {
    platform::ComponentHost* Host = nullptr;  // where the sessions and the turn finisher live
    platform::IClock* Clock = nullptr;
    IPreferenceStore* Preferences = nullptr;
    platform::IDevice* Device = nullptr;  // the online session's reachability
    std::filesystem::path DataFolder;     // the training session's saves
    const platform::WeakHandle<BoardView>* Board = nullptr;
    const platform::WeakHandle<VelmoAudio>* Audio = nullptr;
    const platform::WeakHandle<VelmoApiClient>* Api = nullptr;
    // The game screen is the current one; the application is paused.
    std::function<bool()> OnGame;
    std::function<bool()> Paused;
    // The app's own reactions to a session change: the sleep value and the board's preferences.
    std::function<void()> RefreshSleepPolicy;
    std::function<void()> ApplyGamePreferences;
};

class MatchHost {
public:
    explicit MatchHost(MatchHostServices services);
    ~MatchHost();
    MatchHost(const MatchHost&) = delete;
    MatchHost& operator=(const MatchHost&) = delete;

    // The screens' events (Home's actions, the expired match's restoring); none: nothing is told.
    void UseEvents(ScreenEvents* events) { this->events = events; }

    // --- Creation ---
    // The two sessions on the host; each change of either is a MatchChanged.
    void CreateSessions();
    // The turn finisher, once.
    void InitializeTurnFinisher();

    // --- The sessions and the active one ---
    const platform::WeakHandle<LocalMatchController>& Training() const { return training; }
    const platform::WeakHandle<OnlineMatchController>& Online() const { return online; }
    const platform::WeakHandle<AutoTurnFinish>& AutoFinish() const { return autoFinish; }
    IMatchSession* ActiveMatch() const { return activeMatch; }
    // The session the board plays from now on (none: no match is active); it replaces the one bound.
    void Bind(IMatchSession* session) { activeMatch = session; }
    void BindTraining();
    void BindOnline();
    void Clear() { activeMatch = nullptr; }
    // The online session stops being the active one (the training session stays bound).
    void ClearOnline();
    bool OnlineIsActive() const;
    bool TrainingIsActive() const;
    // The board still plays something.
    bool BoardAnimating() const;

    // --- Session changes and turns ---
    void MatchChanged();
    // Confirms the drafted turn, finishing a landing that still plays first.
    void ConfirmTurn();
    // A new account (or none): the online session is rebuilt for it and the match it has is bound
    // unless the training session is playing; the match an ended sign-in left open is restored.
    void ResumeAccountMatch();
    // The backend ended the sign-in: the match bound before the account changed is kept, to be
    // restored after the next sign-in.
    void KeepMatchForNextSignIn();
    std::optional<std::string> ExpiredMatch() const { return expiredMatch; }

    // --- The turn finisher and the HUD, which every screen change lets go of ---
    void CancelTurnFinisher();
    const std::shared_ptr<GameHud>& Hud() const { return hud; }
    // The game screen's HUD, in place of any held.
    void AttachHud(std::shared_ptr<GameHud> gameHud);
    // The HUD is disposed and let go.
    void ReleaseHud();
    void DisposeHud();
    void UpdateHudClocks();
    void UpdateHud();
    void SetHudPanelOpen(bool open);
    void CollapseHudSun();

    // --- Match sounds ---
    // What the game screen shows on opening: the bound session's view, ending and ply, so that only
    // later changes sound.
    void RememberOpeningView();
    // The win sound is due when the game ends before the player's eyes; taking it clears it.
    bool PendingWinSound() const { return pendingWinSound; }
    void MarkWinSoundPending() { pendingWinSound = true; }
    bool TakeWinSound() { return std::exchange(pendingWinSound, false); }
    void DropWinSound() { pendingWinSound = false; }
    const BoardSnapshotPtr& PreviousView() const { return previousView; }
    bool PreviousFinished() const { return previousFinished; }
    int AudiblePly() const { return audiblePly; }
    // A move made by the own side (or by either side on one device) is confirmed audibly.
    static bool ConfirmSoundDue(int audiblePly, int ply, bool hasPreviousView, bool finished,
                                int previousPlayer, int ownPlayer, bool hotseat);
    // The board's landings and playback sound.
    void SubscribeBoardSounds();
    void OnPlaybackChanged();

    // --- The turn clock ---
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
    // Every frame: warns once per own online turn in its last ten seconds.
    void CheckClockWarning();

private:
    BoardView* Board() const;
    VelmoAudio* Audio() const;
    VelmoApiClient* Api() const;
    bool OnGame() const { return services.OnGame && services.OnGame(); }

    MatchHostServices services;
    ScreenEvents* events = nullptr;
    platform::WeakHandle<LocalMatchController> training;
    platform::WeakHandle<OnlineMatchController> online;
    platform::WeakHandle<AutoTurnFinish> autoFinish;
    IMatchSession* activeMatch = nullptr;
    std::shared_ptr<GameHud> hud;
    // The match bound before the account changed, and the one an ended sign-in left open.
    std::optional<std::string> matchBeforeAccountChange;
    std::optional<std::string> expiredMatch;
    // Match sounds: the ply heard last, the view before the change, the win sound to come.
    bool pendingWinSound = false;
    BoardSnapshotPtr previousView;
    bool previousFinished = false;
    int audiblePly = -1;
    // The turn clock's warning.
    float nextClockCheck = 0;
    std::string warnedMatch;
    int warnedPly = -1;
};

}  // namespace velmo
