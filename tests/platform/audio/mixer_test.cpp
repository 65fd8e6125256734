/*
 * Drives a Mixer by hand and judges the samples it gives back: a test creates a voice, hands it a
 * clip, steers it, then pulls frames through Render. No sound device or clock takes part, so time
 * passes only as frames are rendered and each onset, fade or end can be checked to the frame.
 * Constant clips make "not zero" mean "sounding", and ramps make a sample tell its position.
 * Commands act between Render calls, so the number of frames pulled before a command is part of
 * what a test sets up.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/errors.h"

namespace velmo::platform {
namespace {

// Mixers here are built without naming a rate and are expected to render at this one. A clip at
// Rate and pitch 1 then gives one output frame per clip frame, which the exact counts below rest
// on.
constexpr int Rate = 48000;

// The value must not be zero, or CountSounding could not tell the clip from silence.
ClipPtr Constant(std::size_t frames, float value = 0.5f, int rate = Rate) {
    return std::make_shared<const AudioClip>(rate, 1, std::vector<float>(frames, value));
}

// A clip whose every frame tells where it is: frame i holds (i + 1) / 1000.
ClipPtr Ramp(std::size_t frames) {
    std::vector<float> samples(frames);
    // Counting from 1 keeps the first frame apart from silence, which a plain i / 1000 would not.
    for (std::size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(i + 1) / 1000.0f;
    return std::make_shared<const AudioClip>(Rate, 1, std::move(samples));
}

// Renders `frames` frames in blocks of `block`, keeping the left channel.
std::vector<float> RenderLeft(Mixer& mixer, std::size_t frames, std::size_t block = 256) {
    // The last block is cut short so the mixer advances by exactly `frames`: 1000 frames in blocks
    // of 77 are 12 full blocks and one of 76. Later calls go on from that very frame. A block of 0
    // would loop forever.
    std::vector<float> left;
    std::vector<float> buffer(block * 2);
    while (left.size() < frames) {
        const auto count = std::min(block, frames - left.size());
        mixer.Render(buffer.data(), count);
        for (std::size_t i = 0; i < count; ++i) left.push_back(buffer[2 * i]);
    }
    return left;
}

// Counts samples that are not exactly zero, wherever they lie. A fade that merely gets very quiet
// still counts as sounding.
std::size_t CountSounding(const std::vector<float>& samples) {
    return static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; }));
}

// The largest jump between neighbours, by which a click shows. The start is held at 1 or more
// because each sample is compared with the one before it; fewer than two samples give 0.
float LargestStep(const std::vector<float>& samples, std::size_t from = 1) {
    float largest = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

TEST(MixerTest, MutedVoiceIsSilentButRunsItsCourse) {
    Mixer mixer;
    auto voice = mixer.CreateVoice();
    voice->SetClip(Constant(1000));
    voice->SetMute(true);
    voice->Play();
    // Twice the clip's length, so a voice that moves on while muted is certain to be past its end.
    EXPECT_EQ(CountSounding(RenderLeft(mixer, 2000)), 0u);
    EXPECT_FALSE(voice->IsPlaying());  // it still reached its end

    // Muting a sounding voice ramps it down within 5 ms, then it stays silent.
    voice->SetMute(false);
    // Looped, so that the silence below can come only from the mute and not from the clip running
    // out.
    voice->SetLoop(true);
    voice->Play();
    RenderLeft(mixer, 512);
    voice->SetMute(true);
    const auto after = RenderLeft(mixer, 1000);
    EXPECT_GT(after[0], 0.0f);
    // The 5 ms ramp is 240 frames at 48000 Hz. The sample before it checks the other side: the
    // ramp starts from the sounding level and does not cut to zero.
    EXPECT_EQ(CountSounding(std::vector<float>(after.begin() + 240, after.end())), 0u);
    EXPECT_TRUE(voice->IsPlaying());
}

TEST(MixerTest, PitchChangesTheLength) {
    struct Case {
        float pitch;
        int clipRate;
        std::size_t frames;
    };
    // The expected length is 4800 * 48000 / clipRate / pitch. Half pitch gives 4800 / 0.5 = 9600
    // frames, and a 24000 Hz clip at pitch 1 gives 9600 as well, since each of its frames lasts
    // for two output frames.
    for (const Case& c :
         {Case{1.0f, Rate, 4800}, Case{2.0f, Rate, 2400}, Case{0.5f, Rate, 9600}, Case{1.0f, 24000, 9600}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " at " << c.clipRate << " Hz");
        Mixer mixer;
        auto voice = mixer.CreateVoice();
        voice->SetClip(Constant(4800, 0.5f, c.clipRate));
        voice->SetPitch(c.pitch);
        voice->Play();
        EXPECT_TRUE(voice->IsPlaying());
        // Longer than the longest case, 9600 frames, so each voice has ended by the time IsPlaying
        // is asked again.
        const auto out = RenderLeft(mixer, 12000);
        EXPECT_EQ(CountSounding(out), c.frames);
        EXPECT_FALSE(voice->IsPlaying());
    }
}

TEST(MixerTest, LoopWrapsToTheFirstFrame) {
    Mixer mixer;
    auto voice = mixer.CreateVoice({.Loop = true});
    voice->SetClip(Ramp(100));
    voice->Play();
    // 77 does not divide 100, so the wrap falls at changing places inside a block. Frame 100 must
    // hold 0.001 again, with no gap or repeated frame at the seam.
    const auto out = RenderLeft(mixer, 1000, 77);
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_FLOAT_EQ(out[k], static_cast<float>(k % 100 + 1) / 1000.0f) << k;
    EXPECT_TRUE(voice->IsPlaying());
}

TEST(MixerTest, DelayedOnsetLandsOnItsSample) {
    Mixer mixer;
    auto voice = mixer.CreateVoice();
    voice->SetClip(Constant(100));
    voice->PlayDelayed(0.06);  // 2880 frames at 48 kHz
    EXPECT_TRUE(voice->IsScheduled());
    EXPECT_TRUE(voice->IsPlaying());
    RenderLeft(mixer, 2000);  // blocks that do not line up with the onset
    EXPECT_TRUE(voice->IsScheduled());
    // The onset lies 880 frames into this call, which is 280 frames into its third block of 300. A
    // start rounded to a block edge would therefore miss the expected frame.
    const auto out = RenderLeft(mixer, 2000, 300);
    const auto first = std::find_if(out.begin(), out.end(), [](float v) { return v != 0.0f; }) - out.begin();
    // `first` counts from the start of the second render, so the 2000 frames already pulled are
    // added back.
    EXPECT_EQ(first + 2000, 2880);
    EXPECT_EQ(CountSounding(out), 100u);
    EXPECT_FALSE(voice->IsScheduled());
}

TEST(MixerTest, StopCancelsAScheduledStart) {
    Mixer mixer;
    auto voice = mixer.CreateVoice();
    voice->SetClip(Constant(100));
    voice->PlayDelayed(0.01);
    // The delay is 480 frames, so after 200 the start is still 280 frames ahead and Stop meets a
    // voice that has not sounded yet.
    RenderLeft(mixer, 200);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(voice->IsScheduled());
    EXPECT_EQ(CountSounding(RenderLeft(mixer, 2000)), 0u);
}

TEST(MixerTest, VolumeStepsAndStopsAreSmoothed) {
    Mixer mixer;
    auto voice = mixer.CreateVoice({.Loop = true});
    voice->SetClip(Constant(1000, 1.0f));
    voice->Play();
    std::vector<float> out = RenderLeft(mixer, 500);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // a start is not faded in: effects keep their attack
    // Steps as a frame-by-frame fade makes them, between render blocks.
    for (float volume : {0.0f, 1.0f, 0.3f, 0.9f}) {
        voice->SetVolume(volume);
        const auto block = RenderLeft(mixer, 500);
        out.insert(out.end(), block.begin(), block.end());
        EXPECT_NEAR(block.back(), volume, 1e-6);
    }
    // A full swing from 0 to 1 over 240 frames moves 1/240, about 0.0042, per frame. The smaller
    // changes in the list must not exceed that either.
    EXPECT_LE(LargestStep(out), 1.0f / 240 + 1e-5f);

    // A stop fades the sound out over a few milliseconds instead of cutting it.
    voice->Stop();
    // The voice stands at 0.9 here. LargestStep cannot see the jump from the previous render into
    // tail[0], so the check that tail[0] is above 0.8 covers that seam. From frame 130 on the fade
    // must be over.
    const auto tail = RenderLeft(mixer, 400);
    EXPECT_LT(LargestStep(tail), 0.02f);
    EXPECT_GT(tail[0], 0.8f);
    EXPECT_EQ(CountSounding(std::vector<float>(tail.begin() + 130, tail.end())), 0u);
}

TEST(MixerTest, PauseHoldsThePositionAndResumeGoesOn) {
    Mixer mixer;
    auto voice = mixer.CreateVoice();
    voice->SetClip(Ramp(1000));
    voice->Play();
    RenderLeft(mixer, 300);
    voice->Pause();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(CountSounding(RenderLeft(mixer, 500)), 0u);
    voice->UnPause();
    EXPECT_TRUE(voice->IsPlaying());
    const auto out = RenderLeft(mixer, 10);
    // Frames 0 to 299 were heard before the pause, so the next one is frame 300, which holds 301 /
    // 1000. The 500 silent frames did not move the position, and the full value shows that
    // resuming is not faded in.
    EXPECT_FLOAT_EQ(out[0], 301.0f / 1000);
}

TEST(MixerTest, StereoClipsKeepTheirSidesAndTheSumIsClamped) {
    Mixer mixer;
    auto voice = mixer.CreateVoice();
    voice->SetClip(
        std::make_shared<const AudioClip>(Rate, 2, std::vector<float>{0.25f, -0.5f, 0.25f, -0.5f}));
    // The mono clip adds 1.0 to both sides: left 0.25 + 1.0 goes over the limit, right -0.5 + 1.0
    // stays inside it. Clamping each voice before the sum would not show in these numbers, but a
    // missing clamp or swapped sides would.
    auto loud = mixer.CreateVoice();
    loud->SetClip(Constant(2, 1.0f));
    loud->Play();
    voice->Play();
    float out[4];
    mixer.Render(out, 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // 1.25 clamped
    EXPECT_FLOAT_EQ(out[1], 0.5f);
}

// Renders `frames` frames in blocks of `block`, both channels interleaved.
std::vector<float> RenderBoth(Mixer& mixer, std::size_t frames, std::size_t block = 256) {
    // Sized for the whole stretch at once, two samples per frame, so each block is written
    // straight to its place at 2 * done.
    std::vector<float> out(frames * 2);
    for (std::size_t done = 0; done < frames; done += block)
        mixer.Render(out.data() + 2 * done, std::min(block, frames - done));
    return out;
}

TEST(MixerTest, SixteenBitClipsSoundAsTheFloatsTheyStandFor) {
    // Every frame sounds (the left side is positive, the right negative, both reach their limits),
    // so a clip that stops short or swaps its sides shows.
    const auto samples16 = [](std::size_t frames, int channels) {
        std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
        // A fixed start gives the same samples on each run, and the unsigned multiplication wraps
        // by definition. The remainder plus 1 keeps magnitudes within 1 to 32767, so no sample is
        // zero and both signs fit 16 bits.
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            const int magnitude = 1 + static_cast<int>((state >> 8) % 32767u);
            const bool right = channels == 2 && i % 2 == 1;
            samples[i] = static_cast<std::int16_t>(right ? -magnitude : magnitude);
        }
        // The limits are set by hand because the generator may miss them, and a negated magnitude
        // ends at -32767, one short of the lowest 16-bit value.
        samples[0] = 32767;
        if (channels == 2) samples[1] = -32768;
        return samples;
    };
    struct Case {
        int channels;
        int clipRate;
        float pitch;
        bool loop;
        std::size_t restartAt;  // 0: played once through
    };
    const Case cases[] = {
        {1, Rate, 1.0f, false, 0},     {2, Rate, 1.0f, false, 0},   {1, 32000, 0.985f, false, 0},
        {2, 32000, 1.0f, true, 0},     {2, 44100, 1.37f, false, 0}, {1, Rate, 0.5f, true, 0},
        {2, Rate, 1.015f, false, 700},
    };
    constexpr std::size_t ClipFrames = 1000;
    // One step of a 16-bit sample, the largest difference allowed between the two renderings.
    constexpr float Step = 1.0f / 32768;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.channels << " channels at " << c.clipRate << " Hz, pitch " << c.pitch
                     << (c.loop ? ", looped" : "") << ", restart at " << c.restartAt);
        const auto pcm = samples16(ClipFrames, c.channels);
        std::vector<float> floats(pcm.size());
        // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1. The results fit a float
        // exactly, so the two clips hold equal values.
        for (std::size_t i = 0; i < pcm.size(); ++i) floats[i] = static_cast<float>(pcm[i] / 32768.0);
        const ClipPtr clips[] = {AudioClip::FromPcm16(c.clipRate, c.channels, pcm),
                                 std::make_shared<const AudioClip>(c.clipRate, c.channels, floats)};
        // Makes sure the clip really kept its 16-bit samples. Had it been turned into floats on
        // creation, the comparison below would test the same path twice.
        ASSERT_NE(clips[0]->Pcm16Samples(), nullptr);
        EXPECT_EQ(clips[0]->SampleBytes() * 2, clips[1]->SampleBytes());

        // At 32000 Hz and pitch 0.985 this is 1000 * 48000 / 32000 / 0.985, about 1522.8 frames.
        // Rendering three times the whole part, 4566, runs a one-shot well past its end and takes
        // a loop through its seam.
        const double outputFrames = ClipFrames * static_cast<double>(Rate) / c.clipRate / c.pitch;
        const auto frames = static_cast<std::size_t>(outputFrames) * 3;
        std::vector<float> heard[2];
        for (int k = 0; k < 2; ++k) {
            // A fresh mixer for each clip, so both renderings start from the same state and can be
            // compared sample by sample.
            Mixer mixer;
            auto voice = mixer.CreateVoice({.Loop = c.loop});
            voice->SetClip(clips[k]);
            voice->SetPitch(c.pitch);
            voice->Play();
            if (c.restartAt == 0) {
                heard[k] = RenderBoth(mixer, frames, 128);
            } else {
                heard[k] = RenderBoth(mixer, c.restartAt, 128);
                voice->Play();  // the cut sound fades out under the new start
                const auto rest = RenderBoth(mixer, frames - c.restartAt, 128);
                heard[k].insert(heard[k].end(), rest.begin(), rest.end());
            }
        }
        ASSERT_EQ(heard[0].size(), heard[1].size());
        for (std::size_t i = 0; i < heard[0].size(); ++i)
            ASSERT_NEAR(heard[0][i], heard[1][i], Step) << "frame " << i / 2 << (i % 2 ? " right" : " left");

        // And it sounds for as long as the clip lasts at its pitch, on both sides.
        std::size_t sounding = 0;
        // Stops at the first frame that is silent or has the wrong sign on a side, so a gap in the
        // middle shortens the count. A mono clip must be positive on both sides. Mixing the cut
        // sound with its restart keeps the signs, as both have the same sign on each side.
        for (std::size_t i = 0; i + 1 < heard[0].size(); i += 2) {
            if (heard[0][i] > 0.0f && (c.channels == 1 ? heard[0][i + 1] > 0.0f : heard[0][i + 1] < 0.0f))
                ++sounding;
            else
                break;
        }
        // The restart case sounds for the 700 frames before the cut plus a full length of 1000 /
        // 1.015, about 985.2, so 1685.2 in all. One frame of slack takes up the fraction.
        const double expected = c.loop ? static_cast<double>(frames) : c.restartAt + outputFrames;
        EXPECT_NEAR(static_cast<double>(sounding), expected, 1.0);
    }
}

TEST(MixerTest, LeastImportantVoicesGoSilentBeyondTheLimit) {
    // The lower Priority number wins the single audible place. Were both voices heard, the last
    // sample would be 0.75; the silent one still counts as playing.
    Mixer mixer({.MaxAudibleVoices = 1});
    auto minor = mixer.CreateVoice({.Priority = 200, .Loop = true});
    auto major = mixer.CreateVoice({.Priority = 10, .Loop = true});
    minor->SetClip(Constant(100, 0.25f));
    major->SetClip(Constant(100, 0.5f));
    minor->Play();
    major->Play();
    const auto out = RenderLeft(mixer, 1000);
    EXPECT_FLOAT_EQ(out.back(), 0.5f);
    EXPECT_TRUE(minor->IsPlaying());
}

TEST(MixerTest, ClipsAreReleasedOnlyAfterTheRendererLetsGo) {
    Mixer mixer;
    auto voice = mixer.CreateVoice({.Loop = true});
    // Watches the clip without keeping it alive. The inner scope drops the test's own reference,
    // so from there on only the voice and mixer can hold it.
    std::weak_ptr<const AudioClip> first;
    {
        auto clip = Constant(100);
        first = clip;
        voice->SetClip(clip);
        voice->Play();
    }
    RenderLeft(mixer, 256);
    voice->SetClip(Constant(100, 0.25f));
    voice->Play();
    EXPECT_FALSE(first.expired());  // the renderer has not seen the change yet
    RenderLeft(mixer, 64);
    EXPECT_FALSE(first.expired());  // the cut sound is still fading out
    // Long enough for the fade of the cut sound to end. Rendering alone is not expected to free
    // the clip; that waits for the next call on the voice.
    RenderLeft(mixer, 512);
    voice->SetVolume(0.9f);  // any call collects what the renderer released
    EXPECT_TRUE(first.expired());
}

TEST(MixerTest, VoicesAreReusedAndLimited) {
    Mixer mixer({.VoiceCapacity = 2});
    auto a = mixer.CreateVoice();
    auto b = mixer.CreateVoice();
    EXPECT_THROW(mixer.CreateVoice(), InvalidOperationError);
    a->SetClip(Constant(10000));
    a->Play();
    // Dropped while sounding, so the slot must be free at once for the next CreateVoice.
    a.reset();
    auto c = mixer.CreateVoice();  // takes the freed slot, without the old voice's state
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_FALSE(c->Clip());
    const auto out = RenderLeft(mixer, 1000);
    // The first 130 frames are left out because the dropped voice may still be fading there.
    EXPECT_EQ(CountSounding(std::vector<float>(out.begin() + 130, out.end())), 0u);
}

}  // namespace
}  // namespace velmo::platform
