/*
 * Builds immutable clips from samples, from a stream or from the bytes of a WAVE file. FromWav
 * walks the chunks, remembers the format, and at the data chunk validates it and decodes: 8- and
 * 16-bit PCM goes through FromPcm16, wider PCM and float through DecodeSample into the public
 * constructor. Both constructors check their arguments in CheckedFrames. Unsuitable file data
 * gives nullptr, while bad constructor arguments throw.
 */
#include "platform/audio/audio_clip.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "common/errors.h"
#include "platform/audio/audio_stream.h"
#include "platform/core/resources.h"

namespace velmo::platform {

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Assembles little-endian bytes one by one, so neither alignment nor the host's byte order
// matters. There is no bounds check: the caller must know that four bytes exist from the given
// offset.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reads bits / 8 bytes at p, or four for float. Any PCM width other than 8, 16 or 24 is taken as
// 32, so the caller must have checked the pair of format and bits.
float DecodeSample(const unsigned char* p, std::uint16_t format, int bits) {
    if (format == FormatFloat) {
        std::uint32_t raw = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        float value;
        // The negated test is also true for NaN, which comes out as -1 together with everything
        // below -1.
        std::memcpy(&value, &raw, sizeof value);
        // Damaged files may hold NaN or huge values; the mixer only ever sees finite, bounded samples.
        if (!(value >= -1.0f)) return value > 0 ? 1.0f : -1.0f;
        return value > 1.0f ? 1.0f : value;
    }
    switch (bits) {
        case 8:
            // 8-bit WAVE samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives
            // 127/128.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(p[0] | p[1] << 8) / 32768.0f;
        case 24: {
            // The three bytes go into the upper 24 bits so that their sign bit becomes the sign of
            // the integer. The low byte is zero, so dividing by 256 is exact: FF FF FF becomes
            // -256, then -1.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24);
            return static_cast<float>(v / 256) / 8388608.0f;
        }
        default: {
            std::int32_t v = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
            return static_cast<float>(v / 2147483648.0);
        }
    }
}

}  // namespace

std::size_t AudioClip::CheckedFrames(int sampleRate, int channels, std::size_t count) {
    if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate) throw ArgumentOutOfRangeError("sampleRate");
    // Must come before the remainder below, which would divide by zero for 0 channels. With 2
    // channels, 7 samples throw and 8 give 4 frames.
    if (channels != 1 && channels != 2) throw ArgumentOutOfRangeError("channels");
    if (count % static_cast<std::size_t>(channels) != 0) throw ArgumentOutOfRangeError("samples");
    return count / static_cast<std::size_t>(channels);
}

// Members are initialised in declaration order, frames before floats, so the size is read before
// the vector is moved from. Swapping the two fields would make frames 0.
AudioClip::AudioClip(int sampleRate, int channels, std::vector<float> samples)
    : sampleRate(sampleRate),
      channels(channels),
      frames(CheckedFrames(sampleRate, channels, samples.size())),
      floats(std::move(samples)) {}

AudioClip::AudioClip(int sampleRate, int channels, std::vector<std::int16_t> samples, Pcm16Tag)
    : sampleRate(sampleRate),
      channels(channels),
      frames(CheckedFrames(sampleRate, channels, samples.size())),
      pcm16(std::move(samples)) {}

std::shared_ptr<const AudioClip> AudioClip::FromPcm16(int sampleRate, int channels,
                                                      std::vector<std::int16_t> samples) {
    return std::shared_ptr<const AudioClip>(
        new AudioClip(sampleRate, channels, std::move(samples), Pcm16Tag{}));
}

std::shared_ptr<const AudioClip> AudioClip::Streamed(int sampleRate, int channels, std::size_t frames,
                                                     std::shared_ptr<AudioStream> stream) {
    // An empty sample vector passes the check with 0 frames, so only rate and channels are
    // validated; the given frame count is then stored as it is.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(sampleRate, channels, {}, Pcm16Tag{}));
    clip->frames = frames;
    clip->stream = std::move(stream);
    return clip;
}

std::size_t AudioClip::SampleBytes() const {
    return floats.size() * sizeof(float) + pcm16.size() * sizeof(std::int16_t) +
           (stream ? stream->HeldBytes() : 0);
}

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return nullptr;
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const auto id = bytes.substr(at, 4);
        const std::size_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (id == "fmt ") {
            if (size < 16 || size > available) return nullptr;
            format = ReadU16(bytes, body);
            channels = ReadU16(bytes, body + 2);
            rate = ReadU32(bytes, body + 4);
            blockAlign = ReadU16(bytes, body + 12);
            bits = ReadU16(bytes, body + 14);
            if (format == FormatExtensible) {
                if (size < 26) return nullptr;
                format = ReadU16(bytes, body + 24);  // the sub-format GUID starts with the plain tag
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return nullptr;
            if (channels != 1 && channels != 2) return nullptr;
            if (rate < MinSampleRate || rate > MaxSampleRate) return nullptr;
            const bool pcm = format == FormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == FormatFloat && bits == 32;
            if (!pcm && !flt) return nullptr;
            const std::size_t bytesPerSample = bits / 8u;
            // Frames must be tightly packed, 4 bytes for 16-bit stereo. With the checks above this
            // also keeps the divisor below from being zero.
            if (blockAlign != bytesPerSample * channels) return nullptr;
            // A writer that was cut off leaves a data size past the end: keep the whole frames present.
            const std::size_t dataBytes = size < available ? size : available;
            // Rounds down: 10 bytes of 4-byte frames give 2 frames, and the last 2 bytes are
            // dropped.
            const std::size_t frames = dataBytes / blockAlign;
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + body);
            if (format == FormatPcm && bits <= 16) {
                // Held in 16 bits: the same values the float decoding gives (8-bit ones scaled by 256).
                std::vector<std::int16_t> samples(frames * channels);
                // An 8-bit 255 is stored as 127 * 256 = 32512, and 32512 / 32768 equals the
                // 127/128 of DecodeSample.
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] = bits == 8 ? static_cast<std::int16_t>((static_cast<int>(p[i]) - 128) * 256)
                                           : static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8);
                return FromPcm16(static_cast<int>(rate), channels, std::move(samples));
            }
            std::vector<float> samples(frames * channels);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = DecodeSample(p + i * bytesPerSample, format, bits);
            return std::make_shared<const AudioClip>(static_cast<int>(rate), channels, std::move(samples));
        }
        // Chunks are padded to an even size.
        const std::size_t next = body + size + (size & 1u);
        // Stops when the chunk runs past the end, or when the sum wrapped round in a narrow
        // size_t, which could otherwise loop for ever.
        if (next <= at || size > available) break;
        at = next;
    }
    return nullptr;
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    auto bytes = Resources::LoadBytes(name);
    if (!bytes) return nullptr;
    return FromWav(*bytes);
}

}  // namespace velmo::platform
