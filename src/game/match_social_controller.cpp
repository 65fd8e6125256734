/*
 * Carries reactions between an online match and the two banners. Pages come from the session's
 * event stream or, while that is not connected, from the polling in Observe; ReceivePage picks
 * what to show and raises Display. Send checks the cool-downs and starts Submit, whose reply
 * reaches the own banner through ShowOwn. These paths share the bound account and match, the
 * cursor of the last reaction taken in and the cool-down times, so BindMatch runs before they are
 * used. After a change of match, visibility or preference, one polled page serves as a baseline
 * that only moves the cursor.
 */
#include "game/match_social_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "game/social_preferences.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/core/guid.h"
#include "services/api_uri.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"

namespace velmo {

bool MatchSocialController::IsKnown(std::string_view reaction) {
    return std::find(ReactionIds.begin(), ReactionIds.end(), reaction) != ReactionIds.end();
}

void MatchSocialController::Initialize(VelmoApiClient* client, OnlineMatchController* session,
                                       std::function<bool()> isVisible) {
    // A second call is ignored, so there is one pair of subscriptions and one polling routine.
    if (initialized) return;
    initialized = true;
    if (client) api = platform::WeakHandleOf(*client);
    if (session) game = platform::WeakHandleOf(*session);
    visible = std::move(isVisible);
    preferenceSubscription = SocialPreferences::Changed().Subscribe([this] { PreferenceChanged(); });
    if (OnlineMatchController* online = game.Get())
        pageSubscription = online->ReactionsReceived().Subscribe(
            [this](const SocialReactionPage& page) { ReceivePage(page); });
    StartRoutine(Observe());
}

void MatchSocialController::OnDestroy() {
    SocialPreferences::Changed().Unsubscribe(preferenceSubscription);
    if (OnlineMatchController* online = game.Get()) online->ReactionsReceived().Unsubscribe(pageSubscription);
    preferenceSubscription = pageSubscription = 0;
}

// ---------------------------------------------------------------------------------------------------
// Conditions

double MatchSocialController::Now() const {
    return Host() ? Host()->Clock().RealtimeSinceStartup() : 0;
}

int MatchSocialController::SecondsUntil(double end) const {
    return WholeSecondsLeft(end, Now());
}

int MatchSocialController::WholeSecondsLeft(double end, double now) {
    // Rounded up, so that a wait counts as over only when the time is reached: end 12.2 at time 10
    // gives 3 seconds.
    const double left = std::ceil(end - now);
    // A cool-down the backend names may be as long as an int, and the sum with the clock rounds: the
    // wait stays in range (and a NaN is no wait).
    if (!(left > 0)) return 0;
    // Converting a double beyond int's range is undefined behaviour, so the limit is returned
    // before the cast.
    if (left >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(left);
}

int MatchSocialController::SendWait() const {
    return SecondsUntil(nextSend);
}

int MatchSocialController::RepeatWait(std::string_view reaction) const {
    const auto found = nextRepeat.find(reaction);
    // A reaction without an entry has no cool-down yet.
    return found == nextRepeat.end() ? 0 : SecondsUntil(found->second);
}

bool MatchSocialController::Ready() const {
    const OnlineMatchController* online = game.Get();
    // A finished match or one without a state is not ready, whether or not its screen shows.
    if (!api || !online || !online->HasMatch() || online->IsFinished() || !online->State()) return false;
    return visible && visible();
}

bool MatchSocialController::CanSend() const {
    if (!SocialPreferences::ReactionsEnabled() || sending || !Ready()) return false;
    // Ready has just found the session, so the handle can be dereferenced here.
    return !game->NeedsAttention();
}

std::optional<std::string> MatchSocialController::AccountId() const {
    const VelmoApiClient* client = api.Get();
    if (!client || !client->Account()) return std::nullopt;
    return client->Account()->id;
}

std::optional<std::string> MatchSocialController::MatchId() const {
    const OnlineMatchController* online = game.Get();
    if (!online || !online->HasMatch()) return std::nullopt;
    return online->MatchId();
}

bool MatchSocialController::StillCurrent(const std::optional<std::string>& account,
                                         const std::optional<std::string>& matchId) const {
    // Compares the ids taken when a request began with those of now, so that a reply cannot act on
    // another account or match, on a hidden screen or after reactions were switched off.
    return Ready() && SocialPreferences::ReactionsEnabled() && AccountId() == account && MatchId() == matchId;
}

// ---------------------------------------------------------------------------------------------------
// Binding and visibility

void MatchSocialController::BindMatch() {
    const std::optional<std::string> account = AccountId();
    const std::optional<std::string> matchId = MatchId();
    // Called from each path, so the usual case of no change must leave the cursor and the banners
    // alone.
    if (account == owner && matchId == match) return;
    // Cool-downs follow the account: a new match of the same player keeps them.
    if (account != owner) {
        nextSend = 0;
        nextRepeat.clear();
    }
    owner = account;
    match = matchId;
    // Reaction ids are compared with the cursor and the last own reaction, so both start again at
    // zero for the new match.
    cursor = 0;
    lastOwnReaction = 0;
    needsBaseline = true;
    wasReady = false;
    Clear();
}

void MatchSocialController::ObserveVisibility() {
    const bool ready = Ready();
    // Back on the game screen: what arrived meanwhile is skipped, not replayed.
    if (ready && !wasReady) needsBaseline = true;
    wasReady = ready;
}

void MatchSocialController::Clear() {
    // An empty reaction hides a banner; false means the opponent's, true the own.
    Display.Raise(std::nullopt, false);
    Display.Raise(std::nullopt, true);
}

void MatchSocialController::PreferenceChanged() {
    // With the baseline due again, reactions from the time they were switched off are not shown
    // when they are switched on.
    needsBaseline = true;
    Clear();
}

// ---------------------------------------------------------------------------------------------------
// Intake

void MatchSocialController::ReceivePage(const SocialReactionPage& page) {
    // Binding comes first, as it may reset the cursor that the loop below compares with, and the
    // visibility check may ask for a new baseline.
    BindMatch();
    ObserveVisibility();
    const SocialReaction* own = nullptr;
    const SocialReaction* other = nullptr;
    if (page.reactions)
        for (const SocialReaction& reaction : *page.reactions) {
            // Skips what an earlier page already brought, since the stream and the polling can
            // deliver the same reaction.
            if (reaction.id <= cursor || !reaction.reaction || !IsKnown(*reaction.reaction)) continue;
            // Later entries replace earlier ones, so a page shows at most one reaction a side: of
            // the opponent's ids 5 and 6, only 6 appears.
            if (owner && reaction.accountId == owner)
                own = &reaction;
            else
                other = &reaction;
        }
    // Unknown phrases still move the cursor on through the page's own cursor.
    cursor = std::max(cursor, page.cursor);
    // The cursor has already moved on, so reactions held back here are dropped, not shown later.
    if (!Ready() || !SocialPreferences::ReactionsEnabled() || needsBaseline) return;
    if (other) Display.Raise(other->reaction, false);
    if (own) ShowOwn(*own);
}

void MatchSocialController::ShowOwn(const SocialReaction& receipt) {
    // The send's reply and the stream's echo both name the reaction: the banner shows it once.
    if (receipt.id <= lastOwnReaction || !receipt.reaction || !IsKnown(*receipt.reaction)) return;
    lastOwnReaction = receipt.id;
    Display.Raise(receipt.reaction, true);
}

platform::Routine MatchSocialController::Observe() {
    for (;;) {
        BindMatch();
        ObserveVisibility();
        OnlineMatchController* online = game.Get();
        VelmoApiClient* client = api.Get();
        // A connected stream makes polling needless, except for a due baseline: only the request
        // below clears that flag.
        const bool streamed = online && online->EventStreamConnected() && !needsBaseline;
        if (!Ready() || !SocialPreferences::ReactionsEnabled() || streamed || !client) {
            co_await platform::WaitRealSeconds{IdleCheckSeconds};
            continue;
        }
        const std::optional<std::string> account = owner;
        const std::optional<std::string> matchId = match;
        const std::optional<std::string> segment = matchId ? IdSegment(*matchId) : std::nullopt;
        if (segment) {
            // Shared with the reply callback, so the result's storage does not depend on the
            // routine's own frame.
            auto page = std::make_shared<std::optional<SocialReactionPage>>();
            ApiCall call = client->TryGetSocial<SocialReactionPage>(
                "/matches/" + *segment + "/reactions?after=" + std::to_string(cursor),
                [page](std::optional<SocialReactionPage> reply) { *page = std::move(reply); },
                [this, account, matchId] { return StillCurrent(account, matchId); });
            co_await AwaitCall(call);
            // Match, account or visibility may have changed during the wait, so the check is
            // repeated before the page is used.
            if (*page && StillCurrent(account, matchId)) {
                if (needsBaseline) {
                    // The baseline page shows nothing: if it ends at cursor 40, only reactions
                    // from 41 on can appear.
                    cursor = std::max(cursor, (*page)->cursor);
                    needsBaseline = false;
                } else {
                    ReceivePage(**page);
                }
            }
        }
        co_await platform::WaitRealSeconds{PollSeconds};
    }
}

// ---------------------------------------------------------------------------------------------------
// Sending

void MatchSocialController::Send(const std::string& reaction, Completed completed) {
    auto report = [&completed](UiText text) {
        if (completed) completed(std::move(text));
    };
    // The cool-downs checked below must be this account's.
    BindMatch();
    // Availability is checked before the cool-downs, and the general wait before the one for this
    // reaction, so the text names the broadest obstacle.
    if (!CanSend() || !IsKnown(reaction)) return report(L::T("social.reactions_unavailable"));
    if (const int wait = SendWait(); wait > 0) return report(L::T("social.reaction_wait", wait));
    if (RepeatWait(reaction) > 0) return report(L::T("social.reaction_choose_another"));
    // In flight from now on, so that a second tap in this frame is refused.
    sending = true;
    // If no routine results, nothing else would clear the flag and later sends would be refused.
    if (StartRoutine(Submit(reaction, std::move(completed))).IsNone()) sending = false;
}

platform::Routine MatchSocialController::Submit(std::string reaction, Completed completed) {
    BindMatch();
    sending = true;
    // However the routine ends (replied, refused, stopped), the send is no longer in flight.
    struct InFlight {
        bool& flag;
        ~InFlight() { flag = false; }
    } inFlight{sending};
    VelmoApiClient* client = api.Get();
    // Copies, because a later BindMatch may change the members while the call is under way.
    const std::optional<std::string> account = owner;
    const std::optional<std::string> matchId = match;
    const std::optional<std::string> segment = matchId ? IdSegment(*matchId) : std::nullopt;
    if (!client || !segment) {
        if (completed) completed(L::T("social.reactions_unavailable"));
        co_return;
    }
    SocialReactionRequest request;
    request.commandId = platform::Guid::NewV4().ToString();
    request.reaction = reaction;
    auto current = [this, account, matchId] { return StillCurrent(account, matchId); };
    ApiCall call = client->Send<SocialReaction>(
        "POST", "/matches/" + *segment + "/reactions", ToJson(request),
        [this, reaction, completed, current](std::optional<SocialReaction> reply, ApiErrorText error) {
            // A reply that is no longer current sets no cool-down, shows nothing and leaves the
            // completion callback uncalled.
            if (!current()) return;
            if (reply) {
                const double now = Now();
                // Keeps the later end: at time 100 a reply asking for 5 seconds does not shorten a
                // wait that runs to 110.
                nextSend = std::max(nextSend, now + reply->nextSendAfterSeconds);
                nextRepeat[reaction] = now + reply->nextRepeatAfterSeconds;
                // If the stream's echo came first, its id is already in lastOwnReaction and this
                // does nothing.
                ShowOwn(*reply);
            }
            // Reached with or without a reply; the caller gets the error text as it came.
            if (completed) completed(std::move(error));
        },
        true, current,
        [this, reaction, current](WireText code, int seconds) {
            // The wait named with a refusal: the repeat limit blocks only this reaction, another
            // code blocks all of them. At time 100, 30 seconds set the end to 130.
            if (seconds <= 0 || !current()) return;
            if (code && *code == "reaction_repeat_limit")
                nextRepeat[reaction] = Now() + seconds;
            else
                nextSend = Now() + seconds;
        });
    // Waiting here keeps the in-flight guard alive until the call is over; returning earlier would
    // allow a second send.
    co_await AwaitCall(call);
}

}  // namespace velmo
