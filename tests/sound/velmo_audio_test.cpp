/*
 * Drives the audio component on recording voices, a recording vibrator, a fake clock and a
 * preference store in memory, then reads back what reached them. Tests move time in two ways:
 * advancing the clock alone is enough for throttles and delays, while fades, ducking and the music
 * level also need Update, which the Frames helper calls once per frame. Create can be called again
 * within a test to start a fresh component on changed clips or preferences. The last test swaps
 * the recording output for the real mixer and looks at the rendered samples.
 */
#include "sound/velmo_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/preference_store.h"
#include "platform/audio/mixer.h"
#include "sound/recording_audio.h"

namespace velmo {
namespace {

using platform::ClipPtr;
using platform::VibrationRequest;
using testing::RecordingVoice;

// SetUp makes a clip for each of these names, and the creation test compares the list with the
// names the component asked for, so a clip added to the component has to be added here too.
const std::vector<std::string> AllClips = {
    "Audio/checker",     "Audio/checker-2", "Audio/checker-3", "Audio/dice",
    "Audio/dice-2",      "Audio/dice-3",    "Audio/dice-roll", "Audio/dice-roll-2",
    "Audio/dice-roll-3", "Audio/win",       "Audio/mars",      "Audio/lose",
    "Audio/confirm",     "Audio/click",     "Audio/ambient",   "Audio/clock-warning"};

// The samples are constant and not zero, so the mixer test can take the first sample other than 0
// as the start of the sound.
ClipPtr ClipOf(double seconds, float value = 0.5f) {
    return std::make_shared<const platform::AudioClip>(
        48000, 1, std::vector<float>(static_cast<std::size_t>(seconds * 48000), value));
}

class VelmoAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each name gets a clip object of its own, which lets tests tell clips apart by pointer.
        // The lengths set below feed the timing checks, such as the 1.5 s in the ducking time.
        for (const auto& name : AllClips) clips[name] = ClipOf(0.2);
        clips["Audio/win"] = ClipOf(1.0);
        clips["Audio/mars"] = ClipOf(1.5);
        clips["Audio/lose"] = ClipOf(0.8);
        clips["Audio/ambient"] = ClipOf(10.0);
    }

    // The old component owns the voices, so its pointers must leave the list with it; otherwise
    // the indexes below would still name the old voices. Clock, preferences, clips and vibration
    // requests carry over.
    void Create() {
        audio.reset();
        output.Voices.clear();
        loaded.clear();
        audio = std::make_unique<VelmoAudio>(
            VelmoAudioServices{.Output = &output,
                               .Vibrator = &vibrator,
                               .Clock = &clock,
                               .Preferences = &store,
                               .LoadClip = [this](std::string_view name) -> ClipPtr {
                                   // Noted before the lookup, so a name without a clip is listed
                                   // as well.
                                   loaded.emplace_back(name);
                                   auto found = clips.find(std::string(name));
                                   return found == clips.end() ? nullptr : found->second;
                               }});
    }

    // These accessors rest on the order in which the component creates its voices: 0 to 3 for
    // effects, then the dice roll, the result jingle and the music. Changing that order shifts
    // them.
    RecordingVoice& Effect(int i) { return *output.Voices[static_cast<std::size_t>(i)]; }
    RecordingVoice& Rolling() { return *output.Voices[4]; }
    RecordingVoice& Ending() { return *output.Voices[5]; }
    RecordingVoice& Music() { return *output.Voices[6]; }

    int EffectPlays() {
        int plays = 0;
        for (int i = 0; i < 4; ++i) plays += Effect(i).Plays;
        return plays;
    }

    // Runs frames at 60 a second; `each` sees every frame after the component's work.
    template <typename Each>
    void Frames(double seconds, Each&& each) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one: 0.3 s gives 18 frames.
        const int count = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < count; ++i) {
            // The clock moves first, so Update and then the callback see the time of the new
            // frame.
            clock.BeginFrame();
            audio->Update();
            each();
        }
    }
    void Frames(double seconds) {
        Frames(seconds, [] {});
    }

    // Starts at 100 s, the base of the absolute times expected below, such as 101.0 after
    // advancing by 1.
    platform::FakeClock clock{1.0 / 60, 100.0};
    testing::RecordingAudioOutput output{clock};
    testing::RecordingVibrator vibrator;
    MemoryPreferenceStore store;
    std::map<std::string, ClipPtr> clips;
    std::vector<std::string> loaded;
    // Declared last and so destroyed first, while the output, vibrator, clock and store it points
    // to still exist.
    std::unique_ptr<VelmoAudio> audio;
};

TEST_F(VelmoAudioTest, CreationMakesTheVoicesLoadsTheClipsAndStartsTheMusicQuietly) {
    Create();
    ASSERT_EQ(output.Voices.size(), 7u);
    struct Expected {
        float volume;
        int priority;
        bool loop;
    };
    // In creation order: four effect voices, the dice roll, the jingle and the music, which starts
    // at volume 0.
    const std::vector<Expected> expected = {{0.72f, 100, false}, {0.72f, 100, false}, {0.72f, 100, false},
                                            {0.72f, 100, false}, {0.5f, 115, false},  {0.68f, 65, false},
                                            {0.0f, 210, true}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(output.Voices[i]->Settings.Volume, expected[i].volume) << i;
        EXPECT_EQ(output.Voices[i]->Settings.Priority, expected[i].priority) << i;
        EXPECT_EQ(output.Voices[i]->Settings.Loop, expected[i].loop) << i;
    }
    // Sorting leaves the loading order free but still catches a name that is missing or loaded
    // twice.
    auto sortedLoaded = loaded;
    auto sortedAll = AllClips;
    std::sort(sortedLoaded.begin(), sortedLoaded.end());
    std::sort(sortedAll.begin(), sortedAll.end());
    EXPECT_EQ(sortedLoaded, sortedAll);  // each once

    EXPECT_EQ(Music().Clip(), clips["Audio/ambient"]);
    EXPECT_EQ(Music().Plays, 1);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.0f);
    float highest = 0;
    // Tracking the peak shows that the level rises to 0.065 without passing it on the way.
    Frames(3, [&] { highest = std::max(highest, Music().Volume()); });
    EXPECT_NEAR(Music().Volume(), 0.065f, 0.001f);
    EXPECT_LE(highest, 0.065f);

    EXPECT_THROW(VelmoAudio(VelmoAudioServices{}), ArgumentNullError);
}

TEST_F(VelmoAudioTest, CheckerVariationsNeverRepeatAndAMissingOneFallsBackToTheFirst) {
    Create();
    ClipPtr previous;
    std::map<const platform::AudioClip*, int> counts;
    for (int k = 0; k < 30; ++k) {
        audio->Checker();
        // Effects take the four voices in turn: call 5 lands on voice 1 as its second play, since
        // 5 / 4 + 1 is 2.
        RecordingVoice& voice = Effect(k % 4);
        ASSERT_EQ(voice.Plays, k / 4 + 1);
        EXPECT_NE(voice.Clip(), previous) << k;
        previous = voice.Clip();
        ++counts[previous.get()];
        EXPECT_GE(voice.Pitch(), 0.985f);
        EXPECT_LE(voice.Pitch(), 1.015f);
        // The effect's own level is multiplied by the 0.72 its voice was made with, giving about
        // 0.547.
        EXPECT_FLOAT_EQ(voice.Volume(), 0.76f * 0.72f);
    }
    // Thirty calls have to bring up all three variations, not just alternate between two.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(vibrator.Requests, std::vector<VibrationRequest>(30, {11, 63}));

    // With one variation left, the rule against repeats has to give way and the same clip plays
    // each time.
    clips.erase("Audio/checker-2");
    clips.erase("Audio/checker-3");
    Create();
    for (int k = 0; k < 6; ++k) {
        audio->Checker();
        EXPECT_EQ(Effect(k % 4).Clip(), clips["Audio/checker"]) << k;
    }

    clips.erase("Audio/checker");
    Create();
    audio->Checker();  // no clip at all: silent, but the vibration stays
    EXPECT_EQ(EffectPlays(), 0);
    EXPECT_EQ(vibrator.Requests.back(), (VibrationRequest{11, 63}));
}

TEST_F(VelmoAudioTest, FiveEffectsInARowCutTheOldestVoice) {
    Create();
    audio->Checker();
    audio->Dice();
    audio->ClockWarning();
    audio->Dice();
    EXPECT_TRUE(Effect(0).IsPlaying());
    // The clock has not moved, so all four voices are still busy and the fifth effect comes round
    // to voice 0.
    audio->Checker();
    EXPECT_EQ(Effect(0).Plays, 2);
    EXPECT_EQ(Effect(0).Calls.back(), "Play");
    // The cut has to come right before the new start.
    EXPECT_EQ(Effect(0).Calls[Effect(0).Calls.size() - 2], "Stop");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Effect(i).Plays, 1) << i;
    EXPECT_EQ(Effect(2).Clip(), clips["Audio/clock-warning"]);
    EXPECT_FLOAT_EQ(Effect(2).Volume(), 0.7f * 0.72f);
    EXPECT_FLOAT_EQ(Effect(2).Pitch(), 1.0f);
    EXPECT_GE(Effect(1).Pitch(), 0.97f);
    EXPECT_LE(Effect(1).Pitch(), 1.03f);
}

TEST_F(VelmoAudioTest, ConfirmIsThrottled) {
    struct Case {
        double gap;
        int sounds;
    };
    for (const Case& c : {Case{0.1, 1}, Case{0.2, 2}}) {
        SCOPED_TRACE(c.gap);
        // The vibrator outlives Create, so requests from the previous case would be counted here.
        vibrator.Requests.clear();
        Create();
        // The throttle is 0.14 s: a second call after 0.1 s is dropped with its vibration, one
        // after 0.2 s gets through.
        audio->Confirm();
        clock.Advance(c.gap);
        audio->Confirm();
        EXPECT_EQ(EffectPlays(), c.sounds);
        EXPECT_EQ(vibrator.Requests,
                  std::vector<VibrationRequest>(static_cast<std::size_t>(c.sounds), {14, 52}));
    }
    EXPECT_FLOAT_EQ(Effect(0).Volume(), 0.62f * 0.72f);
}

TEST_F(VelmoAudioTest, WithSoundOffEffectsStillVibrateAndThrottlesStillAdvance) {
    store.SetInt("sound-enabled", 0);
    Create();
    // Covers the effect, dice and jingle voices; the music has a switch of its own and stays
    // unmuted.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(output.Voices[static_cast<std::size_t>(i)]->Mute()) << i;
        EXPECT_EQ(output.Voices[static_cast<std::size_t>(i)]->Calls.front(), "Stop") << i;
    }
    EXPECT_FALSE(Music().Mute());
    audio->Checker();
    audio->Confirm();
    audio->DiceRoll();
    audio->Result(true, false);
    EXPECT_EQ(EffectPlays() + Rolling().Plays + Ending().Plays, 0);
    // Four calls but three requests: the dice roll does not vibrate.
    EXPECT_EQ(vibrator.Requests, (std::vector<VibrationRequest>{{11, 63}, {14, 52}, {24, 92}}));

    store.SetInt("sound-enabled", 1);
    audio->ApplySettings();
    EXPECT_FALSE(Effect(0).Mute());
    clock.Advance(0.1);
    audio->Confirm();             // within 0.14 s of the silent one
    audio->Result(false, false);  // within 0.75 s of the silent one
    EXPECT_EQ(EffectPlays() + Ending().Plays, 0);
    EXPECT_EQ(vibrator.Requests.size(), 3u);
    // Now 0.8 s after the silent calls, past both the 0.14 s and the 0.75 s limit.
    clock.Advance(0.7);
    audio->Confirm();
    audio->Result(false, false);
    EXPECT_EQ(EffectPlays(), 1);
    EXPECT_EQ(Ending().Plays, 1);
    EXPECT_EQ(vibrator.Requests.size(), 5u);
}

TEST_F(VelmoAudioTest, ResultPlaysTheJingleAfterItsDelayAndDucksTheMusic) {
    Create();
    audio->DiceRoll();
    ASSERT_TRUE(Rolling().IsPlaying());
    audio->Result(true, true);
    EXPECT_FALSE(Rolling().IsPlaying());
    EXPECT_EQ(Ending().Clip(), clips["Audio/mars"]);
    EXPECT_EQ(Ending().Calls.back(), "PlayDelayed 0.060000");
    EXPECT_FLOAT_EQ(Ending().Volume(), 0.68f);
    EXPECT_FLOAT_EQ(Ending().Pitch(), 1.0f);
    // Ducking lasts for the clip's length plus 0.31 s from the call: 100 + 1.5 + 0.31 = 101.81.
    EXPECT_DOUBLE_EQ(audio->DuckUntil(), 100.0 + 1.5 + 0.31);
    EXPECT_EQ(vibrator.Requests.back(), (VibrationRequest{34, 92}));

    // Still inside the 0.75 s limit between results, so neither jingle nor vibration may follow.
    clock.Advance(0.7);
    audio->Result(false, false);  // ignored completely
    EXPECT_EQ(Ending().Plays, 1);
    EXPECT_EQ(vibrator.Requests.size(), 1u);

    struct Case {
        bool won, mars;
        const char* clip;
        VibrationRequest vibration;
    };
    // A loss sounds and vibrates the same with or without mars; only a win tells them apart.
    for (const Case& c :
         {Case{false, false, "Audio/lose", {12, 40}}, Case{true, false, "Audio/win", {24, 92}},
          Case{false, true, "Audio/lose", {12, 40}}}) {
        // More than 0.75 s, so each case is accepted.
        clock.Advance(0.8);
        audio->Result(c.won, c.mars);
        EXPECT_EQ(Ending().Clip(), clips[c.clip]) << c.clip;
        EXPECT_EQ(vibrator.Requests.back(), c.vibration) << c.clip;
    }

    // Without its own clip a mars win borrows the plain win's sound but keeps the longer 34 ms
    // vibration.
    clips.erase("Audio/mars");
    Create();
    audio->Victory(true);
    EXPECT_EQ(Ending().Clip(), clips["Audio/win"]);
    EXPECT_EQ(vibrator.Requests.back(), (VibrationRequest{34, 92}));
}

TEST_F(VelmoAudioTest, DuckingFollowsTheJingleAndAScreenChangeFadesItOut) {
    Create();
    // Lets the music settle at its full level first, so that the fall to the ducked 0.014 is what
    // gets measured.
    Frames(4);
    audio->Win();
    float lowest = 1;
    Frames(0.5, [&] { lowest = std::min(lowest, Music().Volume()); });
    EXPECT_NEAR(Music().Volume(), 0.014f, 0.001f);
    EXPECT_GE(lowest, 0.014f);
    ASSERT_TRUE(Ending().Audible());

    audio->StopResult();
    EXPECT_DOUBLE_EQ(audio->DuckUntil(), clock.RealtimeSinceStartup());
    std::vector<float> fade;
    float highest = 0;
    bool risingEveryFrame = true;
    float before = Music().Volume();
    Frames(3, [&] {
        // Sampled only while the jingle plays, because its volume goes back to 0.68 after the stop
        // and would break the falling order.
        if (Ending().IsPlaying()) fade.push_back(Ending().Volume());
        risingEveryFrame = risingEveryFrame && Music().Volume() >= before;
        before = Music().Volume();
        highest = std::max(highest, Music().Volume());
    });
    // 0.12 s at 60 frames a second: six or seven falling steps (rounding decides), then the stop.
    ASSERT_GE(fade.size(), 6u);
    ASSERT_LE(fade.size(), 7u);
    // Read backwards the levels must rise, which means no step of the fade got louder.
    EXPECT_TRUE(std::is_sorted(fade.rbegin(), fade.rend()));
    // The last level before the stop is below a quarter of the full 0.68, so the fade has really
    // gone down before the cut.
    EXPECT_LT(fade.back(), 0.68f * 0.25f);
    EXPECT_EQ(Ending().Calls.back(), "Stop");
    // The level has to be restored, or the next jingle would start faded.
    EXPECT_FLOAT_EQ(Ending().Volume(), 0.68f);
    EXPECT_TRUE(risingEveryFrame);
    EXPECT_LE(highest, 0.065f);
    EXPECT_NEAR(Music().Volume(), 0.065f, 0.002f);
}

TEST_F(VelmoAudioTest, AScreenChangeWithinTheDelayCancelsTheJingle) {
    Create();
    audio->Result(true, false);
    Frames(1.0 / 60);  // 17 ms of the 60 ms delay
    ASSERT_TRUE(Ending().IsScheduled());
    audio->StopResult();
    // A jingle still waiting is stopped at once instead of being faded.
    EXPECT_FALSE(Ending().IsPlaying());
    bool everAudible = false;
    // Runs past the 1.06 s of delay and clip, so a jingle that had survived would be heard.
    Frames(1.5, [&] { everAudible = everAudible || Ending().Audible(); });
    EXPECT_FALSE(everAudible);
    EXPECT_FLOAT_EQ(Ending().Volume(), 0.68f);
}

TEST_F(VelmoAudioTest, StopResultWithoutAJingleOnlyEndsTheDucking) {
    Create();
    clock.Advance(1);
    audio->StopResult();
    EXPECT_TRUE(Ending().Calls.empty());
    EXPECT_DOUBLE_EQ(audio->DuckUntil(), 101.0);
    // These frames would show a fade begun by mistake, as the jingle's level would drop.
    Frames(0.5);
    EXPECT_FLOAT_EQ(Ending().Volume(), 0.68f);
}

TEST_F(VelmoAudioTest, MusicOffFadesAndPausesAndOnResumesWhereItStopped) {
    Create();
    Frames(3);
    store.SetInt("music-enabled", 0);
    audio->ApplySettings();
    EXPECT_TRUE(Music().IsPlaying());  // the fade, not the switch, ends it
    double pausedAfter = -1;
    float volumeAtPause = 1;
    const double switchedOff = clock.RealtimeSinceStartup();
    Frames(1.5, [&] {
        // Catches the first frame after the pause, to check that the music was almost silent by
        // then.
        if (pausedAfter < 0 && Music().Pauses == 1) {
            pausedAfter = clock.RealtimeSinceStartup() - switchedOff;
            volumeAtPause = Music().Volume();
        }
    });
    EXPECT_EQ(Music().Pauses, 1);
    EXPECT_LT(volumeAtPause, 0.0005f);
    EXPECT_GT(pausedAfter, 0.2);
    EXPECT_LT(pausedAfter, 0.8);

    store.SetInt("music-enabled", 1);
    audio->ApplySettings();
    EXPECT_EQ(Music().Unpauses, 1);
    EXPECT_EQ(Music().Plays, 1);  // resumed, not restarted
    Frames(0.3);
    EXPECT_GT(Music().Volume(), 0.01f);
    EXPECT_LT(Music().Volume(), 0.05f);  // rising with the slow smoothing
    Frames(3);
    EXPECT_NEAR(Music().Volume(), 0.065f, 0.002f);
}

TEST_F(VelmoAudioTest, SwitchesAreOnOnlyWhenStoredAsOne) {
    Create();
    struct Case {
        int stored;  // -1: absent
        bool on;
    };
    // A missing key counts as on, while a stored value other than 1 counts as off. ApplySettings
    // is not called in between, so the getters must follow the store directly.
    for (const Case& c : {Case{-1, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
        if (c.stored < 0) {
            store.DeleteKey("haptics-enabled");
            store.DeleteKey("sound-enabled");
            store.DeleteKey("music-enabled");
        } else {
            store.SetInt("haptics-enabled", c.stored);
            store.SetInt("sound-enabled", c.stored);
            store.SetInt("music-enabled", c.stored);
        }
        EXPECT_EQ(audio->HapticsEnabled(), c.on) << c.stored;
        EXPECT_EQ(audio->SoundEnabled(), c.on) << c.stored;
        EXPECT_EQ(audio->MusicEnabled(), c.on) << c.stored;
    }
    // The loop leaves 2 stored for all three switches.
    vibrator.Requests.clear();
    audio->Checker();
    EXPECT_TRUE(vibrator.Requests.empty());  // haptics off (stored 2)

    store.SetInt("haptics-enabled", 1);
    vibrator.Present = false;
    audio->Checker();
    vibrator.Present = true;
    vibrator.Fails = true;
    audio->Checker();  // a failing vibrator is swallowed
    EXPECT_TRUE(vibrator.Requests.empty());
}

TEST_F(VelmoAudioTest, DiceRollUsesItsOwnVoiceAndUiIsThrottled) {
    Create();
    audio->DiceRoll();
    EXPECT_EQ(Rolling().Plays, 1);
    EXPECT_FLOAT_EQ(Rolling().Volume(), 0.5f);
    EXPECT_GE(Rolling().Pitch(), 0.985f);
    EXPECT_LE(Rolling().Pitch(), 1.015f);
    const auto first = Rolling().Clip();
    // A second roll straight away is not throttled, but must use another variation.
    audio->DiceRoll();
    EXPECT_NE(Rolling().Clip(), first);
    audio->StopDiceRoll();
    EXPECT_FALSE(Rolling().IsPlaying());
    EXPECT_EQ(EffectPlays(), 0);

    audio->Ui();
    clock.Advance(0.02);
    audio->Click();
    EXPECT_EQ(EffectPlays(), 1);
    // Ui and Click share one throttle. The click at 0.02 s was dropped, and this one passes at
    // 0.04 s, so a dropped click does not restart the wait.
    clock.Advance(0.02);
    audio->Click();
    EXPECT_EQ(EffectPlays(), 2);
    EXPECT_FLOAT_EQ(Effect(1).Volume(), 0.42f * 0.72f);
    EXPECT_TRUE(vibrator.Requests.empty());
}

// Through the real mixer: a jingle cut within its delay never reaches the output.
TEST_F(VelmoAudioTest, TheMixerNeverSoundsAJingleCutWithinItsDelay) {
    platform::Mixer mixer;
    // With the music off, a sample other than 0 can only come from the jingle.
    store.SetInt("music-enabled", 0);
    const auto make = [&] {
        // No vibrator is given here, so the component has to work without one.
        return std::make_unique<VelmoAudio>(VelmoAudioServices{
            .Output = &mixer, .Clock = &clock, .Preferences = &store, .LoadClip = [&](std::string_view name) {
                auto found = clips.find(std::string(name));
                return found == clips.end() ? nullptr : found->second;
            }});
    };
    // Renders blocks of 480 stereo frames and returns the index of the first frame whose first
    // channel is not 0, or -1 for silence. Each call goes on from where the mixer stopped, so
    // indexes count from the start of that call.
    const auto firstSound = [&](std::size_t frames) {
        std::vector<float> buffer(2 * 480);
        for (std::size_t at = 0; at < frames; at += 480) {
            mixer.Render(buffer.data(), 480);
            for (std::size_t i = 0; i < 480; ++i)
                if (buffer[2 * i] != 0.0f) return static_cast<long>(at + i);
        }
        return -1L;
    };

    auto sound = make();
    sound->Win();
    // 0.06 s at 48000 samples a second is 2880.
    EXPECT_EQ(firstSound(48000), 2880);  // 60 ms after the call, to the sample
    sound.reset();
    firstSound(48000);

    clock.Advance(1);
    sound = make();
    sound->Win();
    // 960 frames are 20 ms, well inside the 60 ms delay.
    EXPECT_EQ(firstSound(960), -1);
    sound->StopResult();
    // Without the stop, the jingle would begin here at frame 1920, the rest of its 2880.
    EXPECT_EQ(firstSound(48000), -1);
}

}  // namespace
}  // namespace velmo
