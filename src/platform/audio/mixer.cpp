/*
 * Carries each voice's state from the main thread to the render thread as numbered commands, and
 * mixes the voices into stereo float blocks. A voice keeps the game's view and posts a full
 * snapshot on a change; Render drains the commands, advances the slots and adds their sound to the
 * block. Generations tie the reported starts and ends to one particular start of a voice. Command
 * numbers decide when a replaced clip may be let go: the main thread keeps it until Publish
 * reports a number at or past its retirement.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/errors.h"
#include "platform/audio/audio_stream.h"

namespace velmo::platform {

namespace {

// Already a power of two, so SpscRing keeps it as it is. Commands beyond it wait in the backlog.
constexpr std::size_t RingCapacity = 4096;
// Gain steps are spread over 5 ms; a cut sound fades over about 2.7 ms at 48 kHz.
constexpr double GainRampSeconds = 0.005;
// Counted in output frames, so the fade's length in time depends on the sample rate.
constexpr int TailFrames = 128;
// A lower limit above zero keeps every run moving forward, so a one-shot reaches its end.
constexpr float MinPitch = 0.05f, MaxPitch = 4.0f;
constexpr int MinPriority = 0, MaxPriority = 256;

}  // namespace

// The main thread's side of one voice: what the game set, and the slot it steers.
class Mixer::Voice final : public IAudioVoice {
public:
    // Takes up the slot's generation count where the slot's former voice left it, so an end
    // reported for that voice cannot match a later start of this one.
    Voice(Mixer& mixer, int slot, const VoiceSettings& settings)
        : mixer(mixer),
          slot(slot),
          volume(std::clamp(settings.Volume, 0.0f, 1.0f)),
          loop(settings.Loop),
          priority(std::clamp(settings.Priority, MinPriority, MaxPriority)),
          generation(mixer.slotGenerations[slot]) {
        // Marks the slot as in use and overwrites the settings the former voice left there.
        mixer.Post(Make(CommandKind::Params));
    }

    // Hands over sentClip rather than clip: a clip that was set but never started is unknown to
    // the renderer and needs no delayed release.
    ~Voice() override { mixer.ReleaseSlot(slot, std::move(sentClip)); }

    void SetClip(ClipPtr value) override {
        // Only the stop is posted here. The renderer hears of the new clip at the next Start, and
        // sentClip keeps the old one alive for the fade until then.
        if (playing) Stop();
        clip = std::move(value);
    }
    const ClipPtr& Clip() const override { return clip; }

    void SetVolume(float value) override { Change(volume, std::clamp(value, 0.0f, 1.0f)); }
    float Volume() const override { return volume; }
    void SetPitch(float value) override { Change(pitch, std::clamp(value, MinPitch, MaxPitch)); }
    float Pitch() const override { return pitch; }
    void SetLoop(bool value) override { Change(loop, value); }
    bool Loop() const override { return loop; }
    void SetMute(bool value) override { Change(mute, value); }
    bool Mute() const override { return mute; }
    int Priority() const override { return priority; }

    void Play() override { Start(0); }
    void PlayDelayed(double seconds) override { Start(seconds); }

    void Stop() override {
        // A one-shot that has run out still counts as playing here, so its stop is posted too;
        // Apply then finds no active run to cut.
        if (!playing) return;
        playing = false;
        paused = false;
        mixer.Post(Make(CommandKind::Stop));
    }

    void Pause() override {
        if (!IsPlaying()) return;
        paused = true;
        mixer.Post(Make(CommandKind::Params));
    }

    void UnPause() override {
        if (!paused) return;
        paused = false;
        mixer.Post(Make(CommandKind::Params));
    }

    // The end of a one-shot is read from the renderer's feedback; the playing flag itself changes
    // only in Start and Stop.
    bool IsPlaying() const override { return playing && !paused && !Ended(); }

    // Pausing does not matter here: a voice paused during its delay is still scheduled.
    bool IsScheduled() const override {
        return playing && delayed && !Ended() &&
               mixer.feedback[slot].started.load(std::memory_order_acquire) != generation;
    }

private:
    // Compares for equality with the latest start. After two quick starts the generation is 2, and
    // a late report for run 1 does not end the second run.
    bool Ended() const { return mixer.feedback[slot].ended.load(std::memory_order_acquire) == generation; }

    template <typename T>
    void Change(T& field, T value) {
        // Setting the same value again, as a game may do every frame, takes no room in the ring.
        if (field == value) return;
        field = value;
        mixer.Post(Make(CommandKind::Params));
    }

    // Starts a new run: raises the generation, posts Play with the clip and delay, then retires
    // the clip played before if it was another one.
    void Start(double seconds) {
        if (!clip) return;
        generation = ++mixer.slotGenerations[slot];
        playing = true;
        paused = false;
        // An infinite or NaN delay starts at once, as does a negative one.
        const double delay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
        Command command = Make(CommandKind::Play);
        command.clip = clip.get();
        // At 48000 Hz a delay of 0.25 s gives 12000 frames. One that rounds to 0 frames does not
        // count as a delay.
        command.delayFrames = std::llround(delay * mixer.settings.SampleRate);
        delayed = command.delayFrames > 0;
        const auto sequence = mixer.Post(command);
        // The old clip is retired under this Play's number, because the renderer may read it until
        // it has applied that command and finished the fade. Restarting the same clip retires
        // nothing.
        if (sentClip != clip) {
            mixer.Retire(std::move(sentClip), sequence);
            sentClip = clip;
        }
    }

    // Fills in the whole state whatever the kind, since Apply copies all of it for every kind but
    // Release. Post adds the sequence, Start the clip and delay.
    Command Make(CommandKind kind) const {
        Command command;
        command.kind = kind;
        // Fits in 16 bits because the mixer's constructor allows at most 4096 slots.
        command.slot = static_cast<std::uint16_t>(slot);
        command.loop = loop;
        command.mute = mute;
        command.paused = paused;
        command.generation = generation;
        command.priority = priority;
        command.gain = volume;
        command.pitch = pitch;
        return command;
    }

    Mixer& mixer;
    int slot;
    // What the next Start will play; it differs from sentClip between SetClip and that Start.
    ClipPtr clip;
    ClipPtr sentClip;  // the clip the renderer was last told to play on this slot
    float volume;
    float pitch = 1;
    bool loop;
    bool mute = false;
    bool paused = false;
    // Stays true after a one-shot has run out, until Stop; IsPlaying adds the check for the end.
    bool playing = false;
    bool delayed = false;
    int priority;
    // The number of this voice's latest start on the slot, matched against the slot's feedback.
    std::uint32_t generation;
};

Mixer::Mixer(MixerSettings settings) : settings(settings), commands(RingCapacity) {
    if (settings.SampleRate < AudioClip::MinSampleRate || settings.SampleRate > AudioClip::MaxSampleRate)
        throw ArgumentOutOfRangeError("settings.SampleRate");
    if (settings.VoiceCapacity < 1 || settings.VoiceCapacity > 4096)
        throw ArgumentOutOfRangeError("settings.VoiceCapacity");
    if (settings.MaxAudibleVoices < 1) throw ArgumentOutOfRangeError("settings.MaxAudibleVoices");
    const auto capacity = static_cast<std::size_t>(settings.VoiceCapacity);
    feedback = std::make_unique<Feedback[]>(capacity);
    slots.resize(capacity);
    slotGenerations.assign(capacity, 0);
    // Room for every slot up front, so that the push_back calls in Render never allocate.
    sounding.reserve(capacity);
    audible.assign(capacity, 1);
    // Filled from the top because slots are taken from the back: with a capacity of 3 the list is
    // 2, 1, 0 and the first voice gets slot 0.
    for (int slot = settings.VoiceCapacity - 1; slot >= 0; --slot) freeSlots.push_back(slot);
}

Mixer::~Mixer() = default;

// Takes the slot released last. The former voice's cut sound may still be fading there, which the
// slot keeps apart in its tail.
std::unique_ptr<IAudioVoice> Mixer::CreateVoice(const VoiceSettings& voiceSettings) {
    Collect();
    if (freeSlots.empty()) throw InvalidOperationError("Every voice of the mixer is in use.");
    const int slot = freeSlots.back();
    freeSlots.pop_back();
    return std::make_unique<Voice>(*this, slot, voiceSettings);
}

// Numbers the command and queues it without waiting. The number returned is what callers retire
// clips under.
std::uint64_t Mixer::Post(Command command) {
    Collect();
    command.sequence = ++lastSequence;
    // Order matters: once something waits in the backlog, later commands queue behind it.
    if (!backlog.empty() || !commands.TryPush(command)) backlog.push_back(command);
    return command.sequence;
}

// Moves waiting commands into the ring, oldest first, and drops retired clips the renderer has
// finished with. It runs only when a command is posted or a voice is made, so a retired clip may
// be held until then.
void Mixer::Collect() {
    while (!backlog.empty() && commands.TryPush(backlog.front())) backlog.pop_front();
    const auto safe = safeSequence.load(std::memory_order_acquire);
    // Letting go here keeps the mixer's release of a clip, and any freeing that follows, off the
    // render thread.
    std::erase_if(retired, [safe](const Retired& entry) { return entry.sequence <= safe; });
}

void Mixer::Retire(ClipPtr clip, std::uint64_t sequence) {
    if (clip) retired.push_back({sequence, std::move(clip)});
}

// Release is posted before the slot becomes free, so the next voice's first command always queues
// behind it.
void Mixer::ReleaseSlot(int slot, ClipPtr lastClip) {
    Command command;
    command.kind = CommandKind::Release;
    command.slot = static_cast<std::uint16_t>(slot);
    Retire(std::move(lastClip), Post(command));
    freeSlots.push_back(slot);
}

// Brings a slot up to date with one command. Stop, Release and Play first end the current run, and
// Play then sets up a new one.
void Mixer::Apply(const Command& command) {
    appliedSequence = command.sequence;
    Slot& slot = slots[command.slot];
    if (command.kind == CommandKind::Stop || command.kind == CommandKind::Release ||
        command.kind == CommandKind::Play) {
        Playback& main = slot.main;
        // A paused, still delayed or fully silent run has nothing to fade; it is dropped and any
        // earlier tail is left to finish.
        const bool sounding = main.active && !slot.paused && main.delay == 0 && slot.currentGain > 0;
        if (sounding) {
            // Hand the cut sound to the tail so it fades instead of clicking.
            slot.tail = main;
            slot.tailLeft = TailFrames;
            // The smoothed gain last used, not the set volume, so the fade begins at the level
            // just heard.
            slot.tailGain = slot.currentGain;
            slot.tailSince = command.sequence;
        }
        main = Playback{};
    }
    // The slot's tail is left alone, so a voice destroyed while sounding still fades out.
    if (command.kind == CommandKind::Release) {
        slot.inUse = false;
        return;
    }
    slot.inUse = true;
    slot.gain = command.gain;
    slot.pitch = command.pitch;
    slot.loop = command.loop;
    slot.mute = command.mute;
    slot.paused = command.paused;
    slot.priority = command.priority;
    slot.generation = command.generation;
    if (command.kind == CommandKind::Play && command.clip != nullptr && command.clip->Frames() > 0) {
        slot.main = Playback{command.clip, 0.0, command.delayFrames, true, false};
        // Each start is a new run of the stream, so a tail reading the same stream keeps its own
        // run number.
        if (AudioStream* stream = command.clip->Stream()) slot.main.run = stream->BeginRun();
        // Begins at the full set gain instead of ramping up from silence; only later changes are
        // smoothed.
        slot.currentGain = slot.mute ? 0.0f : slot.gain;
    } else if (command.kind == CommandKind::Play) {
        // An empty clip is over as soon as it starts.
        feedback[command.slot].started.store(command.generation, std::memory_order_release);
        feedback[command.slot].ended.store(command.generation, std::memory_order_release);
    }
}

namespace {

float ToFloat(float value) {
    return value;
}
float ToFloat(std::int16_t value) {
    return AudioClip::Pcm16ToFloat(value);
}

// A clip's frames held in memory.
template <typename Sample>
struct HeldFrames {
    const Sample* samples;
    bool stereo;
    // Mono goes to both sides. The lap does not matter, since the frame is the same memory each
    // time round.
    void At(std::size_t i, bool /*nextLap*/, float& left, float& right) const {
        if (stereo) {
            left = ToFloat(samples[2 * i]);
            right = ToFloat(samples[2 * i + 1]);
        } else {
            left = right = ToFloat(samples[i]);
        }
    }
    void Lapped(std::uint64_t) {}
};

// A streamed clip's frames, by their place in the run: frame i of this time round the clip or of
// the next.
struct StreamedFrames {
    AudioStream& stream;
    std::uint16_t run;
    // Refers to the Playback's own count, so laps added in one block carry on in the next.
    std::uint64_t& lap;
    std::uint64_t count;
    bool stereo;
    // With 1000 frames, lap 2 and i = 0 of the next lap, the run position is 3000. A frame the
    // worker has not read yet comes back as zeros, so it sounds as silence while the run moves on.
    void At(std::size_t i, bool nextLap, float& left, float& right) const {
        std::int16_t frame[2] = {0, 0};
        stream.Read(run, (lap + (nextLap ? 1 : 0)) * count + i, frame);
        left = ToFloat(frame[0]);
        right = stereo ? ToFloat(frame[1]) : left;
    }
    void Lapped(std::uint64_t laps) { lap += laps; }
};

// Mixes one run through `count` frames of `source` into out[from, to), resampling by `step` clip
// frames per output frame with linear interpolation, at the gain `gainAt()` gives for each frame.
// Answers false once a one-shot has run out.
template <typename Source, typename GainAt>
bool MixFrames(Source& source, std::size_t count, double& position, double step, bool loop, float* out,
               std::size_t from, std::size_t to, GainAt& gainAt) {
    const auto length = static_cast<double>(count);
    for (std::size_t k = from; k < to; ++k) {
        const float gain = gainAt();
        // Needs a position below count on entry; the wrap at the loop's end keeps it so for the
        // next frame. At 10.25 this gives i = 10 and a fraction of 0.25, so three quarters of
        // frame 10 and one quarter of frame 11.
        const auto i = static_cast<std::size_t>(position);
        const auto fraction = static_cast<float>(position - static_cast<double>(i));
        std::size_t j = i + 1;
        // Past the last frame a one-shot blends into silence and a loop into its first frame.
        const bool wraps = j >= count;
        if (wraps) j = 0;
        float l0, r0, l1 = 0, r1 = 0;
        source.At(i, false, l0, r0);
        if (!wraps || loop) source.At(j, wraps, l1, r1);
        // Adds to what is there, so voices sum up; Render clears the block first.
        out[2 * k] += (l0 + (l1 - l0) * fraction) * gain;
        out[2 * k + 1] += (r0 + (r1 - r0) * fraction) * gain;
        position += step;
        if (position >= length) {
            if (!loop) return false;
            // One step may pass a very short clip more than once: with length 3, position 2.5 and
            // step 4 the new position is 6.5, which is 2 laps and a remainder of 0.5.
            source.Lapped(static_cast<std::uint64_t>(position / length));
            position = std::fmod(position, length);
        }
    }
    return true;
}

// One run through `clip`, whichever way it holds its samples.
template <typename GainAt>
bool MixRun(const AudioClip& clip, double& position, std::uint16_t run, std::uint64_t& lap, double step,
            bool loop, float* out, std::size_t from, std::size_t to, GainAt&& gainAt) {
    const bool stereo = clip.Channels() == 2;
    // Picks the source once per call, so the loop over the frames is compiled for one kind of
    // sample.
    if (AudioStream* stream = clip.Stream()) {
        StreamedFrames source{*stream, run, lap, clip.Frames(), stereo};
        return MixFrames(source, clip.Frames(), position, step, loop, out, from, to, gainAt);
    }
    if (const std::int16_t* pcm16 = clip.Pcm16Samples()) {
        HeldFrames<std::int16_t> source{pcm16, stereo};
        return MixFrames(source, clip.Frames(), position, step, loop, out, from, to, gainAt);
    }
    HeldFrames<float> source{clip.FloatSamples(), stereo};
    return MixFrames(source, clip.Frames(), position, step, loop, out, from, to, gainAt);
}

// The same numbering as StreamedFrames uses: 1000 frames, lap 2 and position 37.8 give 2037.
std::uint64_t StreamPosition(const AudioClip& clip, double position, std::uint64_t lap) {
    return lap * clip.Frames() + static_cast<std::uint64_t>(position);
}

}  // namespace

// Adds the slot's fading tail and then its current run to the block, and reports the run's start
// and end to the main thread.
void Mixer::RenderSlot(Slot& slot, int index, float* out, std::size_t frames, bool isAudible) {
    const auto rate = static_cast<double>(settings.SampleRate);
    if (slot.tailLeft > 0 && slot.tail.active) {
        const auto count = std::min(frames, static_cast<std::size_t>(slot.tailLeft));
        // Clip frames per output frame: a 44100 Hz clip at pitch 1 moves 0.91875 frames at an
        // output of 48000 Hz.
        const double step = slot.pitch * slot.tail.clip->SampleRate() / rate;
        // Counts down per frame and carries on across blocks through tailLeft: a full fade begins
        // at 128/128 of the start gain and ends at 1/128.
        int left = slot.tailLeft;
        const float start = slot.tailGain;
        const bool alive =
            MixRun(*slot.tail.clip, slot.tail.position, slot.tail.run, slot.tail.lap, step, slot.loop, out, 0,
                   count, [&] { return start * static_cast<float>(left--) / TailFrames; });
        slot.tailLeft -= static_cast<int>(count);
        if (!alive) slot.tailLeft = 0;
    }
    if (slot.tailLeft <= 0) slot.tail.active = false;

    Playback& main = slot.main;
    // A paused run keeps its position and its remaining delay; a tail has already gone on fading
    // above.
    if (!main.active || slot.paused) return;
    std::size_t from = 0;
    if (main.delay > 0) {
        // With a delay of 700 and blocks of 512 frames, the first block leaves 188 and the second
        // starts the clip at its output frame 188.
        if (static_cast<std::size_t>(main.delay) >= frames) {
            main.delay -= static_cast<std::int64_t>(frames);
            return;
        }
        from = static_cast<std::size_t>(main.delay);
        main.delay = 0;
    }
    if (!main.onsetReported) {
        feedback[index].started.store(slot.generation, std::memory_order_release);
        main.onsetReported = true;
    }
    // Muted and cut-off voices are still mixed, at a gain of zero, so they keep their place and
    // come back where they would have been.
    const float target = slot.mute || !isAudible ? 0.0f : slot.gain;
    // The change per frame, 1/240 at 48000 Hz: 0 to 1 takes 240 frames, 1 to 0.5 only 120.
    const auto ramp = static_cast<float>(1.0 / (GainRampSeconds * rate));
    float gain = slot.currentGain;
    const double step = slot.pitch * main.clip->SampleRate() / rate;
    const bool alive =
        MixRun(*main.clip, main.position, main.run, main.lap, step, slot.loop, out, from, frames, [&] {
            if (gain < target)
                gain = std::min(target, gain + ramp);
            else if (gain > target)
                gain = std::max(target, gain - ramp);
            return gain;
        });
    slot.currentGain = gain;
    if (!alive) {
        main.active = false;
        feedback[index].ended.store(slot.generation, std::memory_order_release);
    }
}

// Commands are applied before anything is mixed, so a change takes effect at the start of a block;
// only a delayed start falls inside one.
void Mixer::Render(float* out, std::size_t frames) noexcept {
    Command command;
    while (commands.TryPop(command)) Apply(command);
    std::fill(out, out + frames * Channels, 0.0f);

    // Beyond the audible limit the least important voices (highest priority number) go silent.
    const auto maxAudible = static_cast<std::size_t>(settings.MaxAudibleVoices);
    sounding.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        audible[i] = 1;
        // A delayed voice counts only from the block its onset falls in. A muted one counts as
        // well.
        if (slot.inUse && slot.main.active && !slot.paused &&
            slot.main.delay < static_cast<std::int64_t>(frames))
            sounding.push_back(static_cast<int>(i));
    }
    if (sounding.size() > maxAudible) {
        const auto cut = sounding.begin() + static_cast<std::ptrdiff_t>(maxAudible);
        // Only splits the list at the limit, without sorting it fully. Equal priorities favour the
        // lower slot: with a limit of 2 and priorities 128, 0, 128, slots 0 and 1 are heard and
        // slot 2 is silent.
        std::nth_element(sounding.begin(), cut, sounding.end(), [this](int a, int b) {
            return slots[a].priority != slots[b].priority ? slots[a].priority < slots[b].priority : a < b;
        });
        for (auto it = cut; it != sounding.end(); ++it) audible[*it] = 0;
    }

    // Counted before any voice's end goes out (with release order), so whoever sees a voice end
    // also sees the frames that played it.
    renderedFrames.fetch_add(frames, std::memory_order_relaxed);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        // A released slot is still rendered while its tail lasts.
        if (slot.main.active || slot.tailLeft > 0) {
            RenderSlot(slot, static_cast<int>(i), out, frames, audible[i] != 0);
            TellStreams(slot);
        }
    }
    for (std::size_t k = 0; k < frames * Channels; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
    // Comes last, once this block has finished reading the clips that may now be let go.
    Publish();
}

// Called after RenderSlot, so the positions passed on are those the next block will read from.
void Mixer::TellStreams(const Slot& slot) {
    // A fading tail reads the run it was cut from until it has faded: the new run plays from the
    // stream's head meanwhile, and the worker moves to it once the tail is done.
    AudioStream* tailStream = nullptr;
    if (slot.tail.active && slot.tailLeft > 0 && (tailStream = slot.tail.clip->Stream()))
        tailStream->Reached(slot.tail.run,
                            StreamPosition(*slot.tail.clip, slot.tail.position, slot.tail.lap));
    if (!slot.main.active) return;
    if (AudioStream* stream = slot.main.clip->Stream(); stream && stream != tailStream)
        stream->Reached(slot.main.run, StreamPosition(*slot.main.clip, slot.main.position, slot.main.lap));
}

// Reports the last applied command, held back by fading tails: with 12 applied and a tail cut by
// command 9 the answer is 8, so a clip retired at 9 stays alive.
void Mixer::Publish() {
    // A fading tail still reads the clip it was cut from, which may have been retired since.
    auto safe = appliedSequence;
    for (const Slot& slot : slots)
        if (slot.tailLeft > 0) safe = std::min(safe, slot.tailSince - 1);
    safeSequence.store(safe, std::memory_order_release);
}

}  // namespace velmo::platform
