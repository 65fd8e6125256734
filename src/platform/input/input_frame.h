#pragma once
// What one frame's input amounted to, for the render pacer and the shell: touches held, the primary
// mouse button, keys that went down, wheel motion, the pointer position and the back key. Fed with
// the frame's events between BeginFrame calls; independent of SDL.

#include <cstdint>
#include <set>

#include "platform/input/input_event.h"

namespace velmo::platform {

class InputFrame {
public:
    // Forgets what happened in the previous frame; what is held stays held.
    void BeginFrame();
    void Apply(const InputEvent& event);

    int TouchCount() const { return static_cast<int>(touches.size()); }
    bool PrimaryHeld() const { return primaryHeld; }
    bool PrimaryReleasedThisFrame() const { return primaryReleased; }
    bool AnyKeyDownThisFrame() const { return anyDown; }
    bool WheelScrolledThisFrame() const { return wheel; }
    bool BackPressedThisFrame() const { return back; }
    float PointerX() const { return pointerX; }
    float PointerY() const { return pointerY; }

private:
    std::set<std::int64_t> touches;
    bool primaryHeld = false;
    bool primaryReleased = false;
    bool anyDown = false;
    bool wheel = false;
    bool back = false;
    float pointerX = 0, pointerY = 0;
};

}  // namespace velmo::platform
