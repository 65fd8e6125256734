#pragma once
// AutoTurnFinish: confirms the player's turn by itself once the drafted turn is complete. After a
// gesture of the player leaves a draft that Confirm would accept, and nothing else happens for 1.5 s
// of real time after the board has come to rest, the session's Confirm is called. The switch is the
// stored preference "auto-end-turn" (1 on; anything else off). One component on the app object for
// the whole process; the game screen binds it to the active session each time it is built. Main
// thread only.
#include <cstdint>
#include <functional>

#include "common/event.h"
#include "platform/core/component.h"
#include "rules/game_state.h"

namespace velmo {

class BoardView;
class IMatchSession;
class IPreferenceStore;

namespace platform {
class IClock;
}

class AutoTurnFinish final : public platform::Component {
public:
    static constexpr const char* PreferenceKey = "auto-end-turn";
    static constexpr float Delay = 1.5f;

    // Without a store the switch reads off and writes are dropped. The clock gives real time.
    AutoTurnFinish(IPreferenceStore* preferences, const platform::IClock* clock);
    ~AutoTurnFinish() override;

    bool Enabled() const;
    // Cancels a pending confirm, stores 1 or 0 and saves at once, unless it already reads as value.
    void SetEnabled(bool value);

    // Binds to the session (none detaches); the board tells whether a presentation plays; isAllowed
    // is the game screen's permission test.
    void Bind(IMatchSession* session, BoardView* view, std::function<bool()> isAllowed);
    // The same with the board given by its animation test; an empty test means no board view, which
    // never lets the wait begin.
    void Bind(IMatchSession* session, std::function<bool()> boardAnimating, std::function<bool()> isAllowed);

    void Cancel();
    bool IsPending() const { return pending; }
    float SecondsRemaining() const;
    float Progress() const;

    // Keeps a pending confirm only while it still applies (also run on every session change).
    void Validate();

    void LateUpdate() override;
    void OnPause() override { Cancel(); }
    void OnDestroy() override;

private:
    void Arm();
    bool Eligible() const;
    bool Animating() const;
    double Now() const;
    void Detach();

    IPreferenceStore* preferences = nullptr;
    const platform::IClock* clock = nullptr;
    IMatchSession* session = nullptr;
    std::function<bool()> boardAnimating;  // empty: no board view bound
    std::function<bool()> allowedScreen;
    GameStatePtr armedState;
    std::int64_t armedRevision = 0;
    double deadline = -1;
    bool pending = false;
    SubscriptionId movedSubscription = 0;
    SubscriptionId changedSubscription = 0;
};

}  // namespace velmo
