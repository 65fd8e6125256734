#pragma once
// The offline save file "training-v1.json": its record, its JSON form and its reading and atomic
// writing. Reading never throws for bad content.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct SavedStep {
    int From = 0;
    int To = 0;
    int Die = 0;
};

// Field names and order are those of the file. Keys missing from a file read as these defaults.
struct TrainingSaveRecord {
    int Version = 0;
    int Difficulty = 0;
    int WhiteOff = 0;
    int BlackOff = 0;
    int ToMove = 0;
    int FirstPlayer = 0;
    int WhiteTurns = 0;
    int BlackTurns = 0;
    int FirstDie = 0;
    int SecondDie = 0;
    int StatsVersion = 0;
    int OwnDoubleTurns = 0;
    double ElapsedSeconds = 0;
    bool Hotseat = false;
    bool HasLastPass = false;
    int LastPassPlayer = 0;
    int LastPassFirst = 0;
    int LastPassSecond = 0;
    int LastPassPly = 0;
    std::optional<std::vector<int>> Points;
    std::vector<SavedStep> Draft;
    std::optional<std::vector<int>> GestureSizes;

    std::string ToJson() const;
    // Empty when the text is not a JSON object or a known key holds a value of the wrong kind (an
    // integer key must hold an integral number in 32-bit range).
    static std::optional<TrainingSaveRecord> Parse(std::string_view text);
};

class TrainingSaveFile {
public:
    static constexpr const char* FileName = "training-v1.json";
    // A real save holds one position and at most one turn's draft: well under 2 KB. A larger file is
    // damaged and is never read into memory.
    static constexpr std::size_t MaxBytes = 64 * 1024;

    explicit TrainingSaveFile(std::filesystem::path folder) : path(std::move(folder) / FileName) {}

    const std::filesystem::path& Path() const { return path; }
    bool Exists() const;
    // Empty when the file is missing, cannot be read or is larger than MaxBytes.
    std::optional<std::string> ReadText() const;
    // Writes through a temporary file in the same folder, so the old file stays whole on failure.
    // Throws on failure.
    void Write(const TrainingSaveRecord& record) const;
    // Removes the temporary file a write left behind when the process died before its rename. Such a
    // file is never the save (it may be cut short, and the file it was to replace is still whole);
    // called once at start, before anything is written. Answers whether one was there.
    bool RemoveStrayTemporary() const;

private:
    std::filesystem::path path;
};

}  // namespace velmo
