// WAVE files as a damaged disk or a bad asset may hold them: AudioClip::FromWav answers a clip or
// nothing, a clip's samples are whole frames at a rate and channel count the mixer takes, and the
// mixer plays it (pitched, looped, delayed and stopped) into samples that are finite and within
// -1..1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"

using namespace velmo::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte steers the voice, the rest is the file.
    if (size == 0) return 0;
    const std::uint8_t steer = data[0];
    const auto clip = AudioClip::FromWav(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (!clip) return 0;
    FUZZ_CHECK(clip->Channels() == 1 || clip->Channels() == 2);
    FUZZ_CHECK(clip->SampleRate() >= AudioClip::MinSampleRate && clip->SampleRate() <= AudioClip::MaxSampleRate);
    FUZZ_CHECK(clip->Length() >= 0 && std::isfinite(clip->Length()));

    Mixer mixer({.SampleRate = 48000, .VoiceCapacity = 4, .MaxAudibleVoices = 2});
    auto voice = mixer.CreateVoice({.Volume = 1.0f, .Priority = 0, .Loop = (steer & 1) != 0});
    auto second = mixer.CreateVoice({.Volume = 0.5f, .Priority = 200, .Loop = false});
    FUZZ_CHECK(voice && second);
    voice->SetClip(clip);
    second->SetClip(clip);
    voice->SetPitch(0.05f + static_cast<float>(steer >> 1) / 32.0f);  // 0.05 up to about 4
    voice->Play();
    second->PlayDelayed((steer & 0x0F) / 1000.0);

    std::vector<float> out(Mixer::Channels * 128);
    for (int block = 0; block < 6; ++block) {
        if (block == 2) second->Stop();
        if (block == 3 && (steer & 2)) voice->Pause();
        if (block == 4) voice->UnPause();
        mixer.Render(out.data(), 128);
        for (float sample : out) FUZZ_CHECK(std::isfinite(sample) && sample >= -1.0f && sample <= 1.0f);
    }
    voice->Stop();
    mixer.Render(out.data(), 128);
    return 0;
}
