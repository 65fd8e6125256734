#pragma once
// ShellServices: what every screen uses and only the app's creation step sets: the long-lived
// components (the backend client, sound and haptics, the diagnostics, the board view), the
// platform's pieces (preferences, clock, device, canvas, saves folder, secure storage, the app's
// configuration) and a way to start a routine that lives as long as the app. Screens read these;
// nothing but VelmoApp writes them. Main thread only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"

namespace velmo {

namespace platform {
class ComponentHost;
class IClock;
class IDevice;
class ISecureStringStorage;
namespace ui2d {
class Canvas;
}
}  // namespace platform

class BoardView;
class IPreferenceStore;
class PlayDiagnostics;
class VelmoApiClient;
class VelmoAudio;

namespace testing {
class SectionContext;
}

class ShellServices {
public:
    // The platform's pieces, each optional as the platform gives it.
    struct Pieces {
        platform::ComponentHost* Host = nullptr;  // where long-lived components live
        IPreferenceStore* Preferences = nullptr;
        platform::IClock* Clock = nullptr;
        platform::IDevice* Device = nullptr;
        platform::ui2d::Canvas* Canvas = nullptr;
        platform::ISecureStringStorage* SecureStorage = nullptr;
        std::filesystem::path DataFolder;
        std::optional<std::string> AppConfig;
    };
    // Starts a routine owned by the app; the app's end stops it.
    using RoutineRunner = std::function<platform::RoutineHandle(platform::Routine)>;

    ShellServices(Pieces pieces, RoutineRunner runner);
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    // The long-lived components: none before the creation step makes them and once they end.
    const platform::WeakHandle<VelmoApiClient>& Api() const { return api; }
    const platform::WeakHandle<VelmoAudio>& AudioFeedback() const { return audioFeedback; }
    const platform::WeakHandle<PlayDiagnostics>& Diagnostics() const { return diagnostics; }
    const platform::WeakHandle<BoardView>& Board() const { return board; }

    platform::ComponentHost* Host() const { return pieces.Host; }
    IPreferenceStore* Preferences() const { return pieces.Preferences; }
    platform::IClock* Clock() const { return pieces.Clock; }
    platform::IDevice* Device() const { return pieces.Device; }
    platform::ui2d::Canvas* Canvas() const { return pieces.Canvas; }
    platform::ISecureStringStorage* SecureStorage() const { return pieces.SecureStorage; }
    const std::filesystem::path& DataFolder() const { return pieces.DataFolder; }
    const std::optional<std::string>& AppConfig() const { return pieces.AppConfig; }

    // Starts `routine` on the app.
    platform::RoutineHandle StartRoutine(platform::Routine routine) const;

private:
    friend class VelmoApp;  // the creation step sets the components
    // A test's small context of the section pages, without the app, makes its own client.
    friend class testing::SectionContext;

    Pieces pieces;
    RoutineRunner runner;
    platform::WeakHandle<VelmoApiClient> api;
    platform::WeakHandle<VelmoAudio> audioFeedback;
    platform::WeakHandle<PlayDiagnostics> diagnostics;
    platform::WeakHandle<BoardView> board;
};

}  // namespace velmo
