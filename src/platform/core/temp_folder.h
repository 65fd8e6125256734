#pragma once
// TempFolder: a fresh, empty folder under the system's temporary folder that is removed with
// everything in it when the object goes away. For tests that need a data folder of their own.

#include <filesystem>
#include <string_view>

namespace velmo::platform {

class TempFolder {
public:
    // Throws std::runtime_error when no folder can be made.
    explicit TempFolder(std::string_view prefix = "velmo-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

}  // namespace velmo::platform
