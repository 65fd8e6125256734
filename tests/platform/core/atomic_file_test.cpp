#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/log.h"
#include "platform/core/temp_folder.h"

namespace velmo::platform {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink = Log::SetSink([](LogLevel, std::string_view) {});
    }
    void TearDown() override {
        AtomicFile::SetBeforeRenameHookForTesting({});
        Log::SetSink(std::move(previousSink));
    }

    TempFolder folder;
    Log::Sink previousSink;
};

TEST_F(AtomicFileTest, WritesReplacesAndCreatesFolders) {
    const auto path = folder.Path() / "a" / "b" / "save.json";
    ASSERT_TRUE(AtomicFile::Write(path, "first"));
    EXPECT_EQ(AtomicFile::Read(path), "first");
    ASSERT_TRUE(AtomicFile::Write(path, std::string("second\0with nul", 15)));
    EXPECT_EQ(AtomicFile::Read(path), std::string("second\0with nul", 15));
    ASSERT_TRUE(AtomicFile::Write(path, ""));
    EXPECT_EQ(AtomicFile::Read(path), "");
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathFor(path)));
}

TEST_F(AtomicFileTest, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
    const auto path = folder.Path() / "save.json";
    ASSERT_TRUE(AtomicFile::Write(path, "old contents"));

    std::string seenInTemp;
    AtomicFile::SetBeforeRenameHookForTesting([&](const std::filesystem::path& temp) {
        seenInTemp = *AtomicFile::Read(temp);  // the new bytes are fully on disk at this point
        return false;
    });
    EXPECT_FALSE(AtomicFile::Write(path, "new contents that never land"));
    EXPECT_EQ(seenInTemp, "new contents that never land");
    EXPECT_EQ(AtomicFile::Read(path), "old contents");

    // The next write after the "restart" reuses the stray temporary file and succeeds.
    AtomicFile::SetBeforeRenameHookForTesting({});
    ASSERT_TRUE(AtomicFile::Write(path, "later"));
    EXPECT_EQ(AtomicFile::Read(path), "later");
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathFor(path)));
}

TEST_F(AtomicFileTest, FailuresAnswerFalseAndKeepTheTarget) {
    // The target's parent is a file, so no folder can be made there.
    const auto blocker = folder.Path() / "blocker";
    ASSERT_TRUE(AtomicFile::Write(blocker, "x"));
    EXPECT_FALSE(AtomicFile::Write(blocker / "save.json", "y"));

    // The target is a folder: the rename fails and the temporary file is cleaned up.
    const auto target = folder.Path() / "dir";
    std::filesystem::create_directory(target);
    std::ofstream(target / "inner") << "kept";
    EXPECT_FALSE(AtomicFile::Write(target, "z"));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathFor(target)));

    EXPECT_FALSE(AtomicFile::Read(folder.Path() / "missing").has_value());
    EXPECT_FALSE(AtomicFile::Read(target).has_value());

    // The error names the cause, so the player can be told the save's place is taken.
    EXPECT_EQ(AtomicFile::TryWrite(target, "z"), std::make_error_code(std::errc::is_a_directory));
    EXPECT_FALSE(AtomicFile::TryWrite(folder.Path() / "fine", "ok"));
}

TEST_F(AtomicFileTest, BoundedReadsRefuseFilesPastTheirCeiling) {
    using S = AtomicFile::ReadStatus;
    const auto path = folder.Path() / "stored.json";
    const auto dir = folder.Path() / "dir";
    std::filesystem::create_directory(dir);
    const struct {
        std::uintmax_t size;  // bytes in the file; none: no file
        std::size_t ceiling;
        S status;
    } cases[] = {{0, 10, S::Read}, {10, 10, S::Read}, {11, 10, S::TooLarge}, {300u << 20, 64 << 10, S::TooLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(AtomicFile::Write(path, ""));
        std::filesystem::resize_file(path, c.size);  // sparse: cheap however large
        const auto read = AtomicFile::ReadBounded(path, c.ceiling);
        EXPECT_EQ(read.Status, c.status);
        EXPECT_EQ(read.Bytes.size(), c.status == S::Read ? c.size : 0u);
    }
    EXPECT_EQ(AtomicFile::ReadBounded(folder.Path() / "missing", 10).Status, S::Missing);
    EXPECT_EQ(AtomicFile::ReadBounded(dir, 10).Status, S::Failed);
    ASSERT_TRUE(AtomicFile::Write(path, "exact"));
    EXPECT_EQ(AtomicFile::ReadBounded(path, 5).Bytes, "exact");
}

}  // namespace
}  // namespace velmo::platform
