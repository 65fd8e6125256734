#pragma once
// DataFolder: the app's private data folder (saves, preferences). On the desktop this is
// $XDG_DATA_HOME/velmo, or ~/.local/share/velmo when that is unset; tests point it at a temporary
// folder.

#include <filesystem>
#include <optional>

namespace velmo::platform {

class DataFolder {
public:
    // The folder, created if missing with access for this user only (creation failures surface when
    // a file is written there).
    static std::filesystem::path Path();

    // Replaces the folder for the whole process (tests); nullopt restores the default.
    static void SetOverride(std::optional<std::filesystem::path> folder);

    // The default folder as the environment gives it, without the override and without creating it.
    static std::filesystem::path DefaultPath();
};

}  // namespace velmo::platform
