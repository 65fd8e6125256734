/*
 * Runs file writes on one background thread, keeping only the newest text. Post fills a single
 * slot and raises the posted count. Run empties the slot, writes without holding the lock, then
 * records that count as finished, which Flush and Pending compare with the posted one.
 */
#include "platform/core/latest_file_writer.h"

#include "platform/core/atomic_file.h"

namespace velmo::platform {

LatestFileWriter::LatestFileWriter(std::filesystem::path path, WriteFunction write)
    : path(std::move(path)), write(std::move(write)) {
    if (!this->write)
        this->write = [](const std::filesystem::path& target, std::string_view bytes) {
            return AtomicFile::TryWrite(target, bytes);
        };
    thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

LatestFileWriter::~LatestFileWriter() {
    // The thread writes what is queued before it looks at the stop request.
    thread.request_stop();
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void LatestFileWriter::Post(std::string text) {
    {
        std::lock_guard lock(mutex);
        latest = text;
        queued = std::move(text);
        ++posted;
    }
    wake.notify_all();
}

void LatestFileWriter::Flush() {
    std::unique_lock lock(mutex);
    const std::uint64_t target = posted;
    done.wait(lock, [&] { return finished >= target; });
}

std::optional<std::string> LatestFileWriter::Pending() const {
    std::lock_guard lock(mutex);
    if (finished >= posted) return std::nullopt;
    return latest;
}

std::optional<LatestFileWriter::Result> LatestFileWriter::TakeResult() {
    std::lock_guard lock(mutex);
    // Moving from an optional leaves it engaged, so the reset is what makes a result come out
    // once.
    auto taken = std::move(result);
    result.reset();
    return taken;
}

void LatestFileWriter::Run(std::stop_token stop) {
    std::unique_lock lock(mutex);
    while (true) {
        // The predicate is tested before the stop request, so a text queued at shutdown is still
        // written.
        wake.wait(lock, stop, [&] { return queued.has_value(); });
        if (!queued) return;  // stopped with nothing left to write
        std::string text = std::move(*queued);
        queued.reset();
        // The slot holds the newest post, so after three quick posts this is 3 and the replaced
        // two count as finished.
        const std::uint64_t record = posted;
        lock.unlock();
        std::error_code error;
        try {
            error = write(path, text);
        } catch (const std::exception&) {
            error = std::make_error_code(std::errc::io_error);
        }
        lock.lock();
        // Advances after a failed write as well; otherwise Flush would wait forever.
        finished = record;
        result = Result{record, error};
        done.notify_all();
    }
}

}  // namespace velmo::platform
