#pragma once
// GamePanelLayout: the geometry of the one game panel: the sun disc rising from the panel's side and
// the vertical strip inside it with title, subtitle, close button, scrolling content and footer.
// Expanded for ordinary sheets; narrow for the precision panel and the move-choice picker, where the
// texts and footer rows stay 8 units inside the circle. Lays out again late in a frame when the
// sizes, the device safe area or the panel side change. Units: H = panel height, u = H / 720,
// T = touch target; boxes are (x, y, width, height) from the frame's top-left, y downward.
#include <array>

#include "platform/device/device.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"

namespace velmo {

class SunPanel;
class Triangle;

// The cue at the bottom of a panel's viewport while more of its content lies below: the content fades
// into the disc's colour over the last rows and a small arrow points down. It goes when the content
// is scrolled to its end and comes back when it is scrolled up again.
class GamePanelScrollCue final : public platform::ui2d::Component {
public:
    // The height of the fade over the viewport's bottom.
    static constexpr float Height = 30;

    // Builds the cue inside the viewport of a scroll view whose content it watches.
    static GamePanelScrollCue& Create(platform::ui2d::Node& viewport, platform::ui2d::ScrollView& scroll);
    // True while more content lies below the viewport's bottom.
    bool Showing() const;
    void OnLateUpdate(float unscaledSeconds) override;

private:
    platform::ui2d::Handle<platform::ui2d::ScrollView> scroll;
    platform::ui2d::Handle<platform::ui2d::Node> cue;
};

class GamePanelLayout final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    using Vec2 = platform::ui2d::Vec2;

    // The device whose safe area and size the layout reads (none: the whole canvas is safe).
    const platform::IDevice* Device = nullptr;

    float ContentWidth() const { return contentWidth; }
    bool IsExpanded() const { return !precisionMode; }
    bool IsLeft() const { return left; }
    bool SectionHeader() const { return sectionHeader; }
    int NarrowActionCount() const { return narrowActionCount; }
    // The scale the strip is drawn at: below 1 in a window narrower than 4:3, whose sheet keeps the
    // size it has at 4:3 in a band across the middle of the height.
    float BandScale() const { return bandScale; }
    Vec2 SunTarget() const { return sunTarget; }
    float SunRadius() const { return sunRadius; }

    void Initialize(Node& full, Node& title, Node& subtitle, Node& close, Node& viewport, Node& footer, float target,
                    SunPanel* sun, bool precision);
    void Layout();
    void SetSectionHeader();
    void SetResultMode();
    void SetMenuMode();
    void SetFooterHeight(float height);
    void SetNarrowActionCount(int count);
    void SetPrecisionAction(Node& action, int row);
    // Places a narrow text at y; answers the y below it.
    float PlaceNarrowText(Node& rect, float y, float u);
    void PlacePrecisionAction(int row);
    // How far a narrow strip's content must stay in from the disc's side edge between y and y + h.
    float NarrowSunInset(float y, float h) const;

    void OnLateUpdate(float unscaledSeconds) override;

private:
    float ScreenWidth() const;
    float ScreenHeight() const;
    platform::ScreenRect SafeArea() const;

    float contentWidth = 285;
    platform::ui2d::Handle<Node> full, title, subtitle, close, viewport, footer;
    platform::ui2d::Handle<SunPanel> sun;
    std::array<platform::ui2d::Handle<Node>, 3> precisionActions;
    int narrowActionCount = 3;
    float customFooterHeight = -1;
    float target = 72;
    bool resultMode = false, menuMode = false;
    bool precisionMode = false;
    bool sunPositioned = false;
    bool left = false;
    Vec2 lastSize{0, 0}, lastFull{0, 0};
    Vec2 sunTarget{0, 0};
    float sunRadius = 0;
    float bandScale = 1;
    platform::ScreenRect lastSafe;
    bool sectionHeader = false;
    float frameHeight = 0;
};

}  // namespace velmo
