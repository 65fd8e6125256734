#pragma once
// AudioClip: an immutable piece of sound in memory, one or two channels of samples (interleaved) at
// its own sample rate. The samples are held as 32-bit floats or, for sound that was 16-bit or less
// to begin with (the game's own WAVE files), as 16-bit integers at half the memory; the mixer reads
// either. Clips are shared as std::shared_ptr<const AudioClip>; a voice keeps the clip it plays alive.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velmo::platform {

class AudioStream;

class AudioClip {
public:
    static constexpr int MinSampleRate = 8000;
    static constexpr int MaxSampleRate = 192000;

    // `samples` holds frames x channels values, interleaved. Throws ArgumentOutOfRangeError for a
    // rate outside 8000..192000, channels other than 1 or 2, or a sample count that is not a whole
    // number of frames.
    AudioClip(int sampleRate, int channels, std::vector<float> samples);
    // The same from 16-bit samples (value / 32768 in -1..1), held as they are.
    static std::shared_ptr<const AudioClip> FromPcm16(int sampleRate, int channels,
                                                      std::vector<std::int16_t> samples);

    // A clip whose samples are read from `stream` as it plays (the mixer asks the stream for them);
    // it has neither float nor 16-bit samples in memory.
    static std::shared_ptr<const AudioClip> Streamed(int sampleRate, int channels, std::size_t frames,
                                                     std::shared_ptr<AudioStream> stream);

    // Reads a RIFF/WAVE file: PCM of 8, 16, 24 or 32 bits or 32-bit float, one or two channels.
    // 8- and 16-bit sound is held in 16 bits, the rest as floats. Answers nullptr for anything else
    // or for damaged data.
    static std::shared_ptr<const AudioClip> FromWav(std::string_view bytes);

    // Loads the resource `name` ("Audio/checker") as a WAVE file; nullptr when it is missing or unreadable.
    static std::shared_ptr<const AudioClip> Load(std::string_view name);

    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    std::size_t Frames() const { return frames; }
    // Seconds at the clip's own rate.
    double Length() const { return static_cast<double>(frames) / sampleRate; }
    // At most one of the two is set: the float samples, or the 16-bit ones; neither for a streamed clip.
    const float* FloatSamples() const { return floats.empty() ? nullptr : floats.data(); }
    const std::int16_t* Pcm16Samples() const { return pcm16.empty() ? nullptr : pcm16.data(); }
    // The stream a streamed clip reads from; null for a clip held in memory.
    AudioStream* Stream() const { return stream.get(); }
    // The value of interleaved sample `index` (below Frames() x Channels()) in -1..1; not for a
    // streamed clip.
    float Sample(std::size_t index) const {
        return floats.empty() ? Pcm16ToFloat(pcm16[index]) : floats[index];
    }
    // Bytes the samples take (for a streamed clip, what its stream holds).
    std::size_t SampleBytes() const;

    static float Pcm16ToFloat(std::int16_t value) { return static_cast<float>(value) * (1.0f / 32768.0f); }

private:
    struct Pcm16Tag {};
    AudioClip(int sampleRate, int channels, std::vector<std::int16_t> samples, Pcm16Tag);
    static std::size_t CheckedFrames(int sampleRate, int channels, std::size_t count);

    int sampleRate;
    int channels;
    std::size_t frames;
    std::vector<float> floats;
    std::vector<std::int16_t> pcm16;
    std::shared_ptr<AudioStream> stream;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace velmo::platform
