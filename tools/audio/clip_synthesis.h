#pragma once
// The game's sound clips, synthesised from code: wooden checker clacks, dice landings and rattles,
// the soft interface sounds, the result jingles and the looping music bed. Everything is computed
// from fixed seeds with our own random generator, so every run gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace velmo::tools {

struct SynthesizedClip {
    std::string Name;  // resource name under "Audio/", without extension
    int SampleRate = 48000;
    int Channels = 1;
    std::vector<std::int16_t> Samples;  // interleaved
};

// The names SynthesizeClips makes, in its order.
std::vector<std::string> ClipNames();

// Every clip of the game.
std::vector<SynthesizedClip> SynthesizeClips();

// A 16-bit PCM RIFF/WAVE file of the clip.
std::string EncodeWav(const SynthesizedClip& clip);

}  // namespace velmo::tools
