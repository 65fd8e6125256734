#pragma once
// RematchViewPoller: keeps a rematch dialog or a result card up to date. On the view's root it asks
// for the invitation's state every 1.5 s while the view is current and hands each answer (none on a
// failure) to the view; it stops with the view, or once the invitation is expired, declined or
// cancelled.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "platform/ui2d/component.h"
#include "services/rematch_records.h"

namespace velmo {

class VelmoApiClient;

class RematchViewPoller final : public platform::ui2d::Component {
public:
    static constexpr double PollSeconds = 1.5;

    // Starts polling the invitation of source match `id`.
    void Initialize(VelmoApiClient& client, std::string id, std::function<bool()> isCurrent,
                    std::function<void(const std::optional<SocialRematchState>&)> changed);

    const std::string& Source() const { return source; }
    // Whether the last poll ended the polling for good.
    bool Stopped() const { return stopped; }

private:
    platform::Routine Poll();

    platform::WeakHandle<VelmoApiClient> api;
    std::string source;
    std::function<bool()> current;
    std::function<void(const std::optional<SocialRematchState>&)> display;
    bool stopped = false;
};

}  // namespace velmo
