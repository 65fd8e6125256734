/*
 * Builds a section page in one call to Create, then keeps it arranged as the window, canvas or
 * safe area changes. Create hangs the nodes under one stretched shell node and stores handles to
 * those it must find again, ending with a first Layout. Layout computes positions in page units
 * from the canvas size and the device's safe area, and records the measurements it used.
 * OnLateUpdate compares fresh measurements with that record and calls Layout again when one
 * differs. Each handle is tested before use, so a part that was not made or is gone is skipped.
 */
#include "shell/section_shell.h"

#include <algorithm>
#include <cmath>

#include "localisation/l.h"
#include "localisation/localized_label.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/text_label.h"
#include "ui/demand_rendering.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

// Key is matched against activeSection, passed to navigate and used in the node's name. The order
// here is the order from top to bottom, and the five entries match the handle array and the
// division by 5 in Layout.
const std::array<SectionShell::Tab, 5> SectionShell::ProfileTabs = {{
    {"Profile", "meta.profile", static_cast<int>(GlyphKind::User)},
    {"Ladder", "section.rating", static_cast<int>(GlyphKind::Rating)},
    {"History", "meta.history", static_cast<int>(GlyphKind::History)},
    {"Friends", "meta.friends", static_cast<int>(GlyphKind::Friends)},
    {"SeasonAwards", "section.awards", static_cast<int>(GlyphKind::Award)},
}};

namespace {

// Stretching ties the node to its parent's size, so Layout has to place only the parent.
Node& Stretched(const std::string& name, Node& parent) {
    Node& node = UiElements::Rect(name, parent);
    UiElements::Stretch(node);
    return node;
}

platform::ui2d::Image& Filled(Node& node, UiRole role) {
    auto& image = node.AddComponent<platform::ui2d::Image>();
    ThemeBinding::Bind(&image, role);
    return image;
}

}  // namespace

SectionShell& SectionShell::Create(Node& fullRoot, const UiText& title, const std::string& activeSection,
                                   std::function<void()> back, std::function<void(const std::string&)> navigate,
                                   bool profileTabs, const platform::IDevice* device) {
    Node& shellNode = Stretched("Section shell", fullRoot);
    SectionShell& shell = shellNode.AddComponent<SectionShell>();
    // Kept as a plain pointer and read on each late update, so the device must outlive the shell.
    // Null is allowed: the canvas's size then stands in for the device's screen.
    shell.device = device;
    shell.root = platform::ui2d::Handle<Node>(&shellNode);

    Node& paper = Stretched("Paper", shellNode);
    // The paper takes the pointer hits that no control above it takes, so that they do not fall
    // through to what lies behind the page.
    Filled(paper, UiRole::Paper).SetRaycastTarget(true);

    Node& rail = UiElements::Rect("Section navigation", shellNode);
    shell.rail = platform::ui2d::Handle<Node>(&rail);
    Filled(Stretched("Wall", rail), UiRole::Wall);
    Node& icons = UiElements::Rect("Section icons", rail);
    shell.navigation = platform::ui2d::Handle<Node>(&icons);
    IconButton& backButton = IconButton::Create(icons, GlyphKind::Back, std::move(back), UiRole::OnWall, false);
    backButton.GetNode().SetName("Meta back");
    shell.backButton = platform::ui2d::Handle<IconButton>(&backButton);

    // Tabs without a navigate callback would have nothing to call, so both are needed. Otherwise
    // the tab handles stay empty and TabRect gives null.
    shell.hasTabs = profileTabs && navigate;
    if (shell.hasTabs) {
        for (std::size_t i = 0; i < ProfileTabs.size(); ++i) {
            const Tab& tab = ProfileTabs[i];
            const bool active = activeSection == tab.Key;
            const std::string key = tab.Key;
            // The callback holds its own copies of navigate and the key, since both must last
            // beyond Create. The action's own text is empty because the glyph and label added
            // below take its place.
            TextAction& action = TextAction::Create(icons, L::Raw(""), [navigate, key] { navigate(key); },
                                                    UiRole::OnWall, 22);
            Node& tabNode = action.GetNode();
            tabNode.SetName(std::string("Meta tab ") + tab.Key);
            shell.tabs[i] = platform::ui2d::Handle<Node>(&tabNode);
            if (active) {
                // The disc is made before the glyph so that it lies behind it, and the active
                // glyph switches to Wall to show against the OnWall disc. Both are centred at 39,
                // half the tab's width of 78: 16.5 + 45 / 2 and 28.5 + 21 / 2.
                Disc& disc = UiElements::Shape<Disc>(tabNode, "Active tab", UiRole::OnWall);
                UiElements::Box(disc.GetNode(), 16.5f, 2, 45, 45);
            }
            Glyph& glyph = UiElements::Shape<Glyph>(tabNode, "Glyph", active ? UiRole::Wall : UiRole::OnWall);
            glyph.Kind = static_cast<GlyphKind>(tab.Glyph);
            UiElements::Box(glyph.GetNode(), 28.5f, 13.5f, 21, 21);
            auto& label = UiElements::Label(tabNode, "Tab label", L::T(tab.LabelKey), 14.25f, UiRole::OnWall,
                                            active ? 600 : 400, false, true);
            label.SetRichText(false);
            label.SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
            // The label starts at 47, where the active disc ends (2 + 45), and fills the tab down
            // to its height of 72.
            UiElements::Box(label.GetNode(), 0, 47, 78, 25);
        }
    }

    auto& heading = UiElements::Label(shellNode, "Meta heading", title, 24, UiRole::Ink, 600, true, true);
    heading.SetRichText(false);
    shell.heading = platform::ui2d::Handle<LocalizedTextLabel>(&heading);
    Node& extras = UiElements::Rect("Section header extras", shellNode);
    shell.headerExtras = platform::ui2d::Handle<Node>(&extras);
    auto& statusLabel = UiElements::Label(extras, "Section status", L::Raw(""), 15, UiRole::Muted, 400, false, true);
    statusLabel.SetRichText(false);
    statusLabel.SetWrap(true);
    statusLabel.SetOverflow(platform::TextOverflow::Ellipsis);
    statusLabel.SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Midline);
    UiElements::Stretch(statusLabel.GetNode());
    shell.status = platform::ui2d::Handle<LocalizedTextLabel>(&statusLabel);
    Node& contentNode = UiElements::Rect("Section content", shellNode);
    shell.content = platform::ui2d::Handle<Node>(&contentNode);
    // Places everything before the caller gets the shell, so that the content area can be measured
    // at once.
    shell.Layout();
    return shell;
}

void SectionShell::Layout() {
    Node* shellRoot = root.Get();
    if (!shellRoot) return;
    const platform::ui2d::Canvas* canvas = shellRoot->GetCanvas();
    // The canvas's pixels are the ones the page is drawn in; the safe area is measured on the
    // device's own screen, whose size can run a frame ahead of the canvas's while the window is being
    // resized. Each is read against its own screen size, so that neither is mixed with the other's.
    const int canvasWidth = canvas ? canvas->ScreenWidth() : (device ? device->ScreenWidth() : 1);
    const int canvasHeight = canvas ? canvas->ScreenHeight() : (device ? device->ScreenHeight() : 1);
    // The floor of 1 keeps the divisions below finite while a window reports no size.
    const float screenWidth = std::max(1, canvasWidth);
    const int deviceWidth = device ? device->ScreenWidth() : canvasWidth;
    const int deviceHeight = device ? device->ScreenHeight() : canvasHeight;
    const platform::ScreenRect area =
        device ? device->SafeArea()
               : platform::ScreenRect{0, 0, static_cast<float>(deviceWidth), static_cast<float>(deviceHeight)};
    const platform::ui2d::Rect local = shellRoot->LocalRect();
    // These four values are what OnLateUpdate compares against; they must be the same readings
    // this layout is computed from, or a change could go unnoticed.
    size = local.Size();
    safe = area;
    drawnScreen = {canvasWidth, canvasHeight};
    deviceScreen = {deviceWidth, deviceHeight};
    const float k = local.Width / screenWidth;
    // The safe area's insets as shares of the device's screen, laid on the page.
    const float fx = local.Width / static_cast<float>(std::max(1, deviceWidth));
    const float fy = local.Height / static_cast<float>(std::max(1, deviceHeight));
    const float density = device ? device->Density() : 1;
    // 52 density-independent pixels, but never fewer interface units than 52 pixels are in a window
    // 720 pixels high: on a screen of low density in a larger window the rail grows with the page
    // beside it rather than shrink to a strip of small print.
    const float leastUnitsPerDp = canvas ? canvas->ReferenceSize().y / 720 : k;
    // The column is 78 units wide before scaling, so 78 * s equals 52 times the larger factor.
    // With k 1 and density 3, s is 2 and the column covers 156 units. With a reference height of
    // 1080 the floor is 1.5, so s never falls below 1.
    const float s = std::max(k * density, leastUnitsPerDp) * 52 / 78;
    const float leftInset = fx * area.X;
    const float rightInset = std::max(0.0f, fx * (static_cast<float>(deviceWidth) - (area.X + area.Width)));
    // The safe area's y runs up from the bottom of the screen. On a screen 1000 high, an area with
    // Y 20 and height 940 leaves 40 above and 20 below.
    const float topInset = fy * (static_cast<float>(deviceHeight) - (area.Y + area.Height));
    const float bottomInset = fy * area.Y;

    const float railWidth = leftInset + 78 * s;
    // The rail covers the left inset too, so the wall reaches the page's edge, while the icons
    // start beyond the inset.
    if (Node* r = rail.Get()) UiElements::Box(*r, 0, 0, railWidth, local.Height);
    // Dividing by s gives the height in the column's own units, because the icons node is scaled
    // by s afterwards.
    const float columnHeight = (local.Height - topInset - bottomInset) / std::max(1e-6f, s);
    if (Node* icons = navigation.Get()) {
        // Anchor and pivot both sit at the top left, so scaling grows the column right and down
        // from the safe corner.
        icons->SetAnchors({0, 1}, {0, 1});
        icons->SetPivot({0, 1});
        icons->SetAnchoredPosition({leftInset, -topInset});
        icons->SetSizeDelta({78, columnHeight});
        icons->SetLocalScale({s, s});
    }
    if (auto* button = backButton.Get()) UiElements::Box(button->GetNode(), 3, 3, 72, 72);
    // The step between tabs shares out what is left below the back button: a column of 460 gives
    // 75.6. It never drops below 72, the tab's height, so tabs cannot overlap.
    const float f = std::clamp((columnHeight - 82) / 5, 72.0f, 78.0f);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (Node* tab = tabs[i].Get()) UiElements::Box(*tab, 0, 82 + f * static_cast<float>(i), 78, 72);

    const float x0 = railWidth + 36;
    const float w = local.Width - rightInset - 36 - x0;
    if (auto* label = heading.Get()) UiElements::Box(label->GetNode(), x0, topInset + 30, w, 44);
    if (Node* extras = headerExtras.Get()) UiElements::Box(*extras, x0 + w / 2, topInset + 30, w / 2, 44);
    if (Node* c = content.Get()) {
        // The content stretches with the page between fixed margins. Its top margin of 90 leaves
        // 16 below the heading row, which ends at 30 + 44.
        c->SetAnchors({0, 0}, {1, 1});
        c->SetOffsetMin({x0, bottomInset + 24});
        c->SetOffsetMax({-(36 + rightInset), -(90 + topInset)});
    }
    DemandRendering::RequestFullRate(0.2f);
}

void SectionShell::OnLateUpdate(float) {
    Node* shellRoot = root.Get();
    if (!shellRoot) return;
    const platform::ui2d::Canvas* canvas = shellRoot->GetCanvas();
    const platform::ScreenRect area = device ? device->SafeArea() : safe;
    // Without a canvas or a device the recorded value is compared with itself, so a missing source
    // never causes a new layout.
    const std::pair<int, int> drawn =
        canvas ? std::pair<int, int>{canvas->ScreenWidth(), canvas->ScreenHeight()} : drawnScreen;
    const std::pair<int, int> screen =
        device ? std::pair<int, int>{device->ScreenWidth(), device->ScreenHeight()} : deviceScreen;
    // A window resized without changing its shape leaves the page's size as it was: the screens'
    // own sizes tell it.
    if (shellRoot->LocalRect().Size() != size || !(area == safe) || drawn != drawnScreen || screen != deviceScreen)
        Layout();
}

}  // namespace velmo
