#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio_sdl/sdl_audio_device.h"

namespace velmo::platform {
namespace {

// SDL's dummy output takes frames at the real-time pace, as a machine without a sound card would.
TEST(AudioDeviceTest, PlaysThroughTheDummyDriver) {
    Mixer mixer;
    auto device = AudioDevice::Open(mixer, {.Driver = "dummy", .BufferFrames = 256});
    ASSERT_TRUE(device);
    EXPECT_EQ(device->DriverName(), "dummy");
    auto voice = mixer.CreateVoice();
    voice->SetClip(std::make_shared<const AudioClip>(48000, 1, std::vector<float>(4800, 0.25f)));
    voice->PlayDelayed(0.02);
    EXPECT_TRUE(voice->IsPlaying());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (voice->IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_GE(mixer.RenderedFrames(), 4800u + 960u);
    voice.reset();
    device.reset();
    const auto rendered = mixer.RenderedFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(mixer.RenderedFrames(), rendered);  // closed: nothing renders any more
}

}  // namespace
}  // namespace velmo::platform
