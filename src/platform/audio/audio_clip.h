#pragma once
// AudioClip: an immutable piece of sound in memory, one or two channels of float samples
// (interleaved) at its own sample rate. Clips are shared as std::shared_ptr<const AudioClip>; a voice
// keeps the clip it plays alive.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace velmo::platform {

class AudioClip {
public:
    static constexpr int MinSampleRate = 8000;
    static constexpr int MaxSampleRate = 192000;

    // `samples` holds frames x channels values, interleaved. Throws ArgumentOutOfRangeError for a
    // rate outside 8000..192000, channels other than 1 or 2, or a sample count that is not a whole
    // number of frames.
    AudioClip(int sampleRate, int channels, std::vector<float> samples);

    // Reads a RIFF/WAVE file: PCM of 8, 16, 24 or 32 bits or 32-bit float, one or two channels.
    // Answers nullptr for anything else or for damaged data.
    static std::shared_ptr<const AudioClip> FromWav(std::string_view bytes);

    // Loads the resource `name` ("Audio/checker") as a WAVE file; nullptr when it is missing or unreadable.
    static std::shared_ptr<const AudioClip> Load(std::string_view name);

    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    std::size_t Frames() const { return frames; }
    // Seconds at the clip's own rate.
    double Length() const { return static_cast<double>(frames) / sampleRate; }
    const float* Samples() const { return samples.data(); }

private:
    int sampleRate;
    int channels;
    std::size_t frames;
    std::vector<float> samples;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace velmo::platform
