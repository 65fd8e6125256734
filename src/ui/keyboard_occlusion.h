#pragma once
// How much of the screen the soft keyboard covers at the bottom, in screen pixels. The main thread
// asks the UI thread for a fresh measurement of the window at most every 0.08 s, with at most one in
// flight, and always answers at once from the last finished one; the sample requested by a call
// shows in later calls. When no measurement is valid (none finished yet, or the bridge failed) the
// answer falls back to the device's own keyboard rectangle.

#include <atomic>
#include <memory>
#include <mutex>

namespace velmo {

namespace platform {
class IClock;
class IDevice;
}  // namespace platform

struct SoftKeyboardBridge;

class KeyboardOcclusion {
public:
    // Reads clock and device on the main thread and posts through bridge; all must outlive it.
    KeyboardOcclusion(const platform::IClock& clock, const platform::IDevice& device,
                      const SoftKeyboardBridge& bridge);
    ~KeyboardOcclusion();
    KeyboardOcclusion(const KeyboardOcclusion&) = delete;
    KeyboardOcclusion& operator=(const KeyboardOcclusion&) = delete;

    // The occlusion the interface reads, installed by the app; none until then.
    static void Use(KeyboardOcclusion* occlusion);
    static KeyboardOcclusion* Current();
    // The current occlusion's covered pixels, 0 without one (the desktop has no soft keyboard).
    static float BottomPixels();

    // Main thread: the pixels covered at the bottom, 0 when none.
    float CoveredPixels();
    // UI thread: takes one sample of the window (what the posted work runs).
    void ReadAndroid() { Read(*state); }

    // Whether a sample has been requested and has not finished.
    bool SamplePending() const { return state->pending.load(std::memory_order_acquire) != 0; }

private:
    // Shared with the work in flight, which may finish after this object is gone.
    struct State {
        std::mutex gate;
        bool valid = false;
        bool visible = false;
        int windowWidth = 0;
        int availableHeight = 0;
        std::atomic<int> pending{0};
        // Read by the UI thread's sample only; set once at construction.
        const SoftKeyboardBridge* bridge = nullptr;
    };
    static void Read(State& state);

    const platform::IClock* clock;
    const platform::IDevice* device;
    std::shared_ptr<State> state;
    double nextSample = 0;  // main thread only
};

}  // namespace velmo
