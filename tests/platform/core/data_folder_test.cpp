/*
 * Checks where DataFolder puts the program's data and how it creates and protects that folder. The
 * tests steer it through environment variables, an override or ScopedDataFolder, then compare the
 * path it returns and, where a folder is made, its state on disk. Environment and override belong
 * to the whole process, so each test has to put back what it changed. A guard declared after its
 * TempFolder is undone while that folder still exists.
 */
#include "platform/core/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/core/scoped_data_folder.h"
#include "platform/core/temp_folder.h"

namespace velmo::platform {
namespace {

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // Copied into a string because setenv may overwrite the storage that getenv points to. An
        // unset variable leaves previous without a value, which the destructor turns back into
        // unsetenv.
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name has to outlive this object.
    const char* name;
    std::optional<std::string> previous;
};

TEST(DataFolder, FollowsXdgThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(DataFolder::DefaultPath(), "/srv/data/velmo");
    }
    ScopedEnv home("HOME", "/home/player");
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        // A null value unsets the variable; a relative path is set but must be passed over in
        // favour of HOME.
        ScopedEnv xdg("XDG_DATA_HOME", unusable);
        EXPECT_EQ(DataFolder::DefaultPath(), "/home/player/.local/share/velmo");
    }
}

TEST(DataFolder, OverrideIsCreatedAndCanBeCleared) {
    TempFolder temp;
    ScopedEnv xdg("XDG_DATA_HOME", (temp.Path() / "xdg").c_str());
    const auto folder = temp.Path() / "nested" / "data";
    DataFolder::SetOverride(folder);
    EXPECT_EQ(DataFolder::Path(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    DataFolder::SetOverride(std::nullopt);
    EXPECT_EQ(DataFolder::Path(), temp.Path() / "xdg" / "velmo");
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "xdg" / "velmo"));
}

TEST(DataFolder, AnExistingLooseFolderIsNarrowedToThisUser) {
    TempFolder temp;
    const auto folder = temp.Path() / "velmo";
    std::filesystem::create_directories(folder);
    // Set explicitly because the mode of a new folder depends on the umask.
    std::filesystem::permissions(folder, std::filesystem::perms(0755), std::filesystem::perm_options::replace);
    DataFolder::SetOverride(folder);
    EXPECT_EQ(DataFolder::Path(), folder);
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    DataFolder::SetOverride(std::nullopt);
}

TEST(DataFolder, ScopedFolderIsPrivateToTheTestAndRemovedAfterwards) {
    TempFolder temp;
    ScopedEnv xdg("XDG_DATA_HOME", (temp.Path() / "xdg").c_str());
    std::filesystem::path used;
    {
        ScopedDataFolder scoped;
        used = DataFolder::Path();
        EXPECT_EQ(used, scoped.Path());
        EXPECT_NE(used, DataFolder::DefaultPath());
        // With something inside, the cleanup has to remove a whole tree.
        std::filesystem::create_directories(used / "inner");
    }
    EXPECT_FALSE(std::filesystem::exists(used));
    EXPECT_EQ(DataFolder::Path(), temp.Path() / "xdg" / "velmo");
}

}  // namespace
}  // namespace velmo::platform
