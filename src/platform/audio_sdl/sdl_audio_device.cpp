#include "platform/audio_sdl/sdl_audio_device.h"

#include <SDL.h>

#include "common/log.h"
#include "platform/audio/mixer.h"

namespace velmo::platform {

namespace {

void Pull(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Render(reinterpret_cast<float*>(stream),
                  static_cast<std::size_t>(length) / (sizeof(float) * Mixer::Channels));
}

// Starts SDL's audio with `driver` (empty: SDL's choice) and opens the default output; 0 on failure,
// with the subsystem shut again.
SDL_AudioDeviceID TryOpen(Mixer& mixer, const std::string& driver, int bufferFrames) {
    if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!initialised) {
        Log::Warning(std::string("Sound output: SDL audio did not start: ") + SDL_GetError());
        return 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = mixer.SampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Mixer::Channels;
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = Pull;
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts the mixer's float stereo to whatever the card wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        Log::Warning(std::string("Sound output: no output device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, const AudioDeviceSettings& settings) {
    const int bufferFrames =
        settings.BufferFrames >= 64 && settings.BufferFrames <= 8192 ? settings.BufferFrames : 512;
    SDL_AudioDeviceID device = TryOpen(mixer, settings.Driver, bufferFrames);
    if (device == 0 && settings.Driver != "dummy") {
        Log::Info("Sound output: falling back to the silent dummy output.");
        device = TryOpen(mixer, "dummy", bufferFrames);
    }
    if (device == 0) return nullptr;
    const char* name = SDL_GetCurrentAudioDriver();
    std::unique_ptr<AudioDevice> opened(new AudioDevice(device, name ? name : ""));
    SDL_PauseAudioDevice(device, 0);
    return opened;
}

AudioDevice::~AudioDevice() {
    // Closing waits for a callback in progress, so the mixer is free once this returns.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::SetPaused(bool paused) {
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

}  // namespace velmo::platform
