#pragma once
// LatestFileWriter: writes one file on its own thread, so that the main thread never waits on the
// disk (the offline save, the preferences). Only the latest record matters: a record posted while
// an older one waits replaces it, and each write is the atomic one of AtomicFile (temporary file,
// flush, rename, folder flush) unless the owner gives its own. A kill therefore loses at most the
// records posted since the last finished write; Flush waits for the latest one (the owner calls it
// on pause and on exit).
//
// Post, Flush, Pending and TakeResult are for one owning thread (the main thread); the write
// function runs on the writer's thread.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace velmo::platform {

class LatestFileWriter {
public:
    // Writes the bytes to the path whole or not at all; answers the error, empty on success.
    using WriteFunction = std::function<std::error_code(const std::filesystem::path&, std::string_view)>;

    // The outcome of one finished write: which record (the count of Post calls when it was posted)
    // and its error, empty when it was written.
    struct Result {
        std::uint64_t Record = 0;
        std::error_code Error;
    };

    // An empty write function writes through AtomicFile.
    explicit LatestFileWriter(std::filesystem::path path, WriteFunction write = {});
    // Writes the latest record, if one waits, and stops the thread.
    ~LatestFileWriter();
    LatestFileWriter(const LatestFileWriter&) = delete;
    LatestFileWriter& operator=(const LatestFileWriter&) = delete;

    const std::filesystem::path& Path() const { return path; }

    // Queues the text as the file's next contents, replacing a queued text not yet written.
    void Post(std::string text);
    // Returns once the latest posted text has been written or has failed.
    void Flush();
    // The latest posted text while it is not yet on disk (queued or being written); empty when the
    // file holds the latest record or the last write failed.
    std::optional<std::string> Pending() const;
    // The newest outcome not yet taken, once; older outcomes it replaced are dropped.
    std::optional<Result> TakeResult();

private:
    void Run(std::stop_token stop);

    std::filesystem::path path;
    WriteFunction write;

    mutable std::mutex mutex;
    std::condition_variable_any wake;
    std::condition_variable done;
    std::optional<std::string> queued;  // waiting for the thread
    std::string latest;                 // the newest posted text
    std::uint64_t posted = 0;           // records posted so far
    std::uint64_t finished = 0;         // newest record whose write has ended
    std::optional<Result> result;
    std::jthread thread;  // last: it starts once everything above exists
};

}  // namespace velmo::platform
