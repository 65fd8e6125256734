#pragma once
// DesktopGame: the whole game on the desktop host: the window, the board's scene and its renderer,
// sound, the stores, and the app object on the host. The executable runs it; the benchmarks time it.
#include <memory>
#include <string>

#include "platform/core/weak_handle.h"

namespace velmo {

namespace platform {
class DesktopHost;
class IClock;
}  // namespace platform
class VelmoApp;
namespace platform::gfx {
struct RenderStats;
class SceneRenderer;
}  // namespace platform::gfx

struct DesktopGameOptions {
    bool HiddenWindow = false;
    int Width = 1280;
    int Height = 720;
    bool Sound = true;
    // The frames' clock (tests); null: the machine's steady clock. It must outlive the game.
    platform::IClock* Clock = nullptr;
};

class DesktopGame {
public:
    // Null with the reason when the window or the graphics cannot be prepared. The interface
    // language is chosen here, before the app object exists.
    static std::unique_ptr<DesktopGame> Create(const DesktopGameOptions& options, std::string& error);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    platform::DesktopHost& Host();
    VelmoApp* App() const;
    platform::WeakHandle<VelmoApp> AppHandle() const;
    // Runs until the game quits; saves the preferences.
    void Run();
    // What the scene renderer drew in the last frame that drew the board; null before the first.
    const platform::gfx::RenderStats* SceneStats() const;
    // The board's renderer (which programs it has compiled).
    const platform::gfx::SceneRenderer& Renderer() const;
    // Why the game stopped on its own (a shader that does not compile); empty when the player left.
    const std::string& Failure() const;

private:
    DesktopGame();
    struct Parts;
    std::unique_ptr<Parts> parts;
};

}  // namespace velmo
