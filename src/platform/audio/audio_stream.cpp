/*
 * Streams a long 16-bit WAVE file: the opening frames stay in memory as the head, and the rest
 * passes through a ring that Fill keeps ahead of the reader. A playback takes a number from
 * BeginRun, reports its position through Reached and fetches frames with Read. The two sides meet
 * in the atomics need and ready, each carrying the run in its top 16 bits and a frame position
 * below. Positions may count on past the clip's end, which makes it loop.
 */
#include "platform/audio/audio_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/resources.h"

namespace velmo::platform {

struct AudioStream::Format {
    int rate = 0;
    int channels = 0;
    long dataOffset = 0;
    std::size_t frames = 0;
};

namespace {

std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::size_t FramesFor(double seconds, int rate) {
    return static_cast<std::size_t>(std::ceil(std::max(seconds, 0.0) * rate));
}

}  // namespace

// Answers nullptr for a file that cannot be streamed. Until the stream object exists this method
// closes the file itself; afterwards the destructor does.
ClipPtr AudioStream::Open(const std::filesystem::path& path, const Settings& settings) {
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (!file) return nullptr;
    // The chunks before the samples: "fmt " must be 16-bit PCM of one or two channels.
    Format format;
    bool pcm16 = false;
    unsigned char header[12];
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        std::fclose(file);
        return nullptr;
    }
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(path, error);
    long at = 12;
    for (;;) {
        unsigned char chunk[8];
        if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) break;
        const std::uint32_t size = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char body[16];
            if (size < 16 || std::fread(body, 1, 16, file) != 16) break;
            const std::uint16_t tag = U16(body), channels = U16(body + 2), blockAlign = U16(body + 12),
                                bits = U16(body + 14);
            format.channels = channels;
            format.rate = static_cast<int>(U32(body + 4));
            pcm16 = tag == 1 && bits == 16 && (channels == 1 || channels == 2) &&
                    blockAlign == 2 * channels && format.rate >= AudioClip::MinSampleRate &&
                    format.rate <= AudioClip::MaxSampleRate;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!pcm16 || error) break;
            format.dataOffset = at + 8;
            // A writer that was cut off leaves a data size past the end: the whole frames present.
            const auto available = fileSize > static_cast<std::uintmax_t>(format.dataOffset)
                                       ? fileSize - static_cast<std::uintmax_t>(format.dataOffset)
                                       : 0;
            format.frames = static_cast<std::size_t>(std::min<std::uintmax_t>(size, available)) /
                            (2u * static_cast<std::size_t>(format.channels));
            break;
        }
        at += 8 + static_cast<long>(size) + static_cast<long>(size & 1u);
    }
    // Each early exit from the loop leaves frames at 0, as does a data chunk without one whole
    // frame.
    if (format.frames == 0) {
        std::fclose(file);
        return nullptr;
    }
    auto stream = std::shared_ptr<AudioStream>(new AudioStream(file, format, settings));
    // A clip that fits into head and ring together is refused: with 1000 and 4096 frames, 5096 is
    // turned down and 5097 accepted. Load then falls back to holding it in memory.
    if (stream->failed || format.frames <= stream->headFrames + stream->RingFrames()) return nullptr;
    // The thread gets a raw pointer, since a shared one would keep the stream alive and its
    // destructor, which stops the thread, would never run.
    if (settings.Worker) stream->worker = std::thread([raw = stream.get()] { raw->Work(); });
    return AudioClip::Streamed(format.rate, format.channels, format.frames, std::move(stream));
}

ClipPtr AudioStream::Load(std::string_view name) {
    if (const auto file = Resources::FindFile(name))
        if (auto streamed = Open(*file)) return streamed;
    return AudioClip::Load(name);
}

AudioStream::AudioStream(std::FILE* file, const Format& format, const Settings& settings)
    : file(file),
      dataOffset(format.dataOffset),
      channels(format.channels),
      frames(format.frames),
      headFrames(std::min(format.frames, FramesFor(settings.HeadSeconds, format.rate))),
      ringMask(0),
      pieceFrames(std::max<std::size_t>(settings.PieceFrames, 1)) {
    // A power of two, so that masking a position gives its slot: 0.5 s at 44100 Hz needs 22050
    // frames and gets 32768.
    std::size_t ringFrames = 2;
    while (ringFrames < FramesFor(settings.RingSeconds, format.rate)) ringFrames *= 2;
    ringMask = ringFrames - 1;
    // Every eighth of the ring: the reader then never has less than seven eighths of it ahead, and
    // a new run the head's length to be caught up with.
    pollPeriod = std::chrono::duration<double>(static_cast<double>(ringFrames) / format.rate / 8.0);
    ring = std::make_unique<std::int16_t[]>(ringFrames * static_cast<std::size_t>(channels));
    piece.resize(pieceFrames * 2u * static_cast<std::size_t>(channels));
    head.resize(headFrames * static_cast<std::size_t>(channels));
    failed = !ReadClip(0, headFrames, head.data());
    // The first run is read before anything plays: it starts where the head ends.
    produced = headFrames;
    need.store(Pack(0, headFrames), std::memory_order_relaxed);
    ready.store(Pack(0, headFrames), std::memory_order_relaxed);
    if (!failed) Fill();
}

AudioStream::~AudioStream() {
    if (worker.joinable()) {
        {
            // Set under the mutex, so the worker cannot miss it between testing the flag and going
            // to sleep. The join must come before fclose, as the worker reads from the file.
            std::lock_guard lock(wakeMutex);
            stopping = true;
        }
        wake.notify_one();
        worker.join();
    }
    std::fclose(file);
}

void AudioStream::Work() {
    std::unique_lock lock(wakeMutex);
    while (!stopping) {
        // The lock is not held during disk reads. Reached does not signal the condition, so a new
        // position is picked up at the next poll.
        lock.unlock();
        Fill();
        lock.lock();
        wake.wait_for(lock, pollPeriod, [this] { return stopping; });
    }
}

// The range must lie within the clip; a short read is a failure that leaves the target untouched.
// The file position and the piece buffer are shared, so calls must not overlap.
bool AudioStream::ReadClip(std::size_t frame, std::size_t count, std::int16_t* to) {
    const auto bytes = count * 2u * static_cast<std::size_t>(channels);
    if (piece.size() < bytes) piece.resize(bytes);
    const long offset = dataOffset + static_cast<long>(frame * 2u * static_cast<std::size_t>(channels));
    if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(piece.data(), 1, bytes, file) != bytes)
        return false;
    for (std::size_t i = 0; i < count * static_cast<std::size_t>(channels); ++i)
        to[i] = static_cast<std::int16_t>(piece[2 * i] | piece[2 * i + 1] << 8);
    return true;
}

void AudioStream::Fill() {
    if (failed) return;
    const std::uint64_t wanted = need.load(std::memory_order_acquire);
    const auto run = static_cast<std::uint16_t>(wanted >> 48);
    const std::uint64_t from = wanted & PositionMask;
    // A new run, or a reader that ran past what was read: read on from where it is.
    if (run != workerRun || from > produced) {
        workerRun = run;
        produced = from;
        ready.store(Pack(run, produced), std::memory_order_release);
    }
    // Writing a position reuses the slot of the one a whole ring earlier. Below this limit, only
    // frames before the reader's reported position are overwritten.
    const std::uint64_t limit = from + RingFrames();
    const auto ch = static_cast<std::size_t>(channels);
    while (produced < limit) {
        const auto clipFrame = static_cast<std::size_t>(produced % frames);
        const auto slot = static_cast<std::size_t>(produced & ringMask);
        // One piece, within the clip (the next starts again at its first frame) and the ring's end.
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(
            {pieceFrames, limit - produced, frames - clipFrame, RingFrames() - slot}));
        // After a loop the opening frames are copied from memory; a piece that crosses the head's
        // end is read from disk whole.
        if (clipFrame + count <= headFrames)
            std::copy_n(head.data() + clipFrame * ch, count * ch, ring.get() + slot * ch);
        else if (!ReadClip(clipFrame, count, ring.get() + slot * ch)) {
            failed = true;
            return;
        }
        produced += count;
        // Published only after the samples are in the ring; the release pairs with the acquire in
        // Read. Doing it per piece lets the reader use them before the ring is full.
        ready.store(Pack(run, produced), std::memory_order_release);
    }
}

std::uint16_t AudioStream::BeginRun() noexcept {
    return nextRun++;
}

bool AudioStream::Read(std::uint16_t run, std::uint64_t position, std::int16_t* frame) noexcept {
    const auto ch = static_cast<std::size_t>(channels);
    // The head serves any run at once, which gives Fill time to catch up after a restart.
    if (position < headFrames) {
        std::copy_n(head.data() + static_cast<std::size_t>(position) * ch, ch, frame);
        return true;
    }
    // The cached value is enough until it belongs to another run or ends before this position;
    // only then is the shared atomic loaded.
    if (static_cast<std::uint16_t>(seenReady >> 48) != run || position >= (seenReady & PositionMask))
        seenReady = ready.load(std::memory_order_acquire);
    if (static_cast<std::uint16_t>(seenReady >> 48) != run || position >= (seenReady & PositionMask)) {
        std::fill_n(frame, ch, std::int16_t{0});
        missed.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    std::copy_n(ring.get() + static_cast<std::size_t>(position & ringMask) * ch, ch, frame);
    return true;
}

void AudioStream::Reached(std::uint16_t run, std::uint64_t position) noexcept {
    // The ring starts where the head ends, so with a head of 1000 frames position 200 is stored as
    // 1000. The release orders the reader's earlier copies before Fill reuses their slots, so a
    // run must not read ring frames behind a reported position.
    need.store(Pack(run, std::max<std::uint64_t>(position, headFrames)), std::memory_order_release);
}

// Gives 0 while Fill has not yet taken up this run.
std::uint64_t AudioStream::ReadUntil(std::uint16_t run) const {
    const std::uint64_t value = ready.load(std::memory_order_acquire);
    return static_cast<std::uint16_t>(value >> 48) == run ? value & PositionMask : 0;
}

std::size_t AudioStream::HeldBytes() const {
    return (head.size() + RingFrames() * static_cast<std::size_t>(channels)) * sizeof(std::int16_t);
}

}  // namespace velmo::platform
