#pragma once
// What one frame's input amounted to, for the render pacer and the shell: touches held, the primary
// mouse button, keys that went down, wheel motion, the pointer position and the back key. Fed with
// the frame's events between BeginFrame calls; independent of SDL.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/input/input_event.h"

namespace velmo::platform {

// A press (Down) or release of the primary mouse button, where it happened, and whether the press
// (for a release: the press it ends) was claimed when it happened (see SetPressClaim).
struct PrimaryEdge {
    bool Down = false;
    float X = 0, Y = 0;
    bool Claimed = false;
};

class InputFrame {
public:
    // Forgets what happened in the previous frame; what is held stays held.
    void BeginFrame();
    void Apply(const InputEvent& event);

    int TouchCount() const { return static_cast<int>(touches.size()); }
    bool PrimaryHeld() const { return primaryHeld; }
    bool PrimaryReleasedThisFrame() const { return primaryReleased; }
    bool PrimaryPressedThisFrame() const { return primaryPressed; }
    // Every press and release of the primary button in this frame, in order: a click whose press
    // and release both fall between two frames is here whole.
    const std::vector<PrimaryEdge>& PrimaryEdges() const { return edges; }
    bool AnyKeyDownThisFrame() const { return anyDown; }
    bool WheelScrolledThisFrame() const { return wheel; }
    bool BackPressedThisFrame() const { return back; }
    float PointerX() const { return pointerX; }
    float PointerY() const { return pointerY; }

    // Asked at every press of the primary button, as the press is applied and before anything
    // handles it, whether something other than the world under the pointer takes it (an interface
    // element, a screen that shows no play). The answer stays with the press and its release, so that
    // a reader later in the frame sees where the press went when it happened. Empty: nothing claims.
    void SetPressClaim(std::function<bool(float x, float y)> claim) { pressClaim = std::move(claim); }

private:
    std::set<std::int64_t> touches;
    bool primaryHeld = false;
    bool primaryReleased = false;
    bool primaryPressed = false;
    std::vector<PrimaryEdge> edges;
    std::function<bool(float, float)> pressClaim;
    bool pressClaimed = false;
    bool anyDown = false;
    bool wheel = false;
    bool back = false;
    float pointerX = 0, pointerY = 0;
};

}  // namespace velmo::platform
