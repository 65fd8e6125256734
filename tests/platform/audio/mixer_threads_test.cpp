#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"

namespace velmo::platform {
namespace {

ClipPtr Noise(std::mt19937& random, std::size_t frames, int channels) {
    std::uniform_real_distribution<float> value(-0.3f, 0.3f);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (auto& s : samples) s = value(random);
    return std::make_shared<const AudioClip>(channels == 1 ? 48000 : 32000, channels, std::move(samples));
}

// The game steers voices on its thread while the sound card's thread renders: every command, fresh
// clip and voice created or dropped on one side must be safe against the other.
TEST(MixerThreadsTest, MainThreadSteersWhileAnotherThreadRenders) {
    Mixer mixer({.VoiceCapacity = 16});
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        std::vector<float> buffer(2 * 256);
        while (!stop.load()) {
            mixer.Render(buffer.data(), 256);
            for (float v : buffer) ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
            std::this_thread::yield();
        }
    });

    std::mt19937 random(7);
    std::vector<std::unique_ptr<IAudioVoice>> voices;
    for (int i = 0; i < 8; ++i) voices.push_back(mixer.CreateVoice({.Loop = i == 7}));
    for (int step = 0; step < 20000; ++step) {
        auto& voice = voices[random() % voices.size()];
        switch (random() % 9) {
            case 0:  // a new clip that only the voice keeps alive
                voice->SetClip(Noise(random, 64 + random() % 512, 1 + static_cast<int>(random() % 2)));
                voice->Play();
                break;
            case 1:
                voice->PlayDelayed(0.001 * (random() % 10));
                break;
            case 2:
                voice->Stop();
                break;
            case 3:
                voice->Pause();
                break;
            case 4:
                voice->UnPause();
                break;
            case 5:
                voice->SetVolume(static_cast<float>(random() % 100) / 100);
                break;
            case 6:
                voice->SetPitch(0.5f + static_cast<float>(random() % 100) / 50);
                break;
            case 7:
                voice->SetMute(random() % 2 == 0);
                break;
            default:
                voice = mixer.CreateVoice();
                break;  // the old voice goes while it may sound
        }
        (void)voice->IsPlaying();
        (void)voice->IsScheduled();
    }

    // With the renderer still running, a one-shot runs out and says so.
    auto last = mixer.CreateVoice();
    last->SetClip(Noise(random, 480, 1));
    last->Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (last->IsPlaying() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_FALSE(last->IsPlaying());

    voices.clear();
    last.reset();
    stop = true;
    renderer.join();
}

}  // namespace
}  // namespace velmo::platform
