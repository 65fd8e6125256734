#pragma once
// OnlineMatchController: the session of a match that the backend owns. It mirrors the latest match
// snapshot that passed every check (owner, order, dice signatures, the pinned commitment, the seat,
// the pinned nonce, the position), lets the device user draft a turn locally, and sends commands
// (ready, turn, resignation) whose effect it learns only from a later snapshot. Board motion between
// two snapshots is replayed from the match's event log through the rules engine; a finished match's
// dice are audited against the revealed seed.
//
// A component of the host: Update is the per-frame step (event stream pump, account and network
// checks); the synchronisation runs as timed routines. Main thread only. Every completion compares
// the binding generation and drops its result when the binding has moved on.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.h"
#include "common/preference_store.h"
#include "localisation/ui_text.h"
#include "platform/core/component.h"
#include "platform/device/network_reachability.h"
#include "rules/random_proof.h"
#include "rules/rules_engine.h"
#include "services/api_error.h"
#include "services/api_records.h"
#include "services/meta_records.h"
#include "sessions/board_presentation.h"
#include "sessions/drafting_session.h"
#include "sessions/match_session.h"
#include "sessions/online_event_feed.h"
#include "sessions/online_match_records.h"
#include "sessions/snapshot_check.h"
#include "sessions/turn_draft.h"

namespace velmo {

class VelmoApiClient;
template <typename T>
struct Awaited;
namespace platform {
class IClock;
}

class OnlineMatchController final : public platform::Component,
                                    public DraftingSession<OnlineMatchController>,
                                    private ITurnDraftHost {
    friend class DraftingSession<OnlineMatchController>;

public:
    struct Services {
        const platform::IClock* Clock = nullptr;  // required: real time since start-up
        IPreferenceStore* Preferences = nullptr;  // required: the match keys
        // Empty: always reachable by local network.
        std::function<platform::NetworkReachability()> Reachability{};
        OnlineEventFeedOpener OpenEvents{};  // empty: the client's event stream at its API origin
    };

    static constexpr int MaxMessagesPerFrame = 16;
    static constexpr double SilenceLimitSeconds = 15;
    static constexpr std::int64_t MaxMotionGap = 64;

    explicit OnlineMatchController(Services services);
    ~OnlineMatchController() override;

    // ---- IMatchSession (the drafting gestures: DraftingSession) ----
    Event<>& Changed() override { return changed; }
    Event<>& UserMoveCompleted() override { return userMoveCompleted; }
    bool SupportsAutoFinish() const override { return true; }
    GameStatePtr State() const override { return state; }
    velmo::Dice Dice() const override { return dice; }
    BoardSnapshotPtr Snapshot() const override { return snapshot; }
    std::string Status() const override { return status ? status.Resolve() : std::string(); }
    bool CanUndo() const override;
    bool CanConfirm() const override;
    bool IsFinished() const override;
    std::string OpponentLabel() const override;
    std::string OwnLabel() const override;
    std::string OwnClock() const override { return Clock(ownPlayer); }
    std::string OpponentClock() const override { return Clock(Opponent(ownPlayer)); }
    int CurrentPlayerIndex() const override;
    std::vector<int> RemainingDice() const override;
    bool ShouldFastForwardPresentation() const override;

    void Confirm() override;

    // ---- further members shared with the offline session ----
    std::string ModeLabel() const;
    std::string ConnectionLabel() const;
    int OwnOff() const;
    int OpponentOff() const;
    std::string TurnLabel() const;
    std::string LastAction() const;
    std::optional<double> ActiveTurnSecondsRemaining() const;

    // ---- binding ----
    // Binds match `id` for the client's signed-in account and starts synchronisation. Raises
    // ArgumentError("id") unless the id is a canonical non-zero GUID, InvalidOperationError without a
    // signed-in account.
    void Begin(VelmoApiClient& client, const std::string& id);
    // Binds the match stored for this account and server, if any.
    bool TryResume(VelmoApiClient& client);
    // Restarts synchronisation of the bound match, keeping the draft and queued commands.
    void ResumeConnection();
    // Forgets the bound match without publishing; the stored keys stay.
    void ClearSession();
    static std::string ReferenceKey(const VelmoApiClient& client);
    // Forgets what this device keeps to verify one match of an account (reference key as given by
    // ReferenceKey): the match's commitment and nonce pins, and the account's reference to the
    // match when it names that match. For a match that can never be verified again (the backend
    // has it no more for the account, or the account is gone). Saves the store.
    static void ForgetMatchKeys(IPreferenceStore& store, const std::string& referenceKey,
                                const std::string& matchId);
    // The same for whatever match the account's reference names, and the reference itself.
    static void ForgetAccountMatch(IPreferenceStore& store, const std::string& referenceKey);
    bool HasMatch() const { return matchId.has_value(); }
    const std::string& MatchId() const;
    bool EventStreamConnected() const { return events && events->Connected(); }
    bool IsHalted() const { return binding == Binding::Halted; }
    bool IsConnected() const { return connected; }

    // Reactions pushed by the event stream.
    Event<const SocialReactionPage&>& ReactionsReceived() { return reactionsReceived; }
    bool FinalRandomAuditComplete() const { return finalRandomAuditComplete; }
    bool FinalRandomVerified() const { return finalRandomVerified; }

    // Queues a resignation (whoever is to move).
    void Resign();

    // ---- labels and result ----
    int OwnPlayerIndex() const;
    std::optional<std::string> OpponentAccountId() const;
    bool NeedsAttention() const;
    std::string AttentionTitle() const;
    std::string AttentionText() const;
    std::optional<std::string> FinishReason() const;
    std::optional<int> WinnerPlayerIndex() const;
    bool IsRanked() const { return document && document->ranked; }
    std::string ResultSummary() const;
    // The last accepted snapshot; none before the first.
    const std::optional<MatchReply>& Document() const { return document; }

    // ---- component steps ----
    void Update() override;
    void OnPause() override;
    void OnResume() override;
    void OnDestroy() override;
    // Follows language changes while enabled.
    void OnEnable();
    void OnDisable();

    // ---- pure helpers ----
    // The board motion from `initial` to `expected` told by the events after `after` through
    // `through`; false when the log does not lead there by legal turns.
    static bool TryMotion(const std::vector<MetaReplayEvent>* events, std::int64_t after,
                          std::int64_t through, const GameStatePtr& initial, velmo::Dice initialDice,
                          const BoardSnapshot* displayed, const GameStatePtr& expected,
                          velmo::Dice expectedDice, std::vector<BoardMoveStep>& steps, bool& rolled,
                          std::vector<BoardPassNotice>& forcedPasses);
    // The events of a presentation-events reply, which must be a JSON array; none otherwise.
    static std::optional<std::vector<MetaReplayEvent>> ParseMotionEvents(std::string_view body);
    static bool SamePosition(const BoardSnapshot& snapshot, const GameState& state);
    // Raises InvalidOperationError unless the position has 24 points, and the position's own errors.
    static GameStatePtr Position(const PositionReply& value);
    static RandomProof Proof(const MatchReply& value);

private:
    // Whether the binding runs: paused with the app, or stopped for good by a failed check.
    enum class Binding : std::uint8_t { Live, Suspended, Halted };
    // The snapshot fetch: none running, one on its way, or one being applied (input waits for it).
    enum class FetchPhase : std::uint8_t { Idle, Fetching, Applying };
    // Marks a fetch running for its lifetime and releases it however the fetch ends.
    class FetchGuard {
    public:
        FetchGuard(OnlineMatchController& session, int owner);
        ~FetchGuard();
        FetchGuard(const FetchGuard&) = delete;
        FetchGuard& operator=(const FetchGuard&) = delete;

    private:
        OnlineMatchController& session;
        int owner;
    };

    double Now() const;
    // What the snapshot check of a fetch started under generation `owner` compares against.
    SnapshotPins Pins(int owner) const;
    platform::NetworkReachability ReadReachability() const;
    std::optional<std::string> CurrentAccountId() const;
    std::string CommitmentKey() const;
    std::string NonceKey() const;
    void StopEverything();
    void StartEvents();
    void StopEvents();
    void ReceiveSocialFrame(const std::string& json);
    void BeginOpponentIdentityLookup();

    platform::Routine InitializeAndObserve();
    platform::Routine Observe(int ownerGeneration);
    platform::Routine Fetch();
    // Posts a command ("turns", "resign", "ready") of the bound match; the reply arrives later.
    std::shared_ptr<Awaited<EmptyReply>> PostCommand(const std::string& action, std::string json);
    platform::Routine SubmitPending();
    platform::Routine SubmitResignation();
    platform::Routine SendReady(int ownerGeneration);
    platform::Routine ReadMotionEvents(std::int64_t after,
                                       std::shared_ptr<std::optional<std::vector<MetaReplayEvent>>> out);
    platform::Routine VerifyFinalRolls();
    platform::Routine ReadOpponentIdentity(int ownerGeneration, std::string ownerAccount,
                                           std::string ownerMatch);

    void Halt(UiText message);
    // The status line of a live, unfinished match with nothing refused: whose turn, or why not.
    UiText SettledStatus() const;
    void Publish() override;
    std::shared_ptr<BoardPresentation> NewPresentation(BoardPresentationKind kind,
                                                       const BoardSnapshot* before,
                                                       std::vector<BoardMoveStep> steps, bool roll);
    // ---- drafting ----
    bool MayInput() const override;
    const TurnListPtr& LegalTurns() const override { return legalTurns; }
    // A cleared session has nothing to cancel.
    bool MayCancelSelection() const override { return matchId.has_value(); }
    void ShowStatus(UiText text) override { status = std::move(text); }
    void DraftMoved(const BoardSnapshot* before, std::vector<BoardMoveStep> flights, bool undone) override;
    std::string Clock(Player player) const;
    // Whether a failed command was refused by the backend (rather than lost on the way).
    static bool IsRefusal(const ApiErrorText& error);
    bool CommandPending() const { return pending.has_value() || pendingResignation.has_value(); }
    // The accepted snapshot's status; None before the first.
    MatchStatus CurrentStatus() const { return document ? documentStatus : MatchStatus::None; }

    static BoardMoveStep VisualStep(const CheckerMove& step, int sign);

    Services services;

    std::optional<std::string> opponentName;
    bool opponentIdentityLookupCompleted = false;
    Event<const SocialReactionPage&> reactionsReceived;
    Event<> changed;
    Event<> userMoveCompleted;
    GameStatePtr state;
    velmo::Dice dice{};
    BoardSnapshotPtr snapshot;
    UiText status;
    bool finalRandomAuditComplete = false;
    bool finalRandomVerified = false;
    VelmoApiClient* api = nullptr;
    std::optional<MatchReply> document;
    MatchStatus documentStatus = MatchStatus::None;  // read once from `document`
    std::optional<std::string> matchId;
    std::optional<std::string> originalCommitment;
    std::optional<std::string> ownNonce;
    Player ownPlayer = Player::White;
    TurnListPtr legalTurns;
    TurnDraft turnDraft{*this,
                        *this,
                        {"online.choose_destination", "online.die_destination", "online.choose_checker",
                         "online.confirm_turn", "online.continue_turn", "online.move_undone"}};
    bool connected = false;
    bool readySent = false;
    bool inFlight = false;
    std::optional<TurnRequest> pending;
    std::optional<ApiErrorText> pendingRefusal;  // the backend refused `pending` with this text
    std::optional<ReadyRequest> readyRequest;
    std::optional<ResignRequest> pendingResignation;
    bool resigning = false;
    double serverAnchor = 0;
    double monotonicAnchor = 0;
    std::optional<std::int64_t> deadlineMilliseconds;
    mutable std::array<int, 2> displayedClockSeconds{-1, -1};
    mutable std::array<std::string, 2> displayedClockText{"10:00", "10:00"};
    std::string referenceKey;
    std::string boundAccount;
    std::unique_ptr<OnlineEventFeed> events;
    int generation = 0;
    bool resyncRequested = false;
    Binding binding = Binding::Live;
    bool wasStreamConnected = false;
    platform::NetworkReachability reachability = platform::NetworkReachability::ReachableViaLocalNetwork;
    std::string presentationSession;
    std::int64_t presentationRevision = 0;
    BoardPresentationPtr presentation;
    std::optional<BoardPassNotice> lastForcedPass;
    bool allowOpening = false;
    bool resetPresentation = false;
    FetchPhase fetchPhase = FetchPhase::Idle;
    bool seenStarted = false;  // an accepted snapshot showed the match started

    SubscriptionId languageSubscription = 0;
};

}  // namespace velmo
