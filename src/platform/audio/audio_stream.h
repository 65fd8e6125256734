#pragma once
// AudioStream: a long clip (the music bed) read from its WAVE file in pieces instead of held whole.
// A worker thread reads ahead of the mixer into a small ring; the mixer reads the ring on its own
// thread without allocating, locking or waiting. The first part of the clip (the head) stays in
// memory, so that a start or a restart sounds at once while the worker moves to the new place.
//
// Positions count clip frames from the start of a run (one Play of the voice) and go on through the
// loop: frame p of a run is clip frame p % Frames(), so the worker reads across the loop's seam as
// if the clip went on. One voice at a time plays a streamed clip.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace velmo::platform {

class AudioStream {
public:
    struct Settings {
        // Held in memory from the clip's start.
        double HeadSeconds = 0.5;
        // Read ahead of the mixer; rounded up to a power of two of frames.
        double RingSeconds = 1.0;
        // Frames read from the file in one go.
        std::size_t PieceFrames = 4096;
        // Whether a worker thread reads on its own (every eighth of the ring's length); without one
        // the owner calls Fill (tests).
        bool Worker = true;
    };

    // A clip that streams the 16-bit PCM WAVE `file` (one or two channels); null when the file is
    // not one, or so short that holding it whole takes no more than the head and the ring.
    static ClipPtr Open(const std::filesystem::path& file, const Settings& settings);
    static ClipPtr Open(const std::filesystem::path& file) { return Open(file, Settings{}); }
    // The resource `name` ("Audio/ambient") streamed when it can be, else loaded whole
    // (AudioClip::Load); null when it is missing or unreadable.
    static ClipPtr Load(std::string_view name);

    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // The worker's round: reads on until the ring is full ahead of where the reader last was (from
    // that place again when the reader began a new run).
    void Fill();

    // Reader (the mixer's thread). A new run, from frame 0: the run the worker prepared at the start
    // comes first.
    std::uint16_t BeginRun() noexcept;
    // Frame `position` of `run` into `frame` (Channels() values). False, and zeros, when the worker
    // has not read it (yet, or for this run).
    bool Read(std::uint16_t run, std::uint64_t position, std::int16_t* frame) noexcept;
    // The reader has come to `position` of `run`: what is before it may go, and the worker reads on
    // from it (from the end of the head while it is before that).
    void Reached(std::uint16_t run, std::uint64_t position) noexcept;

    int Channels() const { return channels; }
    std::size_t HeadFrames() const { return headFrames; }
    std::size_t RingFrames() const { return ringMask + 1; }
    // Frames the reader wanted that were not there (any thread).
    std::uint64_t MissedFrames() const { return missed.load(std::memory_order_relaxed); }
    // Where the worker's reading has come to in `run`; 0 when it is on another run (any thread).
    std::uint64_t ReadUntil(std::uint16_t run) const;
    // The samples held: the head and the ring.
    std::size_t HeldBytes() const;

private:
    struct Format;
    AudioStream(std::FILE* file, const Format& format, const Settings& settings);
    void Work();
    // Reads clip frames [frame, frame + count) into `to`; false when the file could not give them.
    bool ReadClip(std::size_t frame, std::size_t count, std::int16_t* to);

    static constexpr std::uint64_t PositionMask = (std::uint64_t{1} << 48) - 1;
    static std::uint64_t Pack(std::uint16_t run, std::uint64_t position) {
        return static_cast<std::uint64_t>(run) << 48 | (position & PositionMask);
    }

    std::FILE* file;
    long dataOffset;
    int channels;
    std::size_t frames;
    std::size_t headFrames;
    std::size_t ringMask;
    std::size_t pieceFrames;
    std::vector<std::int16_t> head;
    std::unique_ptr<std::int16_t[]> ring;

    // The reader's run and place, and how far the worker has read (run in the top 16 bits).
    std::atomic<std::uint64_t> need;
    std::atomic<std::uint64_t> ready;
    std::atomic<std::uint64_t> missed{0};

    // Worker side.
    std::uint16_t workerRun = 0;
    std::uint64_t produced = 0;
    bool failed = false;
    std::vector<unsigned char> piece;

    // Reader side.
    std::uint16_t nextRun = 0;
    std::uint64_t seenReady = 0;

    std::chrono::duration<double> pollPeriod{0.1};
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread worker;
};

}  // namespace velmo::platform
