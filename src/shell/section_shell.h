#pragma once
// SectionShell: the frame of a section screen: a paper page, the wall rail on the left with the back
// button (and, for the profile family, five tabs), the heading, a status line and the content area.
// Lays itself out again when the root size or the device safe area changes.
#include <array>
#include <functional>
#include <string>
#include <utility>

#include "localisation/ui_text.h"
#include "platform/device/device.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"

namespace velmo {

class IconButton;
class LocalizedTextLabel;

class SectionShell final : public platform::ui2d::Component {
public:
    struct Tab {
        const char* Key;
        const char* LabelKey;
        int Glyph;  // GlyphKind
    };
    // The profile family's tabs, in order.
    static const std::array<Tab, 5> ProfileTabs;

    static SectionShell& Create(platform::ui2d::Node& fullRoot, const UiText& title, const std::string& activeSection,
                                std::function<void()> back, std::function<void(const std::string&)> navigate,
                                bool profileTabs, const platform::IDevice* device);

    platform::ui2d::Node* Content() const { return content.Get(); }
    platform::ui2d::Node* HeaderExtras() const { return headerExtras.Get(); }
    LocalizedTextLabel* Heading() const { return heading.Get(); }
    LocalizedTextLabel* Status() const { return status.Get(); }
    platform::ui2d::Node* Rail() const { return rail.Get(); }
    platform::ui2d::Node* Navigation() const { return navigation.Get(); }
    IconButton* BackButton() const { return backButton.Get(); }
    platform::ui2d::Node* TabRect(int index) const { return tabs.at(static_cast<std::size_t>(index)).Get(); }
    bool HasTabs() const { return hasTabs; }

    void Layout();
    void OnLateUpdate(float unscaledSeconds) override;

private:
    platform::ui2d::Handle<platform::ui2d::Node> content;
    platform::ui2d::Handle<platform::ui2d::Node> headerExtras;
    platform::ui2d::Handle<LocalizedTextLabel> heading;
    platform::ui2d::Handle<LocalizedTextLabel> status;
    platform::ui2d::Handle<platform::ui2d::Node> root;
    platform::ui2d::Handle<platform::ui2d::Node> rail;
    platform::ui2d::Handle<platform::ui2d::Node> navigation;
    platform::ui2d::Handle<IconButton> backButton;
    std::array<platform::ui2d::Handle<platform::ui2d::Node>, 5> tabs;
    platform::ui2d::Vec2 size{-1, -1};
    platform::ScreenRect safe;
    // The canvas's and the device's screen sizes in pixels at the last layout.
    std::pair<int, int> drawnScreen{0, 0};
    std::pair<int, int> deviceScreen{0, 0};
    bool hasTabs = false;
    const platform::IDevice* device = nullptr;
};

}  // namespace velmo
