#pragma once
// What the app object is made on, on one platform: the host, canvas, device, scene, stores and clock,
// the optional sound and window switches, and the composition root that builds its screens. Kept
// apart from the app's class so that what fills it in (the game's start, the tests' fakes) does not
// compile the app.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmo {

namespace platform {
class ComponentHost;
class FramePacer;
class IClock;
class IDevice;
class InputFrame;
class ISecureStringStorage;
namespace gfx {
class Scene;
}
namespace ui2d {
class Canvas;
}
}  // namespace platform

class IPreferenceStore;
class ScreenSet;
class VelmoApp;
struct VelmoAudioServices;

// What the app is made of on this platform. Everything but the optional fields is required.
struct VelmoAppPlatform {
    platform::ComponentHost* Host = nullptr;   // the app object: every long-lived component lives here
    platform::ui2d::Canvas* Canvas = nullptr;  // the interface layer's canvas
    platform::IDevice* Device = nullptr;
    platform::InputFrame* Input = nullptr;  // the app tells it which presses are not the board's
    platform::FramePacer* Pacer = nullptr;
    platform::gfx::Scene* Scene = nullptr;  // the board's 3D scene
    IPreferenceStore* Preferences = nullptr;
    platform::IClock* Clock = nullptr;
    platform::ISecureStringStorage* SecureStorage = nullptr;
    std::filesystem::path DataFolder;           // saves ("training-v1.json")
    std::optional<std::string> AppConfig;       // the "AppConfig" resource; none when it is missing
    std::shared_ptr<VelmoAudioServices> Audio;  // none: the game runs without sound
    std::function<void()> Quit;                 // ends the application (the back key on Home)
    std::function<void(bool)> SetVerticalSync;  // optional
    // The soft keyboard is up, or the selected object is a text field with input focus. Empty: read
    // from the device and the canvas.
    std::function<bool()> TextEntryActive;
    // Ends the editing of the selected text field, when one is selected. Empty: deselect it.
    std::function<void()> EndTextEditing;
    // Builds the screens the app shows (the app's composition root); required.
    std::function<std::unique_ptr<ScreenSet>(VelmoApp&)> Screens;
};

}  // namespace velmo
