#pragma once
// The app object as the whole-app tests reach it: the owners of what the screens share (the match
// host, the interface frame, the panel, the services, the navigator, the looks, the section page,
// Home's choices) and what the app does for the screens. It is defined once, in app_handle.cpp,
// which is the one file of the tests' support that compiles the app's class; a test that needs
// the class itself (its own members, its nested names) includes shell/app/velmo_app.h and takes the
// app from the handle.
//
// The owners' headers come with it, as they come with the app's class.
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "platform/device/device.h"
#include "platform/ui2d/handle.h"
#include "rules/cosmetic_look.h"
#include "rules/game_state.h"
#include "services/api_error.h"
#include "sessions/board_snapshot.h"
#include "shell/home_state.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_context.h"
#include "shell/screen_frame.h"
#include "shell/screen_id.h"
#include "shell/shell_operations.h"
#include "shell/shell_services.h"
#include "shell/velmo_app_platform.h"
#include "ui/board_skin.h"
#include "ui/ui_role.h"

namespace velmo {

namespace platform {
class Component;
}

class GamePanel;
class LookKeeper;
class SectionPage;

namespace testing {

class AppHandle {
public:
    explicit AppHandle(VelmoApp& app) : app(&app) {}
    // The handle of an app that may not be there yet (the desktop game's, before its first frame).
    static std::optional<AppHandle> Of(VelmoApp* app) {
        return app ? std::optional<AppHandle>(AppHandle(*app)) : std::nullopt;
    }

    MatchHost& Match() const;
    ScreenFrame& Frame() const;
    GamePanel& Panel() const;
    ShellServices& Services() const;
    Navigator& Nav() const;
    ScreenEvents& Events() const;
    LookKeeper& Looks() const;
    SectionPage& Section() const;
    HomeState& Home() const;
    // What the app does for the screens.
    platform::RoutineHandle StartRoutine(platform::Routine routine) const;

    // The app itself: for its own members, and for what takes the app (its screens, its host).
    operator VelmoApp&() const { return *app; }
    operator platform::Component&() const;

private:
    VelmoApp* app;
};

// Makes the app object on its platform's host (platform.Host) and returns it.
AppHandle AddApp(VelmoAppPlatform platform);

}  // namespace testing
}  // namespace velmo
