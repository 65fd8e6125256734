/*
 * Checks the sound clips in two ways. The first test runs the built tool twice as a separate
 * process and compares the files byte for byte, with each other and with the clips in the build
 * tree. The second calls the synthesis directly, passes each clip through the WAV encoder and
 * AudioClip's decoder, and measures the decoded samples against a table of limits.
 */
#include "clip_synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/atomic_file.h"
#include "platform/core/temp_folder.h"

namespace velmo::tools {
namespace {

using platform::AtomicFile;
using platform::AudioClip;

// Sorted because directory_iterator gives no fixed order; the full list also shows files that
// should not be there.
std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Quotes both paths so that spaces in them survive the shell. ASSERT_EQ leaves only this function,
// so the caller goes on to its file name checks even after a failed run.
void RunTool(const std::filesystem::path& folder) {
    const std::string command = std::string("\"") + VELMO_CLIP_SYNTH + "\" \"" + folder.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(ClipSynthesisTest, TheToolWritesTheSameBytesEveryRun) {
    platform::TempFolder first, second;
    RunTool(first.Path());
    RunTool(second.Path());
    std::vector<std::string> expected;
    for (const auto& name : ClipNames()) expected.push_back(name + ".wav");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(FileNames(first.Path()), expected);
    ASSERT_EQ(FileNames(second.Path()), expected);
    for (const auto& name : expected) {
        const auto bytes = AtomicFile::Read(first.Path() / name);
        // Two failed reads would otherwise compare equal below.
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(bytes, AtomicFile::Read(second.Path() / name)) << name;
        // What the build put where the game looks is the same clip.
        EXPECT_EQ(bytes, AtomicFile::Read(std::filesystem::path(VELMO_BUILD_CLIPS) / name)) << name;
    }
}

struct Measure {
    double peak = 0;
    double seconds = 0;
    double endLevel = 0;    // RMS of the last 5 ms
    double earlyShare = 0;  // share of the energy in the first 100 ms
    double seam = 0;        // jump from the last frame to the first, for loops
};

// Makes one pass over interleaved samples, where i / channels is the frame: in stereo, samples 6
// and 7 are both frame 3. The clip must be at least 5 ms long and not silent, since the tail's
// start is an unsigned subtraction and the early share is divided by the total energy.
Measure Analyse(const AudioClip& clip) {
    Measure m;
    m.seconds = clip.Length();
    const auto channels = static_cast<std::size_t>(clip.Channels());
    const std::size_t frames = clip.Frames();
    const auto s = [&clip](std::size_t i) { return clip.Sample(i); };
    double total = 0, early = 0, end = 0;
    const auto earlyFrames = static_cast<std::size_t>(0.1 * clip.SampleRate());
    const auto endFrames = static_cast<std::size_t>(0.005 * clip.SampleRate());
    for (std::size_t i = 0; i < frames * channels; ++i) {
        const double v = s(i);
        m.peak = std::max(m.peak, std::abs(v));
        total += v * v;
        if (i / channels < earlyFrames) early += v * v;
        if (i / channels >= frames - endFrames) end += v * v;
    }
    m.earlyShare = early / total;
    m.endLevel = std::sqrt(end / static_cast<double>(endFrames * channels));
    // Each channel is compared with itself and the worst jump is kept.
    for (std::size_t c = 0; c < channels; ++c)
        m.seam = std::max(m.seam, static_cast<double>(std::abs(s((frames - 1) * channels + c) - s(c))));
    return m;
}

TEST(ClipSynthesisTest, ClipsAreWellFormedAndFitTheirUse) {
    struct Expected {
        std::string name;
        int channels;
        double minSeconds, maxSeconds;
        double minEarlyShare;  // 0: not a short transient
    };
    const std::vector<Expected> table = {
        {"checker", 1, 0.1, 0.3, 0.9}, {"checker-2", 1, 0.1, 0.3, 0.9}, {"checker-3", 1, 0.1, 0.3, 0.9},
        {"dice", 1, 0.2, 0.5, 0.6},    {"dice-2", 1, 0.2, 0.5, 0.6},    {"dice-3", 1, 0.2, 0.5, 0.6},
        {"dice-roll", 1, 0.5, 1, 0},   {"dice-roll-2", 1, 0.5, 1, 0},   {"dice-roll-3", 1, 0.5, 1, 0},
        {"confirm", 1, 0.2, 0.8, 0},   {"click", 1, 0.02, 0.1, 0.99},   {"clock-warning", 1, 0.3, 1, 0},
        {"win", 2, 1, 3, 0},           {"mars", 2, 1.5, 3, 0},          {"lose", 2, 1, 3, 0},
        {"ambient", 2, 16, 40, 0},
    };
    const auto clips = SynthesizeClips();
    // With equal counts and distinct names in the table, finding each name below also proves that
    // there is no extra clip.
    ASSERT_EQ(clips.size(), table.size());
    std::vector<std::string> seen;
    for (const auto& expected : table) {
        SCOPED_TRACE(expected.name);
        const auto found =
            std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.Name == expected.name; });
        ASSERT_NE(found, clips.end());
        const auto clip = AudioClip::FromWav(EncodeWav(*found));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Channels(), expected.channels);
        const auto m = Analyse(*clip);
        EXPECT_GE(m.seconds, expected.minSeconds);
        EXPECT_LE(m.seconds, expected.maxSeconds);
        EXPECT_GT(m.peak, 0.6);   // loud enough for the game's volumes
        EXPECT_LT(m.peak, 0.95);  // and never clipped
        // A share is never below 0, so a 0 in the table switches this check off.
        EXPECT_GE(m.earlyShare, expected.minEarlyShare);
        if (expected.name == "ambient")
            EXPECT_LT(m.seam, 0.02);  // the loop joins without a click
        else
            EXPECT_LT(m.endLevel, 0.003);  // one-shots die away before they end
        // The first 16 floats, 64 bytes, serve as the clip's fingerprint, so two clips that both
        // open with 16 equal samples count as the same sound.
        std::vector<float> head(16);
        for (std::size_t i = 0; i < head.size(); ++i) head[i] = clip->Sample(i);
        seen.push_back(std::string(reinterpret_cast<const char*>(head.data()), 64));
    }
    // Variations are different sounds.
    std::sort(seen.begin(), seen.end());
    // Sorting puts equal fingerprints side by side, so reaching the end means that all the clips
    // differ, not just the variations of one sound.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

}  // namespace
}  // namespace velmo::tools
