#pragma once
// SectionFlow: stacks the rows of a section screen's content from the top with 9-unit gaps. A row
// keeps at least the height it was given; a row measured with a text label grows to the label's
// preferred height plus its padding. Lays out late in a frame when marked dirty (adding, measuring,
// clearing, a language change, Invalidate) or when its width changed.
#include <vector>

#include "common/event.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"

namespace velmo {

class SectionFlow final : public platform::ui2d::Component {
public:
    static constexpr float Gap = 9;

    struct Item {
        platform::ui2d::Handle<platform::ui2d::Node> Rect;
        float Minimum = 0;
        float Padding = 0;
        platform::ui2d::Handle<platform::ui2d::TextLabel> Text;
        float Inset = 0;  // how much narrower than the row the text is laid out
    };

    void Add(platform::ui2d::Node& row, float minimum);
    // Attaches a label and padding to an already registered row: the row is at least as high as the
    // label's text, laid out `inset` narrower than the row, and the padding.
    void Measure(platform::ui2d::Node& row, platform::ui2d::TextLabel& text, float padding, float inset = 0);
    void Clear();
    void Invalidate() { dirty = true; }
    bool IsDirty() const { return dirty; }
    // Lays the rows out now; answers the content height.
    float Layout();
    const std::vector<Item>& Items() const { return items; }

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Item> items;
    float width = -1;
    bool dirty = true;
    SubscriptionId languageSubscription = 0;
    bool subscribed = false;
};

}  // namespace velmo
