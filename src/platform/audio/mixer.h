#pragma once
// Mixer: the game's software mixer. Voices are made and steered on the main thread; Render mixes
// them into interleaved stereo float frames on whichever thread pulls the sound (the SDL audio
// callback, or a test that renders into a buffer). The two sides never lock each other out: the
// main thread posts commands into a lock-free ring that Render drains at the start of each block,
// and Render reports back through atomics (a start reached, a clip run out, which clips it still
// reads).
//
// Per voice: gain (smoothed over 5 ms so that steps do not click), pitch by linear-interpolation
// resampling, looping, mute, pause, a start delayed to the exact output sample, and a short fade
// when a sounding voice is stopped or restarted. The sum is clamped to -1..1. A streamed clip
// (AudioStream) sounds the same as the clip held whole, as long as its worker keeps up.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio/audio_voice.h"
#include "platform/audio/spsc_ring.h"

namespace velmo::platform {

struct MixerSettings {
    int SampleRate = 48000;
    // Voices that may exist at once.
    int VoiceCapacity = 64;
    // Voices heard at once; beyond it the least important voices play on in silence.
    int MaxAudibleVoices = 32;
};

class Mixer final : public IAudioOutput {
public:
    static constexpr int Channels = 2;

    // Throws ArgumentOutOfRangeError for a sample rate outside 8000..192000 or counts below 1.
    explicit Mixer(MixerSettings settings = {});
    // Every voice must be gone, and nothing may be rendering, when the mixer is destroyed.
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Throws InvalidOperationError when VoiceCapacity voices already exist.
    std::unique_ptr<IAudioVoice> CreateVoice(const VoiceSettings& settings = {}) override;

    // Mixes the next `frames` frames into `out` (frames x 2 floats, overwritten). One thread at a
    // time; never allocates, locks or waits.
    void Render(float* out, std::size_t frames) noexcept;

    int SampleRate() const { return settings.SampleRate; }
    // Frames rendered so far (any thread).
    std::uint64_t RenderedFrames() const { return renderedFrames.load(std::memory_order_relaxed); }

private:
    class Voice;
    friend class Voice;

    enum class CommandKind : std::uint8_t { Params, Play, Stop, Release };

    struct Command {
        CommandKind kind = CommandKind::Params;
        std::uint16_t slot = 0;
        bool loop = false;
        bool mute = false;
        bool paused = false;
        std::uint32_t generation = 0;
        int priority = 0;
        float gain = 1;
        float pitch = 1;
        std::int64_t delayFrames = 0;
        std::uint64_t sequence = 0;
        const AudioClip* clip = nullptr;
    };

    // One run through a clip, as the renderer sees it.
    struct Playback {
        const AudioClip* clip = nullptr;
        double position = 0;     // in clip frames
        std::int64_t delay = 0;  // output frames before the onset
        bool active = false;
        bool onsetReported = false;
        // A streamed clip's run, and the times the run went round the clip.
        std::uint16_t run = 0;
        std::uint64_t lap = 0;
    };

    // A slot's render-side state (render thread only).
    struct Slot {
        Playback main;
        Playback tail;  // the sound cut by a stop or restart, fading out
        int tailLeft = 0;
        float tailGain = 0;
        std::uint64_t tailSince = 0;
        float gain = 1, pitch = 1, currentGain = 1;
        bool loop = false, mute = false, paused = false, inUse = false;
        int priority = 128;
        std::uint32_t generation = 0;
    };

    // What Render tells the main thread about a slot.
    struct Feedback {
        std::atomic<std::uint32_t> started{0};
        std::atomic<std::uint32_t> ended{0};
    };

    // Main thread.
    std::uint64_t Post(Command command);
    void Collect();
    void Retire(ClipPtr clip, std::uint64_t sequence);
    void ReleaseSlot(int slot, ClipPtr lastClip);

    // Render thread.
    void Apply(const Command& command);
    void RenderSlot(Slot& slot, int index, float* out, std::size_t frames, bool audible);
    void Publish();
    // Tells the streams the slot reads where it has come to.
    static void TellStreams(const Slot& slot);

    MixerSettings settings;

    // Main-thread state.
    std::deque<Command> backlog;  // commands the full ring could not take yet
    std::uint64_t lastSequence = 0;
    std::vector<int> freeSlots;
    std::vector<std::uint32_t> slotGenerations;
    struct Retired {
        std::uint64_t sequence;
        ClipPtr clip;
    };
    std::vector<Retired> retired;

    // Shared.
    SpscRing<Command> commands;
    std::unique_ptr<Feedback[]> feedback;
    std::atomic<std::uint64_t> renderedFrames{0};
    // Clips retired at or before this command are no longer read by Render.
    std::atomic<std::uint64_t> safeSequence{0};

    // Render-thread state.
    std::vector<Slot> slots;
    std::vector<int> sounding;  // scratch for the audible-voice limit
    std::vector<char> audible;
    std::uint64_t appliedSequence = 0;
};

}  // namespace velmo::platform
