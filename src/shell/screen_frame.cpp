// The interface frame: the layer the canvas carries and the screen change every screen goes through.
#include "shell/screen_frame.h"

#include <string>
#include <utility>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "ui/keyboard_occlusion.h"
#include "ui/safe_area.h"
#include "ui/soft_keyboard_bridge.h"
#include "ui/theme_catalog.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::ui2d::Node;

ScreenFrame::ScreenFrame(platform::ui2d::Canvas* canvas, const platform::IDevice* device, ChangeSteps steps)
    : canvas(canvas), device(device), steps(std::move(steps)) {}

ScreenFrame::~ScreenFrame() {
    ReleaseKeyboard();
    // The controls' density device is this frame's: it does not outlive the frame.
    if (device && UiFactory::Device() == device) UiFactory::UseDevice(nullptr);
}

void ScreenFrame::BuildInterfaceLayer(BoardSkin skin) {
    if (!canvas) return;
    // The canvas is the root "Interface": a screen overlay scaled from 960 by 540, matching the height.
    Node& root = canvas->Root();
    root.SetName("Interface");
    canvasRoot = Rect(&root);
    canvas->ForceLayout();
    UiFactory::UseDevice(device);
    ui = std::make_unique<UiFactory>(ThemeCatalog::Get(skin));
    Node& safe = root.CreateChild("Safe area");
    safe.SetAnchors({0, 0}, {1, 1});
    safe.SetOffsetMin({0, 0});
    safe.SetOffsetMax({0, 0});
    if (device) safe.AddComponent<SafeArea>(*device).Refresh();
    safeRoot = Rect(&safe);
    canvas->ForceLayout();
}

void ScreenFrame::WatchKeyboard(const platform::IClock& clock, const platform::IDevice& device) {
    ReleaseKeyboard();
    keyboardOcclusion = std::make_unique<KeyboardOcclusion>(clock, device, SoftKeyboardBridge::Current());
    KeyboardOcclusion::Use(keyboardOcclusion.get());
}

void ScreenFrame::ReleaseKeyboard() {
    if (keyboardOcclusion && KeyboardOcclusion::Current() == keyboardOcclusion.get())
        KeyboardOcclusion::Use(nullptr);
}

void ScreenFrame::NewScreen(ScreenId id) {
    const std::string name(ScreenName(id));
    // 1. Whatever the old screen was about to do stops.
    if (steps.Leaving) steps.Leaving(id);
    // 2. The old screen fades out.
    if (auto* old = currentScreenRoot.Get()) old->Retire();
    currentScreenRoot = {};
    if (steps.Retired) steps.Retired();
    // 3. The theme of the screen.
    const BoardSkin themeSkin = steps.ThemeSkin ? steps.ThemeSkin() : UiTheme::CurrentSkin();
    if (ui) ui->SetTheme(ThemeCatalog::Get(themeSkin));
    current = id;
    UiTheme::Set(themeSkin);
    if (steps.Entered) steps.Entered(id);
    // 4. The new screen: an outer rect with its screen root and the inner safe-area rect.
    Node* root = canvasRoot.Get();
    if (!root) return;
    Node& outer = UiElements::StretchedRect(name + " screen", *root);
    UiScreenRoot& screen = outer.AddComponent<UiScreenRoot>();
    currentScreenRoot = platform::ui2d::Handle<UiScreenRoot>(&screen);
    Node& inner = UiElements::StretchedRect(name, outer);
    if (device) inner.AddComponent<SafeArea>(*device).Refresh();
    screenRoot = Rect(&inner);
    if (Node* safe = safeRoot.Get()) safe->SetAsLastSibling();
    screen.Enter();
    if (steps.Built) steps.Built(id, outer);
}

}  // namespace velmo
