/*
 * Creates a uniquely named folder with mkdtemp and deletes the whole tree on destruction, where
 * file system errors are ignored instead of thrown.
 */
#include "platform/core/temp_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace velmo::platform {

TempFolder::TempFolder(std::string_view prefix) {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("Could not create a temporary folder.");
    // mkdtemp has replaced the X characters in place, so pattern now holds the real path.
    path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace velmo::platform
