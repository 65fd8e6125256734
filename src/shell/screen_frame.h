#pragma once
// ScreenFrame: the interface's frame every screen is built in: the canvas's root "Interface", its
// safe area, the current screen (its id, its root and the safe-area rect screens fill), the factory
// of controls and the soft keyboard's cover. Every screen change goes through NewScreen, which asks
// the rest of the shell, in a fixed order, to let the old screen go and to dress the new one.
// Main thread only.
#include <functional>
#include <memory>

#include "platform/ui2d/handle.h"
#include "shell/screen_id.h"
#include "ui/board_skin.h"

namespace velmo {

namespace platform {
class IClock;
class IDevice;
namespace ui2d {
class Canvas;
class Node;
}  // namespace ui2d
}  // namespace platform

class KeyboardOcclusion;
class UiFactory;
class UiScreenRoot;

class ScreenFrame {
public:
    using Rect = platform::ui2d::Handle<platform::ui2d::Node>;

    // What a screen change asks of the rest of the shell, in this order. Each may be empty.
    struct ChangeSteps {
        // Whatever the old screen was doing stops; its root has not retired yet.
        std::function<void(ScreenId next)> Leaving;
        // The old screen's root has retired.
        std::function<void()> Retired;
        // The skin whose theme the new screen wears (the current one when empty).
        std::function<BoardSkin()> ThemeSkin;
        // The new screen is the current one; nothing of it is built yet.
        std::function<void(ScreenId id)> Entered;
        // The new screen's outer rect, with its screen root, is built.
        std::function<void(ScreenId id, platform::ui2d::Node& outer)> Built;
    };

    // Canvas and device may be none (no interface, no safe area).
    ScreenFrame(platform::ui2d::Canvas* canvas, const platform::IDevice* device, ChangeSteps steps);
    ~ScreenFrame();
    ScreenFrame(const ScreenFrame&) = delete;
    ScreenFrame& operator=(const ScreenFrame&) = delete;

    // The interface layer: the canvas's root named "Interface", the factory of controls in the
    // skin's theme, and the safe area over the whole canvas. Nothing without a canvas.
    void BuildInterfaceLayer(BoardSkin skin);
    // The soft keyboard's cover, read from the device, installed for the forms; and its removal.
    void WatchKeyboard(const platform::IClock& clock, const platform::IDevice& device);
    void ReleaseKeyboard();

    // Replaces the current screen by a new, empty one with the id.
    void NewScreen(ScreenId id);

    ScreenId CurrentScreen() const { return current; }
    const Rect& CanvasRoot() const { return canvasRoot; }
    const Rect& SafeRoot() const { return safeRoot; }
    // The current screen's safe-area rect, which the screen fills.
    const Rect& ScreenRoot() const { return screenRoot; }
    const platform::ui2d::Handle<UiScreenRoot>& CurrentScreenRoot() const { return currentScreenRoot; }
    // None before the interface layer is built.
    UiFactory* Ui() const { return ui.get(); }

private:
    platform::ui2d::Canvas* canvas;
    const platform::IDevice* device;
    ChangeSteps steps;
    ScreenId current = ScreenId::None;
    Rect canvasRoot;
    Rect safeRoot;
    Rect screenRoot;
    platform::ui2d::Handle<UiScreenRoot> currentScreenRoot;
    std::unique_ptr<UiFactory> ui;
    std::unique_ptr<KeyboardOcclusion> keyboardOcclusion;
};

}  // namespace velmo
