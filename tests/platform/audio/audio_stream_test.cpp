// A clip streamed from its file sounds, through the mixer, exactly as the same clip held whole:
// from the first sample, across the loop's seam, over restarts, pauses and stops; a worker that is
// late leaves silence, never another part of the clip, and the sound goes on in its place.
#include "platform/audio/audio_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/temp_folder.h"
#include "platform/audio/little_endian_bytes.h"

namespace velmo::platform {
namespace {

// A 16-bit WAVE file with a chunk before the data, of `frames` frames in which every sample differs
// from its neighbours (a piece read from the wrong place does not sound the same).
std::string NoiseWav(int channels, int rate, std::size_t frames, int bits = 16) {
    std::string data;
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (bits == 8)
            data.push_back(static_cast<char>(seed >> 24));
        else
            Put16(data, seed >> 16);
    }
    std::string body = "WAVEfmt ";
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, static_cast<std::uint32_t>(channels));
    Put32(body, static_cast<std::uint32_t>(rate));
    const auto align = static_cast<std::uint32_t>(channels * bits / 8);
    Put32(body, static_cast<std::uint32_t>(rate) * align);
    Put16(body, align);
    Put16(body, static_cast<std::uint32_t>(bits));
    body += "LIST";
    Put32(body, 3);
    body += std::string("abc\0", 4);
    body += "data";
    Put32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    Put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

std::filesystem::path Write(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    const auto path = folder.Path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A small head and ring, and pieces that do not divide the clip, so that a few seconds of sound
// take many pieces and several times round the clip.
AudioStream::Settings SmallStream(bool worker) {
    return {.HeadSeconds = 0.05, .RingSeconds = 0.1, .PieceFrames = 300, .Worker = worker};
}

constexpr int MixRate = 8000;

// The same voice steering on two mixers: one plays the clip held whole, the other the streamed one.
struct Pair {
    Mixer held{{.SampleRate = MixRate}};
    Mixer streamed{{.SampleRate = MixRate}};
    std::unique_ptr<IAudioVoice> heldVoice, streamedVoice;

    Pair(ClipPtr whole, ClipPtr stream, float pitch) {
        heldVoice = held.CreateVoice({.Loop = true});
        streamedVoice = streamed.CreateVoice({.Loop = true});
        heldVoice->SetClip(std::move(whole));
        streamedVoice->SetClip(std::move(stream));
        heldVoice->SetPitch(pitch);
        streamedVoice->SetPitch(pitch);
    }
    ~Pair() {
        heldVoice.reset();
        streamedVoice.reset();
    }
    void Both(const std::function<void(IAudioVoice&)>& action) {
        action(*heldVoice);
        action(*streamedVoice);
    }
};

struct Rendered {
    std::vector<float> held, streamed;
};

// Renders `blocks` blocks on both mixers; `step(block)` steers before each, `fill(block)` says
// whether the worker's round comes after it.
Rendered RenderPair(Pair& pair, AudioStream& stream, int blocks, std::size_t block,
                    const std::function<void(int)>& step, const std::function<bool(int)>& fill) {
    Rendered out;
    std::vector<float> buffer(block * 2);
    for (int b = 0; b < blocks; ++b) {
        step(b);
        pair.held.Render(buffer.data(), block);
        out.held.insert(out.held.end(), buffer.begin(), buffer.end());
        pair.streamed.Render(buffer.data(), block);
        out.streamed.insert(out.streamed.end(), buffer.begin(), buffer.end());
        if (fill(b)) stream.Fill();
    }
    return out;
}

// The first sample index where the two differ; -1 when they are the same.
long FirstDifference(const std::vector<float>& a, const std::vector<float>& b, std::size_t from = 0) {
    for (std::size_t i = from; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

TEST(AudioStreamTest, AStreamedLoopSoundsAsTheClipHeldWhole) {
    struct Case {
        int channels;
        int clipRate;  // the mixer's is 8000
        float pitch;
        std::size_t block;
    };
    const Case cases[] = {
        {2, 8000, 1.0f, 64},     // frame for frame
        {1, 8000, 1.0f, 97},     // mono, blocks across the pieces' edges
        {2, 11025, 1.0f, 128},   // resampled
        {2, 8000, 1.37f, 100},   // a pitch
        {1, 22050, 0.61f, 256},  // both
    };
    TempFolder folder("velmo-audio-stream");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.clipRate << ", pitch "
                                        << c.pitch << ", blocks of " << c.block);
        const std::size_t frames = static_cast<std::size_t>(c.clipRate) * 6 / 10 + 7;  // 0.6 s
        const std::string bytes = NoiseWav(c.channels, c.clipRate, frames);
        const auto whole = AudioClip::FromWav(bytes);
        const auto streamedClip = AudioStream::Open(Write(folder, "noise.wav", bytes), SmallStream(false));
        ASSERT_TRUE(whole);
        ASSERT_TRUE(streamedClip);
        AudioStream& stream = *streamedClip->Stream();
        EXPECT_EQ(streamedClip->Frames(), whole->Frames());
        EXPECT_EQ(streamedClip->SampleRate(), whole->SampleRate());
        // Less than half of the clip is held.
        EXPECT_LT(streamedClip->SampleBytes() * 2, whole->SampleBytes());

        Pair pair(whole, streamedClip, c.pitch);
        // About 2.4 s: round the clip several times, with a restart (its cut sound fades), a pause,
        // a stop and a start again.
        const int blocks = static_cast<int>(2.4 * MixRate / static_cast<double>(c.block));
        const auto rendered = RenderPair(
            pair, stream, blocks, c.block,
            [&](int b) {
                if (b == 0) pair.Both([](IAudioVoice& v) { v.Play(); });
                if (b == blocks / 3) pair.Both([](IAudioVoice& v) { v.Play(); });
                if (b == blocks / 2) pair.Both([](IAudioVoice& v) { v.Pause(); });
                if (b == blocks / 2 + 3) pair.Both([](IAudioVoice& v) { v.UnPause(); });
                if (b == 2 * blocks / 3) pair.Both([](IAudioVoice& v) { v.Stop(); });
                if (b == 2 * blocks / 3 + 2) pair.Both([](IAudioVoice& v) { v.Play(); });
            },
            [](int) { return true; });
        EXPECT_EQ(FirstDifference(rendered.held, rendered.streamed), -1);
        EXPECT_EQ(stream.MissedFrames(), 0u);
        // It did sound.
        EXPECT_GT(
            std::count_if(rendered.streamed.begin(), rendered.streamed.end(), [](float v) { return v != 0; }),
            static_cast<long>(rendered.streamed.size() / 2));
    }
}

TEST(AudioStreamTest, ALateWorkerLeavesSilenceAndTheSoundGoesOnInItsPlace) {
    TempFolder folder("velmo-audio-stream");
    const std::string bytes = NoiseWav(2, MixRate, 5000);
    const auto whole = AudioClip::FromWav(bytes);
    const auto streamedClip = AudioStream::Open(Write(folder, "noise.wav", bytes), SmallStream(false));
    ASSERT_TRUE(streamedClip);
    AudioStream& stream = *streamedClip->Stream();
    Pair pair(whole, streamedClip, 1.0f);
    // The worker misses its rounds from the eighth block (0.064 s) to the thirtieth, more than the
    // ring and the head hold.
    constexpr std::size_t Block = 64;
    constexpr int Late = 8, Back = 30, Blocks = 60;
    const auto rendered = RenderPair(
        pair, stream, Blocks, Block,
        [&](int b) {
            if (b == 0) pair.Both([](IAudioVoice& v) { v.Play(); });
        },
        [](int b) { return b < Late || b >= Back; });
    EXPECT_GT(stream.MissedFrames(), 0u);
    // Up to where the ring ran out, the same sound; then silence, not another part of the clip.
    const long first = FirstDifference(rendered.held, rendered.streamed);
    ASSERT_GE(first, 0);
    EXPECT_GE(static_cast<std::size_t>(first) / 2, stream.HeadFrames());
    const std::size_t backAt = (Back + 1) * Block * 2;
    for (std::size_t i = static_cast<std::size_t>(first) + 2; i < (Back - 1) * Block * 2; ++i)
        ASSERT_EQ(rendered.streamed[i], 0.0f) << "sample " << i;
    // Once the worker is back, the sound is where it would have been: the same as the whole clip's.
    EXPECT_EQ(FirstDifference(rendered.held, rendered.streamed, backAt), -1);
}

TEST(AudioStreamTest, TheWorkerThreadReadsAheadOnItsOwnRoundTheLoop) {
    TempFolder folder("velmo-audio-stream");
    const std::string bytes = NoiseWav(2, MixRate, 3001);
    const auto whole = AudioClip::FromWav(bytes);
    const auto streamedClip = AudioStream::Open(Write(folder, "noise.wav", bytes), SmallStream(true));
    ASSERT_TRUE(streamedClip);
    AudioStream& stream = *streamedClip->Stream();
    Pair pair(whole, streamedClip, 1.0f);
    constexpr std::size_t Block = 200;
    std::size_t rendered = 0;
    Rendered out;
    std::vector<float> buffer(Block * 2);
    pair.Both([](IAudioVoice& v) { v.Play(); });
    // Nearly four times round; before each block the worker, woken by nothing but its own clock,
    // has read a ring ahead of where the mixer is (the first run is run 0, played frame for frame).
    for (int b = 0; b < 55; ++b) {
        const std::uint64_t wanted =
            std::max<std::uint64_t>(rendered, stream.HeadFrames()) + stream.RingFrames();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (stream.ReadUntil(0) < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(stream.ReadUntil(0), wanted) << "block " << b;
        pair.held.Render(buffer.data(), Block);
        out.held.insert(out.held.end(), buffer.begin(), buffer.end());
        pair.streamed.Render(buffer.data(), Block);
        out.streamed.insert(out.streamed.end(), buffer.begin(), buffer.end());
        rendered += Block;
    }
    EXPECT_EQ(FirstDifference(out.held, out.streamed), -1);
    EXPECT_EQ(stream.MissedFrames(), 0u);
}

TEST(AudioStreamTest, OnlyLong16BitFilesAreStreamedAndTheRestLoadWhole) {
    TempFolder folder("velmo-audio-stream");
    struct Case {
        const char* what;
        std::string bytes;
        bool streamed;
    };
    const Case cases[] = {
        {"long 16-bit", NoiseWav(2, MixRate, 4000), true},
        {"no longer than the head and the ring", NoiseWav(2, MixRate, 400 + 1024), false},
        {"8-bit", NoiseWav(1, MixRate, 4000, 8), false},
        {"not a WAVE file", std::string(200, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto clip = AudioStream::Open(Write(folder, "clip.wav", c.bytes), SmallStream(false));
        EXPECT_EQ(clip != nullptr, c.streamed);
        if (clip) {
            EXPECT_NE(clip->Stream(), nullptr);
        }
    }
    EXPECT_EQ(AudioStream::Open(folder.Path() / "missing.wav"), nullptr);
}

}  // namespace
}  // namespace velmo::platform
