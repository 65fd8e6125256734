// The preference store's writer thread: Save never writes on the caller's thread, only the latest
// state is written when several wait, Flush waits for it, and closing the store writes what waits.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/json_preference_store.h"
#include "platform/core/temp_folder.h"
#include "support/log_capture.h"

namespace velmo::platform {
namespace {

// Holds the writer's thread just before its rename until released, and records each write's thread.
class HeldRename {
public:
    HeldRename() {
        AtomicFile::SetBeforeRenameHookForTesting([this](const std::filesystem::path&) {
            std::unique_lock lock(mutex);
            threads.push_back(std::this_thread::get_id());
            arrived.notify_all();
            released.wait(lock, [&] { return !holding; });
            return true;
        });
    }
    ~HeldRename() { AtomicFile::SetBeforeRenameHookForTesting({}); }

    void WaitForWrite(std::size_t count) {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return threads.size() >= count; });
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex);
        return threads;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived, released;
    bool holding = true;
    std::vector<std::thread::id> threads;
};

class JsonPreferenceStoreThreadsTest : public ::testing::Test {
protected:
    velmo::testing::LogCapture quiet{LogLevel::Warning};
    TempFolder folder;
    std::filesystem::path file = folder.Path() / "preferences.json";
};

TEST_F(JsonPreferenceStoreThreadsTest, SaveReturnsBeforeTheDiskAndOnlyTheLatestStateIsWritten) {
    {
        JsonPreferenceStore store(file);
        store.SetInt("volume", 1);
        ASSERT_TRUE(store.Save());
        ASSERT_TRUE(store.Flush());
    }
    JsonPreferenceStore store(file);
    HeldRename held;
    store.SetInt("volume", 2);
    ASSERT_TRUE(store.Save());
    held.WaitForWrite(1);
    // The first write is held inside the writer: Save came back, the file is still the old one.
    EXPECT_EQ(JsonPreferenceStore(file).GetInt("volume"), 1);
    for (int volume = 3; volume <= 6; ++volume) {
        store.SetInt("volume", volume);
        ASSERT_TRUE(store.Save());
    }
    held.Release();
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(JsonPreferenceStore(file).GetInt("volume"), 6);
    const auto threads = held.Threads();
    EXPECT_EQ(threads.size(), 2u) << "the states saved while one was written make one write";
    for (const auto& id : threads) EXPECT_NE(id, std::this_thread::get_id());
    // The backup is the file before the last write: the first of the two.
    EXPECT_EQ(JsonPreferenceStore(JsonPreferenceStore::BackupPathFor(file)).GetInt("volume"), 2);
}

TEST_F(JsonPreferenceStoreThreadsTest, ClosingTheStoreWritesWhatWaits) {
    std::thread::id writer;
    {
        JsonPreferenceStore store(file);
        AtomicFile::SetBeforeRenameHookForTesting([&writer](const std::filesystem::path&) {
            writer = std::this_thread::get_id();
            return true;
        });
        store.SetString("language", "ru");
        ASSERT_TRUE(store.Save());
    }
    AtomicFile::SetBeforeRenameHookForTesting({});
    EXPECT_EQ(JsonPreferenceStore(file).GetString("language"), "ru");
    EXPECT_NE(writer, std::thread::id());
    EXPECT_NE(writer, std::this_thread::get_id());
}

}  // namespace
}  // namespace velmo::platform
