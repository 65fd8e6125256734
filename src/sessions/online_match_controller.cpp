// The online session's binding, lifecycle, per-frame stream pump and synchronisation routine.

#include "sessions/online_match_controller.h"

#include <algorithm>

#include "common/errors.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/core/guid.h"
#include "rules/fair_dice.h"
#include "services/velmo_api_client.h"
#include "sessions/online_event_stream_feed.h"
#include "sessions/online_match_awaited.h"

namespace velmo {

using platform::NextFrame;
using platform::Routine;
using platform::WaitRealSeconds;

// The clock and preferences are required. Reachability and OpenEvents may be left empty, as the
// methods that use them have fallbacks. The checks read the member because the parameter has been
// moved from.
OnlineMatchController::OnlineMatchController(Services services) : services(std::move(services)) {
    if (!this->services.Clock) throw ArgumentNullError("services.Clock");
    if (!this->services.Preferences) throw ArgumentNullError("services.Preferences");
    status = L::T("online.restoring");
}

OnlineMatchController::~OnlineMatchController() {
    // The language callback captures this, so it must be unsubscribed before the object goes away.
    OnDisable();
    StopEvents();
}

double OnlineMatchController::Now() const {
    return services.Clock->RealtimeSinceStartup();
}

platform::NetworkReachability OnlineMatchController::ReadReachability() const {
    // Without a reader the network counts as constantly reachable, so Update sees no change and
    // does not reconnect on that account.
    return services.Reachability ? services.Reachability()
                                 : platform::NetworkReachability::ReachableViaLocalNetwork;
}

std::optional<std::string> OnlineMatchController::CurrentAccountId() const {
    if (!api || !api->Account() || !api->Account()->id) return std::nullopt;
    return *api->Account()->id;
}

const std::string& OnlineMatchController::MatchId() const {
    // The static empty string gives the returned reference something lasting to point to when no
    // match is bound.
    static const std::string none;
    return matchId ? *matchId : none;
}

std::string OnlineMatchController::ReferenceKey(const VelmoApiClient& client) {
    const auto& account = client.Account();
    // The key joins the service origin and the account id, so each account on each origin
    // remembers its own match.
    return "velmo.match." + client.BaseUrl() + "." + (account && account->id ? *account->id : std::string());
}

void OnlineMatchController::ForgetMatchKeys(IPreferenceStore& store, const std::string& referenceKey,
                                            const std::string& matchId) {
    // An empty id would build keys that belong to no match.
    if (matchId.empty()) return;
    store.DeleteKey(referenceKey + "." + matchId + ".commitment");
    store.DeleteKey(referenceKey + "." + matchId + ".nonce");
    // The account's reference is dropped only while it still names this match; a match bound later
    // keeps its entry.
    if (store.HasKey(referenceKey) && store.GetString(referenceKey, "") == matchId)
        store.DeleteKey(referenceKey);
    store.Save();
}

void OnlineMatchController::ForgetAccountMatch(IPreferenceStore& store, const std::string& referenceKey) {
    // The bound id has to be read before the reference is deleted, since the commitment and nonce
    // keys are built from it.
    const std::string bound = store.HasKey(referenceKey) ? store.GetString(referenceKey, "") : std::string();
    store.DeleteKey(referenceKey);
    if (!bound.empty()) {
        store.DeleteKey(referenceKey + "." + bound + ".commitment");
        store.DeleteKey(referenceKey + "." + bound + ".nonce");
    }
    store.Save();
}

std::string OnlineMatchController::CommitmentKey() const {
    return referenceKey + "." + MatchId() + ".commitment";
}
std::string OnlineMatchController::NonceKey() const {
    return referenceKey + "." + MatchId() + ".nonce";
}

void OnlineMatchController::StopEverything() {
    if (Host()) StopAllRoutines();
    StopEvents();
}

// Binds the session to a match and starts observing it. Both argument checks come before anything
// is stopped, so a throw leaves the current session as it was. The client is held by pointer and
// must outlive the binding.
void OnlineMatchController::Begin(VelmoApiClient& client, const std::string& id) {
    if (!platform::Guid::IsCanonicalNonZero(id))
        throw ArgumentError("A canonical non-zero match id is required.", "id");
    if (!client.Account() || !client.Account()->id || client.Account()->id->empty())
        throw InvalidOperationError("A signed-in account is required.");
    StopEverything();
    api = &client;
    // Routines remember the generation they started under and quit after a wait when it has moved
    // on. Raising it before the state is reset keeps a late reply for the old match out of the new
    // one.
    ++generation;
    boundAccount = *client.Account()->id;
    opponentName.reset();
    opponentIdentityLookupCompleted = false;
    presentationSession = platform::Guid::NewV4().ToString();
    presentationSession.erase(std::remove(presentationSession.begin(), presentationSession.end(), '-'),
                              presentationSession.end());
    presentationRevision = 0;
    presentation.reset();
    lastForcedPass.reset();
    turnDraft.ResetRevision();
    allowOpening = true;
    resetPresentation = true;
    fetchPhase = FetchPhase::Idle;
    turnDraft.ClearChoices();
    turnDraft.Clear();
    matchId = id;
    document.reset();
    pending.reset();
    pendingRefusal.reset();
    state.reset();
    finalRandomAuditComplete = false;
    finalRandomVerified = false;
    seenStarted = false;
    resyncRequested = true;
    binding = Binding::Live;
    serverAnchor = 0;
    monotonicAnchor = 0;
    deadlineMilliseconds.reset();
    reachability = ReadReachability();
    // CommitmentKey and NonceKey are built from referenceKey and matchId, so both must be set
    // before the stored values are read below.
    referenceKey = ReferenceKey(client);
    auto& store = *services.Preferences;
    auto stored = [&](const std::string& key) -> std::optional<std::string> {
        if (!store.HasKey(key)) return std::nullopt;
        auto value = store.GetString(key, "");
        if (value.empty()) return std::nullopt;
        return value;
    };
    // Values saved by an earlier run are taken up again, so a restart while the match is being
    // prepared sends the same nonce instead of drawing another.
    originalCommitment = stored(CommitmentKey());
    ownNonce = stored(NonceKey());
    pendingResignation.reset();
    readyRequest.reset();
    resigning = false;
    connected = false;
    readySent = false;
    inFlight = false;
    legalTurns.reset();
    // This entry is what TryResume looks up after a restart.
    store.SetString(referenceKey, id);
    store.Save();
    if (Host()) StartRoutine(InitializeAndObserve());
    BeginOpponentIdentityLookup();
}

bool OnlineMatchController::TryResume(VelmoApiClient& client) {
    if (!client.Account() || !client.Account()->id || client.Account()->id->empty()) return false;
    const auto key = ReferenceKey(client);
    const auto stored =
        services.Preferences->HasKey(key) ? services.Preferences->GetString(key, "") : std::string();
    auto parsed = platform::Guid::TryParse(stored);
    // A missing, malformed or zero id means there is nothing to resume; Begin would throw on it.
    if (!parsed || parsed->IsZero()) return false;
    Begin(client, parsed->ToString());
    // Must follow Begin, which sets the flag to true for a newly bound match.
    allowOpening = false;
    return true;
}

// Restarts observation of the same match. The document, the draft, a pending turn and the ready
// request are kept, so unsent work goes out once a fetch succeeds; only connection flags and open
// route choices are reset. It does nothing for a finished, suspended or halted session.
void OnlineMatchController::ResumeConnection() {
    if (!matchId || IsFinished() || binding != Binding::Live) return;
    StopEverything();
    connected = false;
    resigning = false;
    // Lets Observe send the ready command again. SendReady reuses the stored request, so the
    // repeat carries the same command id and nonce.
    readySent = false;
    inFlight = false;
    resyncRequested = true;
    ++generation;
    allowOpening = false;
    resetPresentation = true;
    fetchPhase = FetchPhase::Idle;
    turnDraft.ClearChoices();
    status = L::T("online.restoring");
    Publish();
    if (Host()) StartRoutine(InitializeAndObserve());
    BeginOpponentIdentityLookup();
}

// Drops the match from memory only. The stored reference, commitment and nonce stay, so TryResume
// can bind the match again for the same account.
void OnlineMatchController::ClearSession() {
    StopEverything();
    matchId.reset();
    ++generation;
    boundAccount.clear();
    document.reset();
    pending.reset();
    pendingRefusal.reset();
    readyRequest.reset();
    opponentName.reset();
    state.reset();
    snapshot.reset();
    ownNonce.reset();
    originalCommitment.reset();
    pendingResignation.reset();
    presentation.reset();
    lastForcedPass.reset();
    opponentIdentityLookupCompleted = false;
    resigning = false;
    inFlight = false;
    connected = false;
    readySent = false;
    serverAnchor = 0;
    monotonicAnchor = 0;
    deadlineMilliseconds.reset();
    turnDraft.Clear();
    legalTurns.reset();
    turnDraft.ClearChoices();
    finalRandomAuditComplete = false;
    finalRandomVerified = false;
    seenStarted = false;
    allowOpening = false;
    resetPresentation = true;
    fetchPhase = FetchPhase::Idle;
}

void OnlineMatchController::OnEnable() {
    // 0 stands for no subscription; the check keeps a repeated OnEnable from subscribing twice.
    if (languageSubscription == 0)
        languageSubscription = GameLocale::Changed().Subscribe([this] { Publish(); });
}

void OnlineMatchController::OnDisable() {
    if (languageSubscription != 0) GameLocale::Changed().Unsubscribe(languageSubscription);
    languageSubscription = 0;
}

void OnlineMatchController::OnDestroy() {
    OnDisable();
    StopEvents();
}

void OnlineMatchController::OnPause() {
    // A halted binding stays halted through a pause.
    if (binding != Binding::Halted) binding = Binding::Suspended;
    StopEverything();
    connected = false;
    resigning = false;
    inFlight = false;
    // Makes any reply still on its way stale, since its routine belongs to the previous
    // generation.
    ++generation;
}

void OnlineMatchController::OnResume() {
    if (binding == Binding::Suspended) binding = Binding::Live;
    // For a halted binding this call returns at once, because ResumeConnection requires Live.
    ResumeConnection();
}

void OnlineMatchController::StartEvents() {
    // A document is needed first because its sequence tells the stream where to begin; events up
    // to there are already part of the snapshot.
    if (events || !document || IsFinished() || binding == Binding::Halted || !matchId || !api) return;
    try {
        auto open = services.OpenEvents ? services.OpenEvents : MatchEventStreamFeed::Opener(*api);
        events = open(*matchId, document->sequence);
    } catch (const std::exception&) {
        // A failed opening is not fatal: Observe goes on fetching and tries StartEvents again
        // after each successful fetch.
        events.reset();
    }
}

void OnlineMatchController::StopEvents() {
    if (events) events->Dispose();
    events.reset();
    // Without this a new feed that has not connected yet would look to Update like a lost
    // connection.
    wasStreamConnected = false;
}

void OnlineMatchController::ReceiveSocialFrame(const std::string& json) {
    auto frame = ParseRecord<SocialFrame>(json);
    if (!frame || !frame->payload || reactionsReceived.Empty()) return;
    reactionsReceived.Raise(*frame->payload);
}

// Runs once per frame. It first checks that the binding, account and network still hold, then
// drains the feed. Stream messages other than reactions do not change the match here; they only
// set resyncRequested, and Observe fetches the full document.
void OnlineMatchController::Update() {
    // Frames run again but no resume came (a focus change the window never reported back): the
    // match's clocks are running on the backend, so the session follows it again.
    if (matchId && binding == Binding::Suspended && Host() && !Host()->IsPaused()) OnResume();
    if (!matchId || binding != Binding::Live) return;
    // Signing out or switching accounts ends the session, because the match belongs to the account
    // that bound it.
    if (CurrentAccountId() != std::optional<std::string>(boundAccount)) {
        ClearSession();
        return;
    }
    const auto now = ReadReachability();
    if (now != reachability) {
        reachability = now;
        // Any switch to a usable network, including from one kind to another, rebuilds the
        // connection. Losing the network is only recorded, so its return counts as a change.
        if (now != platform::NetworkReachability::NotReachable) {
            ResumeConnection();
            return;
        }
    }
    if (!events) return;
    if (events->TakeResyncRequired()) resyncRequested = true;
    std::string message;
    // The cap bounds the work of a frame and leaves the rest queued. events is tested on each pass
    // because a reaction handler may end the session and release the feed.
    for (int i = 0; i < MaxMessagesPerFrame && events && events->TryRead(message); ++i) {
        auto envelope = ParseRecord<StreamEnvelope>(message);
        // Reactions are passed on before the sequence check, so they need no sequence and cause no
        // fetch.
        if (envelope && envelope->kind && *envelope->kind == "reaction") {
            ReceiveSocialFrame(message);
            continue;
        }
        // Sequence 0 is accepted only for a heartbeat; a missing kind, a negative sequence or
        // unreadable text also counts as broken and forces a reconnect with a fresh fetch.
        const bool invalid = !envelope || !envelope->kind || envelope->kind->empty() ||
                             envelope->sequence < 0 ||
                             (envelope->sequence == 0 && *envelope->kind != "heartbeat");
        if (invalid) {
            events->Reconnect();
            resyncRequested = true;
            connected = false;
            continue;
        }
        if (*envelope->kind == "heartbeat") continue;
        // With the document at 12, an event numbered 12 is old news and 13 asks for a fetch.
        // Several newer events in one frame still lead to a single request.
        if (envelope->sequence > (document ? document->sequence : 0)) resyncRequested = true;
    }
    if (!events) return;
    if (events->Connected() && events->SilenceSeconds() > SilenceLimitSeconds) {
        events->Reconnect();
        resyncRequested = true;
        connected = false;
        status = L::T("online.restoring_stream");
        Publish();
    }
    // Reacts once, on the frame where the connection drops; the line below records the new state
    // for the next frame.
    if (wasStreamConnected && !events->Connected()) {
        connected = false;
        resyncRequested = true;
        Publish();
    }
    wasStreamConnected = events->Connected();
}

Routine OnlineMatchController::InitializeAndObserve() {
    // Taken at the start, after Begin or ResumeConnection raised the generation, so a later raise
    // marks this routine as outdated.
    const int owner = generation;
    auto key = std::make_shared<Awaited<bool>>();
    api->EnsureFairnessKey([key](bool ready, ApiErrorText error) { key->Complete(ready, std::move(error)); });
    while (!key->done) co_await NextFrame{};
    if (generation != owner) co_return;
    // Without the verification key the match is not observed at all. The routine ends here, and
    // only another Begin or ResumeConnection tries again.
    if (!key->value || !*key->value) {
        status = HasApiError(key->error) ? key->error : L::T("api.verification_key_unavailable");
        Publish();
        co_return;
    }
    co_await Observe(owner);
}

// The main loop of a bound match: fetch when due, clean up after the end, then send the ready
// command, a resignation and a pending turn, in that order. Each awaited step is followed by a
// generation check, because the session may have been rebound or paused meanwhile.
Routine OnlineMatchController::Observe(int ownerGeneration) {
    int failures = 0;
    double nextFetch = 0;
    double lastFetch = -1;
    while (true) {
        if (generation != ownerGeneration || !matchId || binding != Binding::Live) co_return;
        const double now = Now();
        // A fetch is due on request, without a document or when its time has come, but at least
        // 0.1 seconds after the last one started. lastFetch begins at -1 so the first pass is not
        // held back.
        if ((resyncRequested || !document || now >= nextFetch) && now - lastFetch >= 0.1) {
            // Cleared before the fetch, so a request raised while it runs is kept and leads to
            // another one.
            resyncRequested = false;
            lastFetch = now;
            co_await Fetch();
            if (generation != ownerGeneration || binding == Binding::Halted) co_return;
            failures = connected ? 0 : std::min(3, failures + 1);
            if (connected) StartEvents();
            // A live stream reports changes, so fetching every 30 seconds is enough; without it
            // the interval is 2. Repeated failures wait 2, 3, 4 and then 4 seconds again, as
            // failures stops at 3.
            const double wait = events && events->Connected() ? 30.0
                                : connected                   ? 2.0
                                                              : std::min(4, failures + 1);
            nextFetch = Now() + wait;
        }
        if (IsFinished()) {
            StopEvents();
            auto& store = *services.Preferences;
            // A finished match must not be resumed, so its reference goes together with its nonce
            // and commitment.
            store.DeleteKey(referenceKey);
            store.DeleteKey(NonceKey());
            store.DeleteKey(CommitmentKey());
            store.Save();
            if (CurrentStatus() == MatchStatus::Finished || CurrentStatus() == MatchStatus::Void)
                co_await VerifyFinalRolls();
            co_return;
        }
        if (connected && CurrentStatus() == MatchStatus::Preparing && !readySent && originalCommitment) {
            // Set before the call because SendReady clears it again when the command should be
            // repeated.
            readySent = true;
            co_await SendReady(ownerGeneration);
            if (generation != ownerGeneration) co_return;
        }
        if (pendingResignation && !resigning && connected) {
            co_await SubmitResignation();
            if (generation != ownerGeneration) co_return;
        }
        // Not while a fetch is under way: the snapshot it brings may already show the turn.
        if (pending && !inFlight && connected && fetchPhase == FetchPhase::Idle) {
            co_await SubmitPending();
            if (generation != ownerGeneration) co_return;
        }
        co_await WaitRealSeconds{0.1};
    }
}

Routine OnlineMatchController::SendReady(int ownerGeneration) {
    // The request is built once and kept, so each retry repeats the same command id, commitment
    // and nonce.
    if (!readyRequest) {
        if (!ownNonce) {
            ownNonce = FairDice::NewNonce();
            // Saved before the command is sent: after a restart the nonce the service may already
            // have received is still known.
            services.Preferences->SetString(NonceKey(), *ownNonce);
            services.Preferences->Save();
        }
        ReadyRequest request;
        request.commandId = platform::Guid::NewV4().ToString();
        request.commitment = originalCommitment;
        request.nonce = ownNonce;
        readyRequest = request;
    }
    auto reply = PostCommand("ready", ToJson(*readyRequest));
    while (!reply->done) co_await NextFrame{};
    if (generation != ownerGeneration) co_return;
    resyncRequested = true;
    if (HasApiError(reply->error)) {
        status = reply->error;
        // Observe sends commands only while connected, so a retry has to wait for a successful
        // fetch.
        connected = false;
        // A refusal is not sent again on this connection; a transport failure is.
        readySent = IsRefusal(reply->error);
        Publish();
    }
}

// Tells a verdict on the command from a failure to deliver it, by the key of the error text.
bool OnlineMatchController::IsRefusal(const ApiErrorText& error) {
    // The client reports problem codes by their own texts; these are the texts of failures that
    // carried no verdict on the command (no answer, a server error, sign-in or rate trouble).
    static constexpr std::string_view transport[] = {
        "api.offline",           "api.request_failed",        "api.session_expired",
        "api.too_many_attempts", "api.auth_flow_changed",     "api.auth_flow_cancelled",
        "api.invalid_response",  "api.configuration_invalid", "api.server_busy",
        "api.maintenance",
    };
    const std::string_view key = ApiErrorKey(error);
    // An error without a key counts as undelivered and may be sent again, whereas a key missing
    // from the list above counts as a refusal. A new delivery failure must therefore be added to
    // the list, or its command will not be repeated on that connection.
    if (key.empty()) return false;
    return std::find(std::begin(transport), std::end(transport), key) == std::end(transport);
}

}  // namespace velmo
