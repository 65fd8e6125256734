// The save writer's thread: only the latest record is written, a flush waits for it, a failed write
// is followed by the next record, and the session tells the player once when saving stops and
// again when it works.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "common/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/temp_folder.h"
#include "sessions/session_harness.h"
#include "sessions/training_save_writer.h"
#include "support/log_capture.h"

namespace velmo {
namespace {

using testing::SessionHarness;

// A write function that records each call and its thread, answers the next scripted error, and can
// hold the writer's thread at the start of a write until released.
class ScriptedDisk {
public:
    // The returned function keeps a pointer to this object, so the disk must outlive any writer
    // using it. The tests declare the disk before the writer, or as a fixture member, so the
    // writer is destroyed first.
    TrainingSaveWriter::WriteFunction Function() {
        return [this](const std::filesystem::path& path, std::string_view bytes) { return Write(path, bytes); };
    }

    // Takes effect at the start of a write: one that has already passed its wait runs on. No
    // notify is needed, since nobody waits for held to become true.
    void Hold() {
        std::lock_guard lock(mutex);
        held = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        changed.notify_all();
    }
    // Waits until a write is being held.
    void WaitUntilHeld() {
        std::unique_lock lock(mutex);
        // Write sets and clears waiting under one lock unless it has to wait, so true is seen here
        // only while a write is really held.
        changed.wait(lock, [&] { return waiting; });
    }
    // Every write takes this long: a caller that did not wait for it sees the old file.
    void Slow(std::chrono::milliseconds by) {
        std::lock_guard lock(mutex);
        delay = by;
    }
    // Each write uses up one entry, and an entry of 0 lets that write succeed. Entries go before
    // the FailAlways error, which applies again once the script is empty.
    void FailNext(std::vector<int> errors) {
        std::lock_guard lock(mutex);
        script = std::move(errors);
    }
    void FailAlways(int error) {
        std::lock_guard lock(mutex);
        always = error;
    }
    std::vector<std::string> Written() {
        std::lock_guard lock(mutex);
        return written;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex);
        return threads;
    }

private:
    std::error_code Write(const std::filesystem::path& path, std::string_view bytes) {
        std::unique_lock lock(mutex);
        threads.push_back(std::this_thread::get_id());
        waiting = true;
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
        waiting = false;
        if (delay.count() > 0) {
            // Sleeps unlocked, so the test's thread can still change the script or read the
            // records meanwhile.
            lock.unlock();
            std::this_thread::sleep_for(delay);
            lock.lock();
        }
        int error = always;
        if (!script.empty()) {
            error = script.front();
            script.erase(script.begin());
        }
        // A scripted failure returns before the real write, so the old file stays as it was and
        // the bytes are not added to written.
        if (error != 0) return {error, std::generic_category()};
        lock.unlock();
        const auto result = platform::AtomicFile::TryWrite(path, bytes);
        lock.lock();
        if (!result) written.emplace_back(bytes);
        return result;
    }

    // Guards every field below. The one condition variable serves both directions: the writer's
    // thread announces waiting, and the test announces that held is false.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool waiting = false;
    int always = 0;
    std::chrono::milliseconds delay{0};
    std::vector<int> script;
    std::vector<std::string> written;
    // One entry per call, failed writes included, whereas written has only the successes.
    std::vector<std::thread::id> threads;
};

std::string FileText(const std::filesystem::path& path) {
    return platform::AtomicFile::Read(path).value_or("<missing>");
}

TEST(TrainingSaveWriter, RecordsPostedDuringAWriteCollapseToTheLatest) {
    platform::TempFolder folder{"velmo-writer"};
    ScriptedDisk disk;
    TrainingSaveWriter writer(folder.Path() / "save.json", disk.Function());
    disk.Hold();
    writer.Post("first");
    // Without this wait, "second" could replace "first" before the thread took it up, and the list
    // of writes would vary from run to run.
    disk.WaitUntilHeld();
    writer.Post("second");
    writer.Post("third");
    EXPECT_EQ(writer.Pending(), "third");
    // Must come before the flush, which would otherwise wait for a write that cannot finish.
    disk.Release();
    writer.Flush();
    EXPECT_EQ(disk.Written(), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(FileText(writer.Path()), "third");
    EXPECT_EQ(writer.Pending(), std::nullopt);
    const auto result = writer.TakeResult();
    ASSERT_TRUE(result);
    // Record numbers count posts, not writes: "third" is the third post but only the second write.
    // The outcome of "first" was replaced, not queued.
    EXPECT_EQ(result->Record, 3u);
    EXPECT_FALSE(result->Error);
    EXPECT_EQ(writer.TakeResult(), std::nullopt) << "an outcome is taken once";
    for (const auto& id : disk.Threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(TrainingSaveWriter, ARecordAfterAFailedWriteIsWrittenAndTheDestructorWritesTheLast) {
    platform::TempFolder folder{"velmo-writer"};
    ScriptedDisk disk;
    const auto path = folder.Path() / "save.json";
    {
        // The inner scope runs the writer's destructor before the file is read for the last time.
        TrainingSaveWriter writer(path, disk.Function());
        disk.FailNext({ENOSPC});
        writer.Post("lost");
        writer.Flush();
        auto failed = writer.TakeResult();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->Error, std::make_error_code(std::errc::no_space_on_device));
        EXPECT_EQ(writer.Pending(), std::nullopt) << "a failed record is not about to be on disk";
        EXPECT_EQ(FileText(path), "<missing>");

        writer.Post("kept");
        writer.Flush();
        EXPECT_EQ(FileText(path), "kept");
        // Holding first means "at exit" cannot be on disk before the release. No flush follows, so
        // finishing it is left to the destructor.
        disk.Hold();
        writer.Post("at exit");
        disk.Release();
    }
    EXPECT_EQ(FileText(path), "at exit");
}

struct SaveNotices : ::testing::Test {
    SessionHarness harness;
    ScriptedDisk disk;
    testing::LogCapture warnings{LogLevel::Warning};

    std::unique_ptr<LocalMatchController> Make() {
        LocalMatchController::Services services;
        services.Clock = &harness.clock;
        services.Preferences = &harness.preferences;
        services.DataFolder = harness.folder.Path();
        services.Bot = testing::FirstLegalTurn;
        // Copies the pointer, not the bytes, so dice a test sets after Make still reach the
        // session.
        services.RandomBytes = [bytes = harness.bytes] { return bytes->Next(); };
        services.SaveWrite = disk.Function();
        return std::make_unique<LocalMatchController>(std::move(services));
    }

    // Flushes first so that the last write's outcome is known, then takes the notice. No value
    // means nothing to tell, while a notice holding None means saving works again.
    static std::optional<LocalMatchController::SaveProblem> Told(LocalMatchController& session) {
        session.FlushSave();
        auto notice = session.TakeSaveNotice();
        if (!notice) return std::nullopt;
        return notice->Problem;
    }
};

TEST_F(SaveNotices, TheWriteHappensOffTheMainThreadAndPauseAndExitLeaveTheLatestTurn) {
    auto session = Make();
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Beginner, true);
    // Held before the game starts, so no save can reach the file before the summary is read.
    disk.Hold();
    session->StartNew();
    ASSERT_TRUE(session->MoveFromTo(0, 3));
    // The home screen reads the game that is on its way to the disk, not the older file.
    ASSERT_TRUE(session->SavedGameSummary());
    EXPECT_EQ(session->SavedGameSummary()->DraftStepCount, 1);
    // Set before the release because the held write reads the delay when it wakes. OnPause must
    // then wait at least 40 ms, or the file read below would come too early.
    disk.Slow(std::chrono::milliseconds(40));
    disk.Release();
    session->OnPause();
    EXPECT_EQ(nlohmann::json::parse(FileText(session->SavePath()))["draft"].size(), 1u);

    // The dice 5 and 3 allow both steps: 0 + 3 = 3, then 3 + 5 = 8, giving a draft of two.
    ASSERT_TRUE(session->MoveFromTo(3, 8));
    session.reset();  // exit: nothing else asks for the last write
    EXPECT_EQ(nlohmann::json::parse(FileText(harness.SavePath()))["draft"].size(), 2u);
    const auto threads = disk.Threads();
    // With no recorded writes the loop below would pass without checking anything.
    ASSERT_FALSE(threads.empty());
    for (const auto& id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(SaveNotices, AFailureIsToldOnceAndTheRecoveryOnce) {
    using P = LocalMatchController::SaveProblem;
    auto session = Make();
    int raised = 0;
    ScopedSubscription<> counting(session->SaveNoticeRaised(), [&] { ++raised; });
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    EXPECT_EQ(Told(*session), std::nullopt) << "nothing to say while saving works";

    disk.FailAlways(EROFS);
    ASSERT_TRUE(session->MoveFromTo(0, 3));
    EXPECT_EQ(Told(*session), P::NotAllowed);
    EXPECT_EQ(session->CurrentSaveProblem(), P::NotAllowed);
    // Causes another failing save and also takes the step back, so the same move can be played
    // again below.
    session->Undo();
    EXPECT_EQ(Told(*session), std::nullopt) << "the same spell of failures is told once";
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(std::any_of(warnings.lines.begin(), warnings.lines.end(),
                            [](const std::string& w) { return w.rfind("Training save failed: ", 0) == 0; }));

    // The next change tries again; it works, and the player hears so.
    disk.FailAlways(0);
    ASSERT_TRUE(session->MoveFromTo(0, 3));
    // None arrives here as a notice of its own: the recovery, told because the failure had been
    // told.
    EXPECT_EQ(Told(*session), P::None);
    EXPECT_EQ(session->CurrentSaveProblem(), P::None);
    EXPECT_EQ(nlohmann::json::parse(FileText(session->SavePath()))["draft"].size(), 1u);
    EXPECT_EQ(raised, 2);

    // A failure mended before it was shown leaves nothing to say.
    disk.FailNext({ENOSPC});
    session->Undo();
    // Makes the undo's write use up the ENOSPC before the move posts its record. Told would not do
    // here, as it would take the failure notice.
    session->FlushSave();
    ASSERT_TRUE(session->MoveFromTo(0, 3));
    EXPECT_EQ(Told(*session), std::nullopt);
}

TEST_F(SaveNotices, AFolderWhereTheSaveBelongsIsToldAsTakenAndTheGameGoesOn) {
    // Creates the save path itself as a folder with a child in it. The session comes from the
    // harness, not from Make, so the error is a real one and not scripted.
    std::filesystem::create_directories(harness.SavePath() / "inside");
    auto session = harness.Make();
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    EXPECT_EQ(Told(*session), LocalMatchController::SaveProblem::PathTaken);
    EXPECT_TRUE(session->MoveFromTo(0, 3));
    // The failed save must not have removed or replaced the folder.
    EXPECT_TRUE(std::filesystem::is_directory(harness.SavePath()));
}

TEST(SaveProblems, ErrorsAreToldInThePlayersTerms) {
    using P = LocalMatchController::SaveProblem;
    // Several errors share one answer, such as ENOSPC and EDQUOT for a full disk. EIO stands for
    // an error without a more exact answer, and 0 must give None.
    const struct {
        int error;
        P problem;
    } cases[] = {{0, P::None},           {ENOSPC, P::DiskFull},   {EDQUOT, P::DiskFull},
                 {EROFS, P::NotAllowed}, {EACCES, P::NotAllowed}, {EPERM, P::NotAllowed},
                 {EISDIR, P::PathTaken}, {ENOTDIR, P::PathTaken}, {EIO, P::Unknown}};
    for (const auto& c : cases)
        EXPECT_EQ(LocalMatchController::ProblemOf({c.error, std::generic_category()}), c.problem) << c.error;
}

}  // namespace
}  // namespace velmo
