/*
 * Passes each call on an AppHandle to the app object behind it; the full class is included here
 * because the member calls and the conversion to its component base need it.
 */
#include "shell/app_handle.h"

#include <utility>

#include "platform/core/component_host.h"
#include "shell/app/velmo_app.h"

namespace velmo::testing {

MatchHost& AppHandle::Match() const {
    return app->Match();
}
ScreenFrame& AppHandle::Frame() const {
    return app->Frame();
}
GamePanel& AppHandle::Panel() const {
    return app->Panel();
}
ShellServices& AppHandle::Services() const {
    return app->Services();
}
Navigator& AppHandle::Nav() const {
    return app->Nav();
}
ScreenEvents& AppHandle::Events() const {
    return app->Events();
}
LookKeeper& AppHandle::Looks() const {
    return app->Looks();
}
SectionPage& AppHandle::Section() const {
    return app->Section();
}
HomeState& AppHandle::Home() const {
    return app->Home();
}
platform::RoutineHandle AppHandle::StartRoutine(platform::Routine routine) const {
    return app->StartRoutine(std::move(routine));
}
AppHandle::operator platform::Component&() const {
    return *app;
}

// The host is read before pieces is moved into the new component. The handle keeps a plain
// pointer, so it must not be used after the host destroys the app.
AppHandle AddApp(VelmoAppPlatform pieces) {
    platform::ComponentHost& host = *pieces.Host;
    return AppHandle(*host.AddComponent<VelmoApp>(std::move(pieces)).Get());
}

}  // namespace velmo::testing
