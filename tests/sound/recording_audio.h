/*
 * Lets sound code be tested without a device. The output hands each voice to its requester but
 * keeps a raw pointer, so a test can read levels, calls and counts from voices it does not own. A
 * voice has no timer: at each query it works out from the clock whether it is waiting, sounding or
 * finished, so moving the clock is enough to end a delay or a clip. The vibrator can be made
 * absent or failing.
 */
#pragma once
// Recording stand-ins for the sound output and the vibrator: voices that keep what they were told
// and play out in the fake clock's time, and a vibrator that keeps every request.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/audio_voice.h"
#include "platform/core/fake_clock.h"
#include "platform/haptics/vibrator.h"

namespace velmo::testing {

class RecordingVoice final : public platform::IAudioVoice {
public:
    RecordingVoice(const platform::FakeClock& clock, const platform::VoiceSettings& settings)
        : Settings(settings), clock(&clock), volume(settings.Volume), loop(settings.Loop) {}

    // Every call that changes the voice, in order ("Play", "Stop", "PlayDelayed 0.06", ...).
    std::vector<std::string> Calls;
    platform::VoiceSettings Settings;
    int Plays = 0, Unpauses = 0, Pauses = 0;
    double LastDelay = 0;

    void SetClip(platform::ClipPtr value) override {
        // The flag stays set while paused and after a clip has run out, so a swap then records a
        // Stop too.
        if (playing) Stop();
        clip = std::move(value);
    }
    const platform::ClipPtr& Clip() const override { return clip; }
    void SetVolume(float value) override { volume = value < 0 ? 0 : value > 1 ? 1 : value; }
    float Volume() const override { return volume; }
    void SetPitch(float value) override { pitch = value; }
    float Pitch() const override { return pitch; }
    void SetLoop(bool value) override { loop = value; }
    bool Loop() const override { return loop; }
    void SetMute(bool value) override { mute = value; }
    bool Mute() const override { return mute; }
    int Priority() const override { return Settings.Priority; }

    void Play() override { Start(0); }
    void PlayDelayed(double seconds) override { Start(seconds); }
    void Stop() override {
        // Recorded even when nothing plays, so a test can see a Stop sent to a voice that never
        // started.
        Calls.push_back("Stop");
        playing = paused = false;
    }
    void Pause() override {
        if (!IsPlaying()) return;
        Calls.push_back("Pause");
        ++Pauses;
        paused = true;
        pausedAt = clock->RealtimeSinceStartup();
    }
    void UnPause() override {
        if (!paused) return;
        Calls.push_back("UnPause");
        ++Unpauses;
        paused = false;
        // Moves the start by the length of the pause: started at 100, paused at 103 and resumed at
        // 105 gives 102, so 3 s still count as played.
        startedAt += clock->RealtimeSinceStartup() - pausedAt;
    }
    bool IsPlaying() const override {
        if (!playing || paused) return false;
        // The clip is not null here: Start needs one to set the flag, and SetClip stops first. A 1
        // s clip at pitch 2 with a 0.06 s delay ends 0.56 s after the start.
        return loop || clock->RealtimeSinceStartup() < startedAt + LastDelay + clip->Length() / pitch;
    }
    bool IsScheduled() const override {
        return IsPlaying() && clock->RealtimeSinceStartup() < startedAt + LastDelay;
    }

    // Whether it sounds now: playing, past its delay and not muted.
    bool Audible() const { return IsPlaying() && !IsScheduled() && !mute && volume > 0; }

private:
    void Start(double delay) {
        // Without a clip nothing is counted or recorded.
        if (!clip) return;
        Calls.push_back(delay > 0 ? "PlayDelayed " + std::to_string(delay) : "Play");
        ++Plays;
        playing = true;
        paused = false;
        LastDelay = delay;
        startedAt = clock->RealtimeSinceStartup();
    }

    const platform::FakeClock* clock;
    platform::ClipPtr clip;
    float volume;
    float pitch = 1;
    bool loop;
    bool mute = false;
    bool playing = false, paused = false;
    double startedAt = 0, pausedAt = 0;
};

class RecordingAudioOutput final : public platform::IAudioOutput {
public:
    explicit RecordingAudioOutput(const platform::FakeClock& clock) : clock(clock) {}

    std::unique_ptr<platform::IAudioVoice> CreateVoice(const platform::VoiceSettings& settings) override {
        auto voice = std::make_unique<RecordingVoice>(clock, settings);
        // Dangles once the owner drops the voice, so clear the list before making a new owner.
        Voices.push_back(voice.get());
        return voice;
    }

    // In the order they were made (owned by whoever asked for them).
    std::vector<RecordingVoice*> Voices;

private:
    const platform::FakeClock& clock;
};

class RecordingVibrator final : public platform::IVibrator {
public:
    bool Present = true;
    bool Fails = false;
    std::vector<platform::VibrationRequest> Requests;

    bool HasVibrator() const override { return Present; }
    void VibrateOneShot(std::int64_t milliseconds, std::int32_t amplitude) override {
        if (Fails) throw std::runtime_error("the vibrator service went away");
        Requests.push_back({milliseconds, amplitude});
    }
};

}  // namespace velmo::testing
