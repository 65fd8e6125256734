#include "platform/core/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace velmo::platform {

namespace {

std::mutex overrideMutex;
std::optional<std::filesystem::path> overrideFolder;

// An environment value that is an absolute path; relative values are ignored, as the XDG rules ask.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> HomeFolder() {
    if (auto home = AbsoluteFromEnvironment("HOME")) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/')
        return std::filesystem::path(result->pw_dir);
    return std::nullopt;
}

}  // namespace

std::filesystem::path DataFolder::DefaultPath() {
    if (auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME")) return *xdg / "velmo";
    if (auto home = HomeFolder()) return *home / ".local" / "share" / "velmo";
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return temp / ("velmo-" + std::to_string(::getuid()));
}

std::filesystem::path DataFolder::Path() {
    std::filesystem::path folder;
    {
        std::lock_guard lock(overrideMutex);
        folder = overrideFolder ? *overrideFolder : DefaultPath();
    }
    // The folder is the app's own: readable by this user only, as app data is on a phone. A folder
    // left from before with a looser mode is narrowed too.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto status = std::filesystem::status(folder, ec);
    if (!ec && std::filesystem::is_directory(status) && status.permissions() != std::filesystem::perms::owner_all)
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    return folder;
}

void DataFolder::SetOverride(std::optional<std::filesystem::path> folder) {
    std::lock_guard lock(overrideMutex);
    overrideFolder = std::move(folder);
}

}  // namespace velmo::platform
