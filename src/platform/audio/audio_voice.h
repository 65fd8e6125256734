#pragma once
// IAudioVoice: one playing sound, the way game code sees it. A voice holds a clip and plays it with
// its own volume, pitch, looping, mute and pause; a start can be delayed. IAudioOutput makes voices.
// Main thread only. The mixer implements both; tests use recording fakes.

#include <memory>

#include "platform/audio/audio_clip.h"

namespace velmo::platform {

// How a voice starts out; the zero value is a full-volume, one-shot voice of middle priority.
struct VoiceSettings {
    float Volume = 1.0f;
    // 0 is the most important voice, 256 the least; when more voices sound than the output allows,
    // the least important are silenced first.
    int Priority = 128;
    bool Loop = false;
};

class IAudioVoice {
public:
    virtual ~IAudioVoice() = default;

    // Replaces the clip; a voice that was playing stops.
    virtual void SetClip(ClipPtr clip) = 0;
    virtual const ClipPtr& Clip() const = 0;

    // Linear gain, clamped to 0..1. Changes are smoothed by the output so that steps do not click.
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
    // Playback speed and pitch together (1 = as recorded), clamped to 0.05..4.
    virtual void SetPitch(float pitch) = 0;
    virtual float Pitch() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;
    // A muted voice goes on playing in silence.
    virtual void SetMute(bool mute) = 0;
    virtual bool Mute() const = 0;

    // Starts the clip from its beginning (restarting it when playing); nothing without a clip.
    virtual void Play() = 0;
    // Starts the clip from its beginning after `seconds` of output, exact to the sample.
    virtual void PlayDelayed(double seconds) = 0;
    // Stops and rewinds; a scheduled start is cancelled.
    virtual void Stop() = 0;
    // Holds a playing (or scheduled) voice where it is; UnPause goes on from there.
    virtual void Pause() = 0;
    virtual void UnPause() = 0;

    // Started (or scheduled) and neither stopped, paused nor run to its end.
    virtual bool IsPlaying() const = 0;
    // Started with a delay that has not yet run out.
    virtual bool IsScheduled() const = 0;
    virtual int Priority() const = 0;
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // A new voice, silent until played. It must not outlive the output.
    virtual std::unique_ptr<IAudioVoice> CreateVoice(const VoiceSettings& settings = {}) = 0;
};

}  // namespace velmo::platform
