#pragma once
// AudioDevice: the sound card, pulling frames from a Mixer on SDL's audio thread. Where a machine
// has no usable sound output, SDL's "dummy" driver stands in: it takes the frames at the real-time
// pace and discards them, so voices still run their course and report their end.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmo::platform {

class Mixer;

struct AudioDeviceSettings {
    // SDL driver to use ("pulseaudio", "alsa", "dummy"...); empty lets SDL choose.
    std::string Driver;
    // Frames per callback; smaller means less latency and more wake-ups.
    int BufferFrames = 512;
};

class AudioDevice {
public:
    // Opens the output for `mixer` at the mixer's rate (SDL converts to the card's own format) and
    // starts it. Falls back to the dummy driver when the chosen or default driver fails; nullptr
    // when even that fails. The mixer must outlive the device.
    static std::unique_ptr<AudioDevice> Open(Mixer& mixer, const AudioDeviceSettings& settings = {});

    // Stops the callback (no Render runs after this returns) and closes the output.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const std::string& DriverName() const { return driver; }
    // Pauses or resumes pulling frames (the app in the background).
    void SetPaused(bool paused);

private:
    AudioDevice(std::uint32_t device, std::string driver) : device(device), driver(std::move(driver)) {}

    std::uint32_t device;
    std::string driver;
};

}  // namespace velmo::platform
