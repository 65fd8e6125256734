// The mixer's cost per second of sound with the game's seven voices busy: four effect voices
// re-triggered as they end (at off-unity pitches), the dice rattle, the result jingle, and the
// stereo music bed at 32 kHz resampled to the output's 48 kHz. One iteration renders one second in
// the sound card's 512-frame blocks, so the time per iteration is the share of one core it takes.
// The argument: 0 with the clips held as floats, 1 held in 16 bits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

using namespace velmo::platform;

// Held as floats, or (`pcm16`) in 16 bits as the game's own clips are.
ClipPtr Tone(int rate, int channels, double seconds, double hz, bool pcm16) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<float>(0.2 * std::sin(6.2831853 * hz * static_cast<double>(i / channels) / rate));
    if (!pcm16) return std::make_shared<const AudioClip>(rate, channels, std::move(samples));
    std::vector<std::int16_t> held(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        held[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32767.0f));
    return AudioClip::FromPcm16(rate, channels, std::move(held));
}

void BM_MixSevenVoicesForOneSecond(benchmark::State& state) {
    const bool pcm16 = state.range(0) != 0;
    Mixer mixer;
    std::vector<std::unique_ptr<IAudioVoice>> effects;
    const auto effect = Tone(48000, 1, 0.2, 1200, pcm16);
    for (int i = 0; i < 4; ++i) {
        effects.push_back(mixer.CreateVoice({.Volume = 0.72f, .Priority = 100}));
        effects.back()->SetClip(effect);
        effects.back()->SetPitch(0.985f + 0.01f * static_cast<float>(i));
    }
    auto rolling = mixer.CreateVoice({.Volume = 0.5f, .Priority = 115, .Loop = true});
    rolling->SetClip(Tone(48000, 1, 0.8, 3000, pcm16));
    rolling->SetPitch(1.007f);
    auto ending = mixer.CreateVoice({.Volume = 0.68f, .Priority = 65, .Loop = true});
    ending->SetClip(Tone(48000, 2, 1.7, 523, pcm16));
    auto music = mixer.CreateVoice({.Volume = 0.065f, .Priority = 210, .Loop = true});
    music->SetClip(Tone(32000, 2, 24, 220, pcm16));
    rolling->Play();
    ending->Play();
    music->Play();

    constexpr std::size_t Block = 512;
    std::vector<float> buffer(Block * Mixer::Channels);
    for (auto _ : state) {
        for (std::size_t done = 0; done < 48000; done += Block) {
            for (auto& voice : effects)
                if (!voice->IsPlaying()) voice->Play();
            mixer.Render(buffer.data(), Block);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * 48000);
    state.SetLabel("time per iteration = time per second of audio");
}
BENCHMARK(BM_MixSevenVoicesForOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
