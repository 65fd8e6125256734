#pragma once

#include <utility>
// The replay screen's side panel: a large disc rising from the panel's side of the screen and, inside
// it, a column with the back button, the help action, the heading, the match result, the caption of
// the frame shown, the turn counter, the turn timeline, the previous and next turn buttons and the
// play/pause button. Sizes follow the screen height (u = panel height / 720); text rows are cut
// where the disc ends. It lays itself out again late in a frame when the panel's size or the
// device's safe area changed, reading the panel side each time.

#include <functional>

#include "localisation/ui_text.h"
#include "platform/device/device.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"

namespace velmo {

class IconButton;
class LocalizedTextLabel;
class SunPanel;
class UiControl;
class UiSlider;

class ReplayPanelView final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    using Callback = std::function<void()>;

    // Builds "Replay panel" stretched under `root` and lays it out. `seek` receives the timeline's
    // value on every change. The device gives the safe area and the screen width (none: the whole
    // canvas is safe).
    static ReplayPanelView& Build(Node& root, const UiText& result, Callback history, Callback support,
                                  Callback previous, Callback next, Callback toggle,
                                  std::function<void(float)> seek, const platform::IDevice* device = nullptr);

    void Layout();
    // Places one text row of the column, from `top` down by `height`, across the column's `width`
    // but 12 u inside the disc at both the row's top and bottom edges.
    void PlaceSunText(Node& text, float top, float height, float frameX, float width, float unit, bool left);
    // The part of the column's row (top, height) that lies 12 units inside the disc: its x from the
    // column's left and its width (at least 1).
    std::pair<float, float> SunSpan(float top, float height, float frameX, float width, float unit, bool left);

    void OnLateUpdate(float unscaledSeconds) override;

    platform::ui2d::Handle<LocalizedTextLabel> Counter;
    platform::ui2d::Handle<LocalizedTextLabel> Detail;
    platform::ui2d::Handle<UiControl> Previous;
    platform::ui2d::Handle<UiControl> Next;
    platform::ui2d::Handle<UiControl> Play;
    platform::ui2d::Handle<UiSlider> Timeline;

    // Read by tests.
    Node* Full() const { return full.Get(); }
    Node* Frame() const { return frame.Get(); }
    Node* Heading() const { return heading.Get(); }
    Node* Result() const { return result.Get(); }
    Node* Help() const { return help.Get(); }
    Node* Back() const { return back.Get(); }
    SunPanel* Sun() const { return sun.Get(); }
    IconButton* BackButton() const { return backButton.Get(); }
    int LayoutCount() const { return layouts; }

private:
    float ScreenWidth() const;
    platform::ScreenRect SafeArea() const;

    platform::ui2d::Handle<Node> full, frame, heading, result, help, back;
    platform::ui2d::Handle<SunPanel> sun;
    platform::ui2d::Handle<IconButton> backButton;
    platform::ui2d::Vec2 size{0, 0};
    platform::ScreenRect safe;
    const platform::IDevice* device = nullptr;
    int layouts = 0;
};

}  // namespace velmo
