#pragma once
// GamePanel: the one modal sheet over the screens. At most one is open: opening a panel closes the
// open one first. It holds the open panel's root, content, footer and layout, and the capsules of the
// screen behind it that a section-style panel hides until it closes. It tells the screens that a panel
// opens, is about to close and is gone; what the game around it must do then (the board, the turn
// finisher, the HUD) it asks of its hooks. Its builders lay out the panel's texts, actions, switches
// and rows on the open panel. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "platform/ui2d/handle.h"

namespace velmo {

namespace platform {
class IDevice;
namespace ui2d {
class Canvas;
class Node;
class TextLabel;
}  // namespace ui2d
}  // namespace platform

class GamePanelLayout;
class InputBar;
class ListRow;
class LocalizedTextLabel;
class PrimaryCapsule;
class ScreenEvents;
class TextAction;
class UiControl;
class UiScreenRoot;

class GamePanel {
public:
    using Callback = std::function<void()>;
    using Rect = platform::ui2d::Handle<platform::ui2d::Node>;

    // What the game around the panel does as panels open and close. Each hook may be empty.
    struct Hooks {
        // Before a panel is built, once any open one is gone: gestures and the turn finisher stop.
        Callback Opening;
        // The current screen is a section: its capsules hide behind every panel.
        std::function<bool()> SectionScreen;
        // The board's high-contrast skin: the subtitle keeps full strength.
        std::function<bool()> HighContrast;
        // A panel closes (or none was open): the board's route preview goes, before the screens hear it.
        Callback ClearRoutePreview;
        // After the screens heard of the closing; `expandedClosed`: an open expanded panel closed.
        std::function<void(bool expandedClosed)> Closing;
    };

    // The screens' events (told as panels open and close; none until UseEvents), the canvas's root
    // (panels are made under it), its safe area (back in front when a panel
    // closes), the current screen's root (whose capsules a section panel hides), the device (safe
    // edges, soft keyboard; may be null) and the interface canvas (touch targets; may be null). The
    // handles are read when a panel opens, so they may be set later.
    GamePanel(ScreenEvents* events, const Rect& canvasRoot, const Rect& safeRoot,
              const platform::ui2d::Handle<UiScreenRoot>& screenRoot, platform::IDevice* device,
              const platform::ui2d::Canvas* canvas, Hooks hooks);
    GamePanel(const GamePanel&) = delete;
    GamePanel& operator=(const GamePanel&) = delete;
    // The screens are built after the panel they open: their events from then on.
    void UseEvents(ScreenEvents& screenEvents) { events = &screenEvents; }

    // The open panel, if any.
    bool IsOpen() const { return static_cast<bool>(dialog); }
    platform::ui2d::Node* Open() const { return dialog.Get(); }
    platform::ui2d::Node* Content() const { return gamePanelContent.Get(); }
    platform::ui2d::Node* Footer() const { return gamePanelFooter.Get(); }
    GamePanelLayout* Layout() const { return gamePanelLayout.Get(); }
    // The screen's capsules the open panel hides.
    const std::vector<platform::ui2d::Handle<PrimaryCapsule>>& BackgroundActions() const {
        return backgroundActions;
    }

    // Opens a panel (closing the open one) and returns its content; `section` (or a section screen)
    // gives it the section header and hides the screen's capsules.
    platform::ui2d::Node& OpenGamePanel(const UiText& title, const UiText& subtitle, bool precision,
                                        bool section);
    void FinishGamePanel(float contentHeight);
    void CloseDialog();
    LocalizedTextLabel& GamePanelText(platform::ui2d::Node& parent, const std::string& name,
                                      const UiText& value, float y, float height, float size, bool heading);
    TextAction& GamePanelTextAction(platform::ui2d::Node& parent, const std::string& name,
                                    const UiText& value, Callback pressed, float x, float y, float width,
                                    float height);
    UiControl& GamePanelAction(const std::string& name, const UiText& value, Callback pressed, bool primary,
                               int row);
    void GamePanelToggle(const std::string& name, const UiText& label, bool initial,
                         std::function<void(bool)> changed, float y);
    void GamePanelDivider(platform::ui2d::Node& parent, float y);
    ListRow& GamePanelRow(const std::string& name, const UiText& label, Callback pressed, float y);
    InputBar& FormPanel(const std::string& name, const UiText& title, const UiText& description,
                        const std::string& fieldName, const UiText& placeholder,
                        const std::string& actionName, const UiText& action,
                        std::function<void(const std::string&)> submit, int contentType, int limit,
                        bool multiline);
    float GamePanelWidth() const;
    float GamePanelTarget() const;
    float PrecisionButtonHeight() const { return GamePanelTarget(); }
    static float LearningHeight(platform::ui2d::TextLabel& label, const UiText& value, float minimum,
                                float padding);
    void RestoreBackgroundActions();

private:
    ScreenEvents* events;
    const Rect& canvasRoot;
    const Rect& safeRoot;
    const platform::ui2d::Handle<UiScreenRoot>& screenRoot;
    platform::IDevice* device;
    const platform::ui2d::Canvas* canvas;
    Hooks hooks;

    Rect dialog;
    Rect gamePanelContent;
    Rect gamePanelFooter;
    platform::ui2d::Handle<GamePanelLayout> gamePanelLayout;
    std::vector<platform::ui2d::Handle<PrimaryCapsule>> backgroundActions;
};

}  // namespace velmo
