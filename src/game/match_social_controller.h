#pragma once
// MatchSocialController: the in-match reactions service, one component on the app object for the
// life of the process. It follows the online session's match and the signed-in account, learns a
// baseline cursor first (reactions already in the feed are never replayed), takes new reactions from
// the match's event stream while it is connected and polls the backend every 1.5 s while it is
// not, and announces what the two banners show through Display. Sends go out under the cool-downs
// that the backend's replies and refusals dictate: one for every phrase, one per phrase. Cool-downs
// belong to the account, not the match.
//
// Main thread only: the poll and send routines are resumed once per frame and stream pages arrive
// through the session's event inside the frame loop.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "services/meta_records.h"
#include "services/wire_fields.h"

namespace velmo {

class OnlineMatchController;
class VelmoApiClient;

// Body of POST "/matches/{id}/reactions".
struct SocialReactionRequest {
    WireText commandId{};
    WireText reaction{};
    VELMO_WIRE_FIELDS(commandId, reaction)
};

class MatchSocialController final : public platform::Component {
public:
    using Completed = std::function<void(UiText error)>;

    // The known reactions, in the order the picker lists them; any other id is ignored.
    static constexpr std::array<std::string_view, 5> ReactionIds{"hello", "good_luck", "nice_move", "thanks",
                                                                 "good_game"};
    static bool IsKnown(std::string_view reaction);

    // How long the routine waits between its checks and its polls, in seconds of real time.
    static constexpr double IdleCheckSeconds = 0.5;
    static constexpr double PollSeconds = 1.5;

    MatchSocialController() = default;

    // Show `id` in the own (true) or the opponent's (false) banner; none hides that banner.
    Event<const std::optional<std::string>&, bool> Display;

    // Binds the service and starts its poll routine. isVisible answers whether reactions may be
    // shown now (the online game screen).
    void Initialize(VelmoApiClient* client, OnlineMatchController* session, std::function<bool()> isVisible);

    bool Sending() const { return sending; }
    // Whole seconds (rounded up) until any reaction may be sent.
    int SendWait() const;
    // Whole seconds (rounded up) until this phrase may be sent again.
    int RepeatWait(std::string_view reaction) const;
    // The whole seconds from `now` to `end`, rounded up: 0 when it has passed, at most INT_MAX.
    static int WholeSecondsLeft(double end, double now);
    // Reactions on, no send in flight, Ready, and the match does not need the player's attention.
    bool CanSend() const;
    // A client and a session with an unfinished match that has a position, while visible.
    bool Ready() const;

    // Sends a reaction; completed (may be empty) gets no text on success, else the text to show.
    void Send(const std::string& reaction, Completed completed);
    // Takes in a page of the reaction feed, from the stream or a poll.
    void ReceivePage(const SocialReactionPage& page);

    // What tests read.
    std::int64_t Cursor() const { return cursor; }
    bool NeedsBaseline() const { return needsBaseline; }
    std::int64_t LastOwnReaction() const { return lastOwnReaction; }

    void OnDestroy() override;

private:
    platform::Routine Observe();
    platform::Routine Submit(std::string reaction, Completed completed);
    void BindMatch();
    void ObserveVisibility();
    void ShowOwn(const SocialReaction& receipt);
    void Clear();
    void PreferenceChanged();
    int SecondsUntil(double end) const;
    double Now() const;
    std::optional<std::string> AccountId() const;
    std::optional<std::string> MatchId() const;
    // The poll's and the send's still-current test: same account, same match, Ready, reactions on.
    bool StillCurrent(const std::optional<std::string>& account,
                      const std::optional<std::string>& matchId) const;

    platform::WeakHandle<VelmoApiClient> api;
    platform::WeakHandle<OnlineMatchController> game;
    std::function<bool()> visible;
    std::optional<std::string> owner;
    std::optional<std::string> match;
    std::int64_t cursor = 0;
    bool sending = false;
    bool needsBaseline = true;
    bool wasReady = false;
    std::int64_t lastOwnReaction = 0;
    double nextSend = 0;
    std::map<std::string, double, std::less<>> nextRepeat;

    bool initialized = false;
    SubscriptionId preferenceSubscription = 0;
    SubscriptionId pageSubscription = 0;
};

}  // namespace velmo
