/*
 * Replaces whole files through a temporary sibling and reads files back, either whole or under a
 * size ceiling. TryWrite holds the entire write path, and its order matters: the temporary file is
 * written, flushed and closed before the rename, and the folder is flushed after it. A failed step
 * before or at the rename removes the temporary file if it was opened. The test hook is the only
 * state kept between calls, guarded by a mutex.
 */
#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "common/log.h"

namespace velmo::platform {

namespace {

std::mutex hookMutex;
AtomicFile::BeforeRenameHook beforeRenameHook;

// Logs the file's name without its folder. The error is passed in rather than read from errno
// here, because the close and unlink that callers do first may overwrite errno.
std::error_code Fail(const std::filesystem::path& path, const char* step, int error) {
    Log::Warning("Could not write " + path.filename().string() + ": " + step + " failed (" +
                 std::strerror(error) + ")");
    // A step that failed without saying why still fails.
    return std::error_code(error != 0 ? error : EIO, std::generic_category());
}

// Leaves errno as the failing write set it. One write may accept fewer bytes than asked: if 4 of
// 10 are taken, `data` moves on by 4 and the next turn offers the remaining 6.
bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& path) {
    auto temp = path;
    temp += ".tmp";
    return temp;
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes) {
    return !TryWrite(path, bytes);
}

std::error_code AtomicFile::TryWrite(const std::filesystem::path& path, std::string_view bytes) {
    const auto folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) return Fail(path, "creating the folder", ec.value());

    // One fixed temporary name per target: a write cut short leaves at most one stray file, which the
    // next write truncates and reuses.
    const auto temp = TempPathFor(path);
    // A newly created temporary file gets mode 0600 at most, and the rename carries that to the
    // target whatever mode the old file had.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(path, "creating the temporary file", errno);
    if (!WriteAll(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(path, "writing", error);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(path, "flushing", error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(path, "closing", error);
    }

    BeforeRenameHook hook;
    {
        // The hook is copied out and called without the lock, so it can itself replace or remove
        // the hook without deadlocking.
        std::lock_guard lock(hookMutex);
        hook = beforeRenameHook;
    }
    if (hook && !hook(temp)) return std::make_error_code(std::errc::interrupted);

    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(path, "renaming", error);
    }
    // The new contents are in place; a failed folder flush only weakens durability across a power
    // loss, so it is logged but still counts as written.
    if (!SyncFolder(folder)) Fail(path, "flushing the folder", errno);
    return {};
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    // An empty file inserts nothing, which sets the fail bit on `content` and not on `in`, so the
    // result is an empty string rather than nullopt.
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(content).str();
}

AtomicFile::ReadResult AtomicFile::ReadBounded(const std::filesystem::path& path, std::size_t maxBytes) {
    ReadResult result;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The fstat on the open
    // descriptor then refuses everything but a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.Status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.Status = ReadStatus::Failed;
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        result.Status = ReadStatus::TooLarge;
        return result;
    }
    // The size is only a hint (the file may grow while it is read): the ceiling holds on what is
    // actually read, one byte past it being enough to know.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    char probe = 0;
    while (true) {
        // Once the buffer is full, a one-byte read into `probe` tells the end of the file from
        // growth. With size and ceiling both 100, a probe that gets nothing ends in Read and one
        // that gets a byte ends in TooLarge.
        char* target = filled < bytes.size() ? bytes.data() + filled : &probe;
        const std::size_t room = filled < bytes.size() ? bytes.size() - filled : 1;
        const ssize_t got = ::read(fd, target, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            result.Status = ReadStatus::Failed;
            return result;
        }
        if (got == 0) break;
        if (filled >= bytes.size()) {
            if (bytes.size() >= maxBytes) {
                ::close(fd);
                result.Status = ReadStatus::TooLarge;
                return result;
            }
            bytes.push_back(probe);
            // From 100 bytes under a ceiling of 1000, the push makes 101 and this makes 101 * 2 +
            // 64 = 266, so later reads are no longer single bytes.
            bytes.resize(std::min(maxBytes, bytes.size() * 2 + 64));
            ++filled;
            continue;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Drops the zero padding left when the file shrank or the last growth was not filled.
    bytes.resize(filled);
    result.Status = ReadStatus::Read;
    result.Bytes = std::move(bytes);
    return result;
}

void AtomicFile::SetBeforeRenameHookForTesting(BeforeRenameHook hook) {
    std::lock_guard lock(hookMutex);
    beforeRenameHook = std::move(hook);
}

}  // namespace velmo::platform
