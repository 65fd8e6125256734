#pragma once
// Lifts the bottom of a whole scroll viewport (and its scroll bar) above the soft keyboard while a
// field inside it is edited, and when little room is left hides the screen's header items ("Meta
// back", "Meta heading", "Meta navigation") and lets the viewport run up to the top. Everything
// comes back when the keyboard goes or the component is disabled.

#include <array>
#include <glm/vec2.hpp>

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"

namespace velmo {

class KeyboardViewportAvoider final : public platform::ui2d::Component {
public:
    void Initialize(platform::ui2d::Node* screenRoot, platform::ui2d::ScrollView* owner,
                    platform::ui2d::Node* scrollbar);
    void Restore();
    bool Adjusted() const { return adjusted; }

    void OnLateUpdate(float unscaledSeconds) override;
    int LateUpdateOrder() const override { return 100; }

protected:
    void OnDisable() override { Restore(); }

private:
    platform::ui2d::Handle<platform::ui2d::Node> screen, viewport, track;
    platform::ui2d::Handle<platform::ui2d::ScrollView> scroll;
    glm::vec2 viewMin{0, 0}, viewMax{0, 0}, trackMin{0, 0}, trackMax{0, 0};
    float scrollPosition = 0;
    std::array<platform::ui2d::Handle<platform::ui2d::Node>, 3> headers;
    std::array<bool, 3> headerStates{false, false, false};
    bool adjusted = false;
    float touchTarget = 72;
};

}  // namespace velmo
