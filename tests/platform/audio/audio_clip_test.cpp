/*
 * Checks how AudioClip reads WAVE data, from bytes in memory and from resource files. Wav builds a
 * small file from a Format and raw sample bytes, and the tests vary one field or cut the bytes to
 * get files that must load or must be refused. Samples are read back as floats from -1 to 1,
 * whatever the width in the file.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/errors.h"
#include "platform/core/atomic_file.h"
#include "platform/core/resources.h"
#include "platform/core/temp_folder.h"
#include "platform/audio/little_endian_bytes.h"

namespace velmo::platform {
namespace {

// The defaults describe a valid 16-bit mono file, so a test names only the fields it changes.
struct Format {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
    int blockAlign = -1;  // -1: the right one
};

// A WAVE file with an extra chunk before the data, as editors write them.
std::string Wav(const Format& f, const std::string& data) {
    std::string fmt;
    Put16(fmt, f.tag);
    Put16(fmt, f.channels);
    Put32(fmt, f.rate);
    // Bytes in one frame: two channels of 24 bits give 2 * 24 / 8 = 6.
    const auto align =
        f.blockAlign >= 0 ? static_cast<std::uint32_t>(f.blockAlign) : f.channels * f.bits / 8u;
    Put32(fmt, f.rate * align);
    Put16(fmt, align);
    Put16(fmt, f.bits);
    std::string body = "WAVEfmt ";
    Put32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    body += "LIST";
    // The size says 3 although four bytes follow, because RIFF pads a chunk to an even length
    // without counting the pad byte. A reader that skips only 3 bytes misses the data chunk.
    Put32(body, 3);
    body += std::string("abc\0", 4);  // odd size, padded
    body += "data";
    Put32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    // The outer size counts everything after this field, including the WAVE mark.
    Put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

TEST(AudioClipTest, ReadsTheSampleFormats) {
    std::string pcm16;
    // As signed 16-bit values divided by 32768, 0x4000 is 16384 and gives 0.5, and 0x8000 is
    // -32768 and gives -1.
    for (std::uint32_t v : {0x0000u, 0x4000u, 0x8000u}) Put16(pcm16, v);
    auto clip = AudioClip::FromWav(Wav({}, pcm16));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 3u);
    EXPECT_FLOAT_EQ(clip->Sample(1), 0.5f);
    EXPECT_FLOAT_EQ(clip->Sample(2), -1.0f);
    EXPECT_DOUBLE_EQ(clip->Length(), 3.0 / 48000);
    // Sound of 16 bits or less is held in 16 bits, wider sound as floats.
    EXPECT_NE(clip->Pcm16Samples(), nullptr);
    EXPECT_EQ(clip->SampleBytes(), 3 * sizeof(std::int16_t));

    // 8-bit samples are unsigned with silence at 128, so 0x80 gives 0 and 0xC0 gives (192 - 128) /
    // 128 = 0.5.
    auto eight = AudioClip::FromWav(Wav({.bits = 8}, std::string("\x80\xC0", 2)));
    ASSERT_TRUE(eight);
    EXPECT_FLOAT_EQ(eight->Sample(0), 0.0f);
    EXPECT_FLOAT_EQ(eight->Sample(1), 0.5f);
    EXPECT_NE(eight->Pcm16Samples(), nullptr);

    auto twentyFour =
        AudioClip::FromWav(Wav({.channels = 2, .bits = 24}, std::string("\x00\x00\x40\x00\x00\xC0", 6)));
    ASSERT_TRUE(twentyFour);
    EXPECT_EQ(twentyFour->Channels(), 2);
    EXPECT_FLOAT_EQ(twentyFour->Sample(0), 0.5f);
    EXPECT_FLOAT_EQ(twentyFour->Sample(1), -0.5f);
    EXPECT_NE(twentyFour->FloatSamples(), nullptr);

    std::string floats;
    for (float v : {0.25f, 7.0f}) {
        std::uint32_t raw;
        // Copies the bit pattern; a cast to an integer would convert the value instead.
        std::memcpy(&raw, &v, 4);
        Put32(floats, raw);
    }
    auto flt = AudioClip::FromWav(Wav({.tag = 3, .bits = 32}, floats));
    ASSERT_TRUE(flt);
    EXPECT_FLOAT_EQ(flt->Sample(0), 0.25f);
    EXPECT_FLOAT_EQ(flt->Sample(1), 1.0f);  // out-of-range values are clamped
}

TEST(AudioClipTest, RefusesDamagedOrForeignFiles) {
    const std::string samples(8, '\0');
    const std::string good = Wav({}, samples);
    // If the unchanged file did not load, every case below would be refused for the wrong reason.
    ASSERT_TRUE(AudioClip::FromWav(good));
    const std::vector<std::string> bad = {
        "",
        good.substr(0, 11),
        "RIFX" + good.substr(4),
        good.substr(0, 8) + "AVI " + good.substr(12),
        Wav({.channels = 3}, samples),
        Wav({.rate = 100}, samples),
        Wav({.tag = 2}, samples),
        Wav({.bits = 12}, samples),
        Wav({.blockAlign = 7}, samples),
        Wav({.tag = 3, .bits = 16}, samples),
        good.substr(0, 20),  // cut inside the format chunk
    };
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(AudioClip::FromWav(bad[i])) << i;

    // A file cut inside its data keeps the whole frames that are there.
    auto cut = AudioClip::FromWav(good.substr(0, good.size() - 3));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Frames(), 2u);
}

TEST(AudioClipTest, ConstructorChecksItsArguments) {
    EXPECT_THROW(AudioClip(100, 1, {}), ArgumentOutOfRangeError);
    EXPECT_THROW(AudioClip(48000, 3, {}), ArgumentOutOfRangeError);
    // One sample cannot fill a frame of two channels.
    EXPECT_THROW(AudioClip(48000, 2, {0.0f}), ArgumentOutOfRangeError);
}

TEST(AudioClipTest, LoadsResourcesByName) {
    TempFolder assets;
    ASSERT_TRUE(AtomicFile::Write(assets.Path() / "Audio" / "tick.wav", Wav({}, std::string(4, '\0'))));
    ASSERT_TRUE(AtomicFile::Write(assets.Path() / "Audio" / "broken.wav", "not a wave"));
    Resources::SetRoot(assets.Path());
    auto tick = AudioClip::Load("Audio/tick");
    // The root is shared by the whole process, so it is cleared before the assertion: a failed
    // ASSERT returns at once and would leave it pointing at a deleted folder.
    Resources::SetRoots({});
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->Frames(), 2u);
    Resources::SetRoot(assets.Path());
    // A missing file, one that is not a WAVE file and a name that climbs out of the root all give
    // an empty result instead of an exception.
    EXPECT_FALSE(AudioClip::Load("Audio/missing"));
    EXPECT_FALSE(AudioClip::Load("Audio/broken"));
    EXPECT_FALSE(AudioClip::Load("../Audio/tick"));
    Resources::SetRoots({});
}

}  // namespace
}  // namespace velmo::platform
