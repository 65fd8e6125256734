// The online session's read-only members: seat clocks, labels, the result and the look-up of the
// opponent's display name.

#include <cctype>
#include <cmath>

#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/weak_handle.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_awaited.h"
#include "sessions/online_match_controller.h"
#include "sessions/turn_draft_options.h"

namespace velmo {

using platform::NextFrame;
using platform::Routine;

namespace {

// The casts matter: tolower is undefined for negative char values, which bytes above 127 can be.
// Only single bytes are compared, which is enough for ids.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "99:59": far above any real clock (ten minutes plus five seconds a turn), and the HUD's widest.
constexpr int MaxClockSeconds = 99 * 60 + 59;

// Empty text counts as blank, since the loop finds nothing to object to.
bool Blank(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

}  // namespace

// Void and cancelled matches count as finished too, so callers that need a real result must look
// at the status as well.
bool OnlineMatchController::IsFinished() const {
    const MatchStatus current = CurrentStatus();
    return document && (current == MatchStatus::Finished || current == MatchStatus::Void ||
                        current == MatchStatus::CancelledBeforeStart);
}

// Gives -1 without a document, and also when the account now signed in is not the one the session
// was bound to.
int OnlineMatchController::OwnPlayerIndex() const {
    if (!document || CurrentAccountId() != std::optional<std::string>(boundAccount)) return -1;
    return static_cast<int>(ownPlayer);
}

// Returns the id in the other seat, or nothing when the bound account sits in neither.
std::optional<std::string> OnlineMatchController::OpponentAccountId() const {
    if (!document || CurrentAccountId() != std::optional<std::string>(boundAccount)) return std::nullopt;
    if (document->whiteId == boundAccount) return document->blackId;
    if (document->blackId == boundAccount) return document->whiteId;
    return std::nullopt;
}

int OnlineMatchController::CurrentPlayerIndex() const {
    if (!state || IsFinished()) return -1;
    return static_cast<int>(state->ToMove());
}

std::vector<int> OnlineMatchController::RemainingDice() const {
    if (!state || IsFinished()) return {};
    return TurnDraftOptions::Remaining(dice, turnDraft.Steps());
}

// The time left at the anchor comes from two server times in milliseconds, and the local clock
// only supplies the seconds passed since. With a deadline of 100000, an anchor of 70000 and 4
// seconds passed, 30 - 4 leaves 26. A wrong local date therefore does not shift the result.
std::optional<double> OnlineMatchController::ActiveTurnSecondsRemaining() const {
    if (CurrentStatus() != MatchStatus::Active || serverAnchor <= 0 || !deadlineMilliseconds)
        return std::nullopt;
    const double left =
        (static_cast<double>(*deadlineMilliseconds) - serverAnchor) / 1000.0 - (Now() - monotonicAnchor);
    // Past the deadline the value rests at zero until a new snapshot moves it.
    return std::max(0.0, left);
}

// Exactly ten seconds already counts. Without a running deadline there is no hurry and the answer
// is false.
bool OnlineMatchController::ShouldFastForwardPresentation() const {
    auto left = ActiveTurnSecondsRemaining();
    return left && *left <= 10;
}

// The side to move gets the live countdown when there is one, and the other side gets the time
// stored in the snapshot. Before the first document both show a fixed starting text.
std::string OnlineMatchController::Clock(Player player) const {
    if (!document || !IsValidPlayer(player)) return "10:00";
    double ms = static_cast<double>(player == Player::White ? document->whiteRemainingMs
                                                            : document->blackRemainingMs);
    if (document->position && document->position->toMove == static_cast<int>(player)) {
        if (auto left = ActiveTurnSecondsRemaining()) ms = *left * 1000.0;
    }
    // Rounding up keeps the last second visible: 59200 ms gives 59.2, then 60, shown as 1:00, and
    // 0:00 appears only when no time is left.
    float exact = std::ceil(static_cast<float>(ms) / 1000.0f);
    // The backend's numbers are outside input: a clock never shows more than it can hold, and the
    // conversion to int stays in range whatever the snapshot says.
    int seconds = (!std::isfinite(exact) || exact < 0)           ? 0
                  : exact >= static_cast<float>(MaxClockSeconds) ? MaxClockSeconds
                                                                 : static_cast<int>(exact);
    const auto index = static_cast<std::size_t>(player);
    // The text is rebuilt only when the whole second changes, so a call every frame mostly returns
    // the stored string. For 65 seconds the rest is 5, which gets a leading zero and gives 1:05.
    if (seconds != displayedClockSeconds[index]) {
        displayedClockSeconds[index] = seconds;
        const int rest = seconds % 60;
        displayedClockText[index] =
            std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
    }
    return displayedClockText[index];
}

std::string OnlineMatchController::OwnLabel() const {
    return L::T("common.you").Resolve();
}

// The general word for an opponent stands in until ReadOpponentIdentity has found a name.
std::string OnlineMatchController::OpponentLabel() const {
    return opponentName ? *opponentName : L::T("play.opponent").Resolve();
}

// The order decides: a finished match stays finished in the label even if a state with a side to
// move is still held.
std::string OnlineMatchController::TurnLabel() const {
    const MatchStatus current = CurrentStatus();
    if (IsFinished()) return L::T("local.finished").Resolve();
    if (current == MatchStatus::PausedByIncident) return L::T("play.paused").Resolve();
    if (!document || current != MatchStatus::Active || !state) return L::T("play.waiting").Resolve();
    if (state->ToMove() == ownPlayer) return L::T("hud.your_turn").Resolve();
    return L::T("online.opponent_turn").Resolve();
}

// Without a document the label reads as ranked; only a document that says otherwise makes it
// private.
std::string OnlineMatchController::ModeLabel() const {
    return L::T(document && !document->ranked ? "online.private" : "online.ranked").Resolve();
}

// The gravest cause wins. An incident pause hides a lost connection, which hides a command being
// checked; only then does it matter whether the event stream or plain requests carry the updates.
std::string OnlineMatchController::ConnectionLabel() const {
    if (CurrentStatus() == MatchStatus::PausedByIncident) return L::T("online.incident_pause").Resolve();
    if (!connected) return L::T("online.reconnecting_clock_runs").Resolve();
    if (CommandPending()) return L::T("online.checking_command").Resolve();
    if (EventStreamConnected()) return L::T("online.connected").Resolve();
    return L::T("online.http_fallback").Resolve();
}

// A finished match never asks for attention, even when the connection is down.
bool OnlineMatchController::NeedsAttention() const {
    if (IsFinished()) return false;
    return binding == Binding::Halted || !connected || CurrentStatus() != MatchStatus::Active ||
           CommandPending();
}

// Follows the causes tested in NeedsAttention, so the last line stands for a command still
// pending. It does not test for a finished match itself, so ask NeedsAttention first.
std::string OnlineMatchController::AttentionTitle() const {
    if (binding == Binding::Halted) return L::T("play.stopped").Resolve();
    if (CurrentStatus() == MatchStatus::PausedByIncident) return L::T("play.paused").Resolve();
    if (!connected) return L::T("play.reconnecting").Resolve();
    if (CurrentStatus() != MatchStatus::Active) return L::T("play.waiting").Resolve();
    return L::T("play.checking_move").Resolve();
}

// A halted or preparing session explains itself through its own status message, which says more
// than the connection label could.
std::string OnlineMatchController::AttentionText() const {
    if (binding == Binding::Halted || CurrentStatus() == MatchStatus::Preparing) return Status();
    return ConnectionLabel();
}

// Counts come from the board snapshot being shown, not from the rules state, so they agree with
// the checkers on screen.
int OnlineMatchController::OwnOff() const {
    if (!snapshot) return 0;
    return ownPlayer == Player::Black ? snapshot->BlackOff : snapshot->WhiteOff;
}

int OnlineMatchController::OpponentOff() const {
    if (!snapshot) return 0;
    return ownPlayer == Player::Black ? snapshot->WhiteOff : snapshot->BlackOff;
}

std::string OnlineMatchController::LastAction() const {
    return lastForcedPass ? lastForcedPass->Describe(static_cast<int>(ownPlayer), false) : std::string();
}

std::optional<std::string> OnlineMatchController::FinishReason() const {
    if (!document) return std::nullopt;
    return document->finishReason;
}

// A void or cancelled match yields no winner, whatever the document holds.
std::optional<int> OnlineMatchController::WinnerPlayerIndex() const {
    if (CurrentStatus() != MatchStatus::Finished) return std::nullopt;
    return document->winner;
}

std::string OnlineMatchController::ResultSummary() const {
    if (!IsFinished()) return {};
    const MatchStatus current = CurrentStatus();
    if (current == MatchStatus::CancelledBeforeStart) return L::T("play.not_started").Resolve();
    if (current == MatchStatus::Void) return L::T("play.void_result").Resolve();
    UiText outcome = L::T(document->winner == static_cast<int>(ownPlayer) ? "online.won" : "online.lost");
    const auto reason = document->finishReason.value_or("");
    const char* key = reason == "mars"      ? "play.result_mars"
                      : reason == "oin"     ? "play.result_normal"
                      : reason == "timeout" ? "play.result_timeout"
                      : reason == "resign"  ? "play.result_resign"
                                            : nullptr;
    // A reason without a text of its own leaves just the outcome, so an unknown value never
    // reaches the player raw.
    if (!key) return outcome.Resolve();
    return L::T("play.result_reason", outcome, L::T(key)).Resolve();
}

// The generation and ids are handed over as copies, which lets the routine notice later that the
// session has moved on to another match or account.
void OnlineMatchController::BeginOpponentIdentityLookup() {
    if (opponentIdentityLookupCompleted || !api || !matchId || boundAccount.empty() || !Host()) return;
    StartRoutine(ReadOpponentIdentity(generation, boundAccount, *matchId));
}

// The strings are taken by value because the routine outlives this call; references would dangle
// after the first wait.
Routine OnlineMatchController::ReadOpponentIdentity(int ownerGeneration, std::string ownerAccount,
                                                    std::string ownerMatch) {
    // The client may ask this after the session is gone: it holds a weak handle, never `this`.
    auto stillCurrent = [self = platform::WeakHandleOf(*this), ownerGeneration, ownerAccount, ownerMatch] {
        const auto* session = self.Get();
        return session && session->generation == ownerGeneration && session->boundAccount == ownerAccount &&
               session->matchId == ownerMatch && session->api &&
               session->CurrentAccountId() == std::optional<std::string>(ownerAccount);
    };
    auto reply = std::make_shared<Awaited<MetaHistoryPage>>();
    api->TryGetMatchHistory(
        [reply](std::optional<MetaHistoryPage> page) { reply->Complete(std::move(page), {}); }, stillCurrent);
    while (!reply->done) co_await NextFrame{};
    // Checked again after the wait and before any member is written. A failed read leaves the
    // completed flag down, so a later call may try again.
    if (!stillCurrent() || !reply->value || !reply->value->matches) co_return;
    // Set as soon as a page has been read, even if no entry fits, so the same history is not
    // requested over and over.
    opponentIdentityLookupCompleted = true;
    for (const auto& entry : *reply->value->matches) {
        // Ids are matched without regard to case, as the same id may be written in either.
        if (!entry.id || !EqualsIgnoringCase(*entry.id, ownerMatch)) continue;
        // An entry naming the owner as the opponent cannot supply the other player's name.
        if (!entry.opponentId || EqualsIgnoringCase(*entry.opponentId, ownerAccount)) continue;
        if (!entry.opponentName || Blank(*entry.opponentName)) continue;
        opponentName = *entry.opponentName;
        changed.Raise();
        co_return;
    }
}

}  // namespace velmo
