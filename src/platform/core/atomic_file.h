#pragma once
// AtomicFile: whole-file writes that a crash or power loss can never leave half done. The bytes go
// to a temporary file in the same folder, which is flushed to disk and then renamed over the target;
// the folder is flushed last so the rename itself is durable. A reader sees the old file or the new
// one, never a mix or an empty file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace velmo::platform {

class AtomicFile {
public:
    // Replaces the file at `path` with `bytes`, creating missing parent folders. Returns false (and
    // logs a warning) when any step fails; the old file is then untouched.
    static bool Write(const std::filesystem::path& path, std::string_view bytes);
    // The same write, answering the error of the step that failed (empty on success), so that a
    // caller can tell a full disk from a refused folder.
    static std::error_code TryWrite(const std::filesystem::path& path, std::string_view bytes);

    // The whole file, or nullopt when it does not exist or cannot be read. For files the app ships.
    static std::optional<std::string> Read(const std::filesystem::path& path);

    // A stored file read with a ceiling: a file larger than `maxBytes` is never read into memory
    // and counts as damaged (TooLarge).
    enum class ReadStatus { Read, Missing, TooLarge, Failed };
    struct ReadResult {
        ReadStatus Status = ReadStatus::Missing;
        std::string Bytes;
    };
    static ReadResult ReadBounded(const std::filesystem::path& path, std::size_t maxBytes);

    // The temporary file that Write uses for `path`.
    static std::filesystem::path TempPathFor(const std::filesystem::path& path);

    // Test hook run after the temporary file is written and flushed, just before the rename. When it
    // returns false, Write stops there as if the process had died: the temporary file stays, the
    // target is not replaced, and Write returns false. An empty hook removes it.
    using BeforeRenameHook = std::function<bool(const std::filesystem::path& tempPath)>;
    static void SetBeforeRenameHookForTesting(BeforeRenameHook hook);
};

}  // namespace velmo::platform
