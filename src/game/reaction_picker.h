#pragma once
// ReactionPicker: the rows of the reactions panel, one per known phrase with its symbol and, while
// the phrase is on cool-down, an "available in" countdown; and the panel's status line. Rows are
// laid out in one column of rows of the target height, or in two columns when the panel is too
// short for that; every 0.2 s of real time the picker follows the service's cool-downs and whether
// reactions can be sent at all. Boxes are (x, y, width, height) from the content's top-left corner,
// y downward. Main thread only.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/ui_types.h"

namespace velmo {

namespace platform::ui2d {
class Node;
}

class LocalizedTextLabel;
class MatchSocialController;
class TextAction;

class ReactionPicker final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    using SendAction = std::function<void(const std::string& reaction)>;

    static constexpr std::size_t RowCount = 5;
    static constexpr double RefreshSeconds = 0.2;

    // The rows' arrangement for a viewport of width by height.
    struct Box {
        float X = 0, Y = 0, Width = 0, Height = 0;
    };
    struct Arrangement {
        bool Packed = false;
        int Columns = 1;
        int Rows = 0;
        float Gap = 0;
        float RowHeight = 0;
        float ContentHeight = 0;
        float LabelSize = 21;
        std::array<Box, RowCount> Cells{};
    };
    static Arrangement Arrange(float width, float height, float target);

    void Initialize(Node& content, LocalizedTextLabel* status, MatchSocialController* social, float target,
                    SendAction send);
    // Shows text on the status line (none: empty).
    void Feedback(const UiText& text);
    void Layout();
    // Keeps the countdown clear of the phrase.
    void FitLabel(int index, bool showWait);

    // What tests read.
    TextAction* Row(std::size_t index) const;
    LocalizedTextLabel* Countdown(std::size_t index) const;
    bool Packed() const { return packed; }

    void OnLateUpdate(float unscaledSeconds) override;

private:
    platform::Routine Observe();

    platform::ui2d::Handle<Node> viewport;
    platform::ui2d::Handle<Node> content;
    std::array<platform::ui2d::Handle<TextAction>, RowCount> actions;
    std::array<platform::ui2d::Handle<LocalizedTextLabel>, RowCount> countdowns;
    std::array<int, RowCount> previousWait{-1, -1, -1, -1, -1};
    platform::WeakHandle<MatchSocialController> social;
    platform::ui2d::Handle<LocalizedTextLabel> status;
    platform::ui2d::Vec2 lastSize{0, 0};
    float target = 72;
    bool packed = false;
    SendAction send;
};

}  // namespace velmo
