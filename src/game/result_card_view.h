#pragma once
// The result card's moving parts: the fade-in with the victory fragments behind the card, and the
// dice-audit line that follows the online session until the final audit is in. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/event.h"
#include "game/victory_confetti.h"
#include "platform/core/weak_handle.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"

namespace velmo {

namespace platform::ui2d {
class AlphaGroup;
class Node;
}  // namespace platform::ui2d
class LocalizedTextLabel;
class OnlineMatchController;
class UiGraphic;

class MatchResultPresentation final : public platform::ui2d::Component {
public:
    // `backdrop`: the panel root the fragments are stretched over; `panelOnLeft` decides the side
    // of the shower. Asks for full-rate drawing and applies time 0.
    void Initialize(platform::ui2d::Node& backdrop, bool victory, bool mars, bool panelOnLeft);
    // Places the card and the fragments at time t.
    void Apply(float time);

    void OnLateUpdate(float unscaledSeconds) override;

    float Elapsed() const { return elapsed; }
    bool Reduced() const { return reduced; }
    int FragmentCount() const { return static_cast<int>(particles.size()); }
    float CardAlpha() const;
    const VictoryConfetti* Confetti() const { return confetti ? &*confetti : nullptr; }

private:
    platform::ui2d::AlphaGroup* alpha = nullptr;
    std::vector<platform::ui2d::Handle<UiGraphic>> particles;
    std::optional<VictoryConfetti> confetti;
    float elapsed = 0;
    bool reduced = false;
};

class ResultAuditObserver final : public platform::ui2d::Component {
public:
    void Initialize(OnlineMatchController& source, LocalizedTextLabel& label);
    void Refresh();
    const std::string& StateCode() const { return stateCode; }

protected:
    void OnDisable() override;

private:
    platform::WeakHandle<OnlineMatchController> session;
    platform::ui2d::Handle<LocalizedTextLabel> label;
    std::string matchId;
    std::string stateCode;
    SubscriptionId subscription = 0;
};

}  // namespace velmo
