#pragma once
// ScopedDataFolder: for tests, points DataFolder at a fresh temporary folder for the object's
// lifetime, then restores the default and removes the folder.

#include <filesystem>

#include "platform/core/data_folder.h"
#include "platform/core/temp_folder.h"

namespace velmo::platform {

class ScopedDataFolder {
public:
    ScopedDataFolder() { DataFolder::SetOverride(folder.Path()); }
    ~ScopedDataFolder() { DataFolder::SetOverride(std::nullopt); }
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

    const std::filesystem::path& Path() const { return folder.Path(); }

private:
    TempFolder folder{"velmo-data"};
};

}  // namespace velmo::platform
