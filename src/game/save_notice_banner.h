#pragma once
// SaveNoticeBanner: the game screen's word on saving, at the top of the safe area. When saves of the
// offline game start failing it says so once, with the reason in the player's terms and that the
// next move tries again; when saving works again it says that too. It fades in, holds and fades
// out, and never takes a touch.

#include <optional>

#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "sessions/local_match_controller.h"

namespace velmo {

namespace platform::ui2d {
class AlphaGroup;
class Node;
}  // namespace platform::ui2d

class LocalizedTextLabel;

class SaveNoticeBanner final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    using Problem = LocalMatchController::SaveProblem;

    static constexpr float Width = 460;
    static constexpr float Height = 72;
    static constexpr float Inset = 5;  // from the safe area's top edge
    static constexpr double FadeSeconds = 0.18;
    static constexpr double FailureHoldSeconds = 8;
    static constexpr double RecoveryHoldSeconds = 4;

    // A new hidden banner under the safe-area rectangle.
    static SaveNoticeBanner& Create(Node& safe);

    // The lines for a problem; None is the recovery, which has no detail.
    static UiText Title(Problem problem);
    static UiText Detail(Problem problem);
    // The opacity at `elapsed` seconds after Show for a notice held `hold` seconds; 0 once it is over.
    static float OpacityAt(double elapsed, double hold, bool reduceMotion);

    void Show(Problem problem);
    void Hide();
    bool Showing() const;
    float Opacity() const;
    LocalizedTextLabel* TitleLabel() const { return title.Get(); }
    LocalizedTextLabel* DetailLabel() const { return detail.Get(); }

    void OnLateUpdate(float unscaledSeconds) override;

private:
    std::optional<double> Now() const;
    void Present();

    platform::ui2d::Handle<Node> body;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> group;
    platform::ui2d::Handle<LocalizedTextLabel> title;
    platform::ui2d::Handle<LocalizedTextLabel> detail;
    double hold = 0;
    std::optional<double> shownAt;
};

}  // namespace velmo
