// velmo_clip_synth FOLDER: writes the game's sound clips into FOLDER as NAME.wav. Each file is
// written to a temporary name and renamed, so an interrupted build never leaves half a clip.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "clip_synthesis.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmo_clip_synth FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "velmo_clip_synth: cannot create " << folder << ": " << ec.message() << "\n";
        return 1;
    }
    for (const auto& clip : velmo::tools::SynthesizeClips()) {
        const auto target = folder / (clip.Name + ".wav");
        const auto temporary = folder / (clip.Name + ".wav.tmp");
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            const auto bytes = velmo::tools::EncodeWav(clip);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::cerr << "velmo_clip_synth: cannot write " << temporary << "\n";
                return 1;
            }
        }
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
            std::cerr << "velmo_clip_synth: cannot rename " << temporary << ": " << ec.message() << "\n";
            return 1;
        }
    }
    return 0;
}
