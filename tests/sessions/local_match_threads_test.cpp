// The computer's turn on a worker: the minimum delay, slow searches, failures, cancellation by a new
// game and destruction while a search runs.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/core/component_host.h"
#include "rules/cancellation.h"
#include "rules/heuristic_bot.h"
#include "sessions/session_harness.h"

namespace velmo {
namespace {

using testing::SessionHarness;

// A search that waits until the test releases it (or its token is stopped), then plays the first
// legal turn.
class GatedBot {
public:
    // The returned function holds a pointer to this object and runs on the session's worker, so a
    // GatedBot has to outlive the session. In the tests the gate is declared before the session
    // and is therefore destroyed after it.
    LocalMatchController::BotSearch Search() {
        return [this](const GameStatePtr& state, Dice dice, BotDifficulty level, std::stop_token token) {
            {
                std::unique_lock lock(mutex);
                ++started;
                condition.notify_all();
                // Returns on release or when a stop is requested. After a stop the check below
                // throws, so finished counts just the searches that were let through.
                condition.wait(lock, token, [&] { return released; });
            }
            ThrowIfCancellationRequested(token);
            ++finished;
            return testing::FirstLegalTurn(state, dice, level, token);
        };
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        condition.notify_all();
    }
    // Blocks the test until the worker is inside the search. Without it a cancellation could come
    // before the search had begun, and the test would prove nothing about stopping one.
    void WaitStarted(int count) {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return started >= count; });
    }
    std::atomic<int> finished{0};

private:
    std::mutex mutex;
    // The _any variant is needed: std::condition_variable has no wait that takes a stop token.
    std::condition_variable_any condition;
    int started = 0;
    bool released = false;
};

// The computer moves first: opening 5-2 with the higher first die... for Black the second die
// must be higher.
void StartWithComputerFirst(SessionHarness& harness, LocalMatchController& session) {
    // The bytes must be queued before StartNew() draws the opening roll from them. White gets the
    // 2 and Black the 5, so Black, here the computer, moves first and the search starts at once.
    harness.bytes->Dice({2, 5});
    session.Configure(BotDifficulty::Beginner, false);
    session.StartNew();
}

TEST(LocalMatchBot, AFastSearchIsHeldBackUntilTheMinimumDelay) {
    SessionHarness harness;
    std::atomic<bool> searched{false};
    harness.bot = [&](const GameStatePtr& state, Dice dice, BotDifficulty level, std::stop_token token) {
        auto turn = testing::FirstLegalTurn(state, dice, level, token);
        searched = true;
        return turn;
    };
    auto session = harness.Make();
    StartWithComputerFirst(harness, *session);
    ASSERT_TRUE(session->IsThinking());
    EXPECT_FALSE(session->Snapshot()->InputEnabled);
    const auto start = harness.clock.RealtimeSinceStartup();
    const auto position = session->State();

    // Frames up to just before the delay, with all the real time the worker needs.
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The clock is the harness's own, so fake time creeps up to 0.54 s in steps of 0.01 while each
    // real millisecond of sleep gives the worker time to finish.
    while (harness.clock.RealtimeSinceStartup() - start < 0.54) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        harness.clock.Advance(0.01);
        session->Update();
    }
    while (!searched && std::chrono::steady_clock::now() < wallEnd) std::this_thread::yield();
    ASSERT_TRUE(searched);
    // The search is known to be done and the fake clock stands still during these 50 updates, so
    // the minimum delay is the one thing left that can hold the turn back.
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        session->Update();
    }
    EXPECT_EQ(session->State(), position) << "committed before 0.55 s";

    // At 0.55 s the finished search is taken on the next frame.
    harness.clock.Advance(start + LocalMatchController::MinimumBotDelay + 1e-9 -
                          harness.clock.RealtimeSinceStartup());
    while (session->State() == position && std::chrono::steady_clock::now() < wallEnd) session->Update();
    EXPECT_NE(session->State(), position);
    EXPECT_FALSE(session->IsThinking());
    EXPECT_EQ(session->State()->ToMove(), Player::White);
    auto presentation = session->Snapshot()->Presentation;
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Moves);
    // One snapshot carries both halves: Black's two steps with sign -1, one for each of the dice 2
    // and 5, and the roll for White, player 0.
    EXPECT_EQ(presentation->Steps.size(), 2u);
    EXPECT_EQ(presentation->Steps[0].Sign, -1);
    EXPECT_TRUE(presentation->RollDice);
    EXPECT_EQ(presentation->RollingPlayer, 0);
    EXPECT_TRUE(session->Snapshot()->InputEnabled);
}

TEST(LocalMatchBot, TheComputersOwnPassIsAnnouncedWithItsCommittedTurn) {
    // Black to move with 1-2 from its head; White holds 13 and 14, so nothing can be played.
    SessionHarness harness;
    testing::SaveText save;
    // White has 13 checkers on 0 and one each on 13 and 14; Black has its 15 on 12. A 1 would land
    // on 13 and a 2 on 14, and a single White checker is enough to block either.
    save.points = "[13,0,0,0,0,0,0,0,0,0,0,0,-15,1,1,0,0,0,0,0,0,0,0,0]";
    save.toMove = 1;
    save.whiteTurns = 7;
    save.firstDie = 1;
    save.secondDie = 2;
    save.hotseat = false;
    harness.WriteSave(save.Text());
    auto session = harness.Make();
    int moved = 0;
    ScopedSubscription<> counting(session->CheckerMoved(), [&] { ++moved; });
    // Queued for White's roll after the pass. The 1-2 of the computer's turn comes from the save
    // and takes nothing from this queue.
    harness.bytes->Dice({4, 6});
    ASSERT_TRUE(session->TryResume());
    EXPECT_TRUE(session->IsThinking());
    EXPECT_EQ(session->Status(), "Game restored");  // the computer's pass has no announcement step
    harness.RunUntilIdle(*session);

    EXPECT_EQ(session->State()->ToMove(), Player::White);
    EXPECT_EQ(session->Dice(), Dice(4, 6));
    // CheckerMoved fires once for the committed turn even though no checker was moved.
    EXPECT_EQ(moved, 1);
    auto presentation = session->Snapshot()->Presentation;
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Dice);
    EXPECT_TRUE(presentation->Steps.empty());
    EXPECT_TRUE(presentation->RollDice);
    EXPECT_EQ(presentation->RollingPlayer, 0);
    ASSERT_EQ(presentation->ForcedPasses.size(), 1u);
    EXPECT_EQ(presentation->ForcedPasses[0], (BoardPassNotice{1, 1, 2, 13, true}));
    EXPECT_EQ(session->LastAction(), "Your opponent has no legal moves · 1/2");
    EXPECT_EQ(session->Status(), "Your turn. Choose a checker");
    EXPECT_TRUE(session->Snapshot()->InputEnabled);
}

TEST(LocalMatchBot, ASlowSearchCommitsOnTheFirstFrameAfterItCompletes) {
    SessionHarness harness;
    GatedBot gate;
    harness.bot = gate.Search();
    auto session = harness.Make();
    int moved = 0;
    ScopedSubscription<> counting(session->CheckerMoved(), [&] { ++moved; });
    StartWithComputerFirst(harness, *session);
    gate.WaitStarted(1);
    const auto position = session->State();
    // Far beyond the 0.55 s minimum, so the unfinished search alone keeps the turn open here.
    for (int i = 0; i < 180; ++i) harness.Frame(*session);  // 3 s
    EXPECT_EQ(session->State(), position);
    EXPECT_TRUE(session->IsThinking());
    gate.Release();
    while (gate.finished == 0) std::this_thread::yield();
    // The worker may need a moment to hand the turn over; no fake time passes meanwhile.
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (session->State() == position && std::chrono::steady_clock::now() < wallEnd) session->Update();
    EXPECT_NE(session->State(), position);
    EXPECT_EQ(moved, 1);
}

TEST(LocalMatchBot, ANewGameDuringASearchCancelsItAndItsLateResultChangesNothing) {
    SessionHarness harness;
    GatedBot gate;
    harness.bot = gate.Search();
    auto session = harness.Make();
    StartWithComputerFirst(harness, *session);
    gate.WaitStarted(1);

    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();  // must not wait for the worker
    EXPECT_FALSE(session->IsThinking());
    const auto position = session->State();
    const auto snapshot = session->Snapshot();
    EXPECT_EQ(position->ToMove(), Player::White);
    // 120 frames are 2 s at the 60 frames a second used here, well past the minimum delay, so a
    // late result would have had time to be committed.
    for (int i = 0; i < 120; ++i) harness.Frame(*session);
    EXPECT_EQ(session->State(), position);
    EXPECT_EQ(session->Snapshot(), snapshot);
    EXPECT_EQ(gate.finished, 0);  // the stopped search gave up instead of finishing
}

TEST(LocalMatchBot, AFailedSearchLeavesTheGameAndSaysSo) {
    SessionHarness harness;
    // The return type is spelled out because a body that just throws would deduce void, which does
    // not convert to a search returning a TurnMove.
    harness.bot = [](const GameStatePtr&, Dice, BotDifficulty, std::stop_token) -> TurnMove {
        throw std::runtime_error("search broke");
    };
    auto session = harness.Make();
    StartWithComputerFirst(harness, *session);
    const auto position = session->State();
    harness.RunUntilIdle(*session);
    EXPECT_EQ(session->State(), position);
    EXPECT_EQ(session->Status(), "Could not complete the computer move. Return to the game from the menu.");
    EXPECT_FALSE(session->Snapshot()->InputEnabled);
    // Two more seconds of frames show that a failed search is not started again: the game waits
    // with input off.
    for (int i = 0; i < 120; ++i) harness.Frame(*session);
    EXPECT_FALSE(session->IsThinking());
    EXPECT_EQ(session->State(), position);
}

TEST(LocalMatchBot, AnIllegalAnswerCountsAsAFailedSearch) {
    SessionHarness harness;
    harness.bot = [](const GameStatePtr&, Dice, BotDifficulty, std::stop_token) {
        // A single step with a 1, while the opening roll is 2-5. The session checks the answer
        // before playing it and reports it just as it does an exception.
        return TurnMove{CheckerMove(12, 13, 1)};
    };
    auto session = harness.Make();
    StartWithComputerFirst(harness, *session);
    const auto position = session->State();
    harness.RunUntilIdle(*session);
    EXPECT_EQ(session->State(), position);
    EXPECT_EQ(session->Status(), "Could not complete the computer move. Return to the game from the menu.");
}

TEST(LocalMatchBot, DestroyingTheSessionDuringASearchStopsIt) {
    SessionHarness harness;
    GatedBot gate;
    harness.bot = gate.Search();
    {
        auto session = harness.Make();
        StartWithComputerFirst(harness, *session);
        gate.WaitStarted(1);
        // Leaving the scope stops and joins the worker, which must not finish its search.
    }
    // Leaving the scope has joined the worker, so the count is final when it is read.
    EXPECT_EQ(gate.finished, 0);
}

TEST(LocalMatchBot, StartingALessonDuringASearchCancelsIt) {
    SessionHarness harness;
    GatedBot gate;
    harness.bot = gate.Search();
    auto session = harness.Make();
    StartWithComputerFirst(harness, *session);
    gate.WaitStarted(1);
    session->StartLesson(0);
    EXPECT_FALSE(session->IsThinking());
    EXPECT_TRUE(session->Snapshot()->InputEnabled);
    const auto position = session->State();
    for (int i = 0; i < 60; ++i) harness.Frame(*session);
    EXPECT_EQ(session->State(), position);
}

TEST(LocalMatchBot, TheRealSearchIsStoppedByANewGame) {
    SessionHarness harness;
    // This search has no gate, so the bot itself must notice the token. Nothing waits for it to
    // start, so the second StartNew() may meet the worker at any point.
    harness.bot = [](const GameStatePtr& state, Dice dice, BotDifficulty level, std::stop_token token) {
        // The largest reply search the bot allows: long enough to be interrupted.
        return HeuristicBot::AnalyzeTurn(state, dice, level, BotSearchOptions(500000, 16), token).Move;
    };
    auto session = harness.Make();
    harness.bytes->Dice({2, 5});
    session->Configure(BotDifficulty::Expert, false);
    session->StartNew();
    ASSERT_TRUE(session->IsThinking());
    harness.bytes->Dice({5, 3});
    session->Configure(BotDifficulty::Expert, true);
    session->StartNew();
    EXPECT_FALSE(session->IsThinking());
    const auto position = session->State();
    for (int i = 0; i < 60; ++i) harness.Frame(*session);
    EXPECT_EQ(session->State(), position);
    session.reset();  // joins the stopped worker, which gives up at its next node
}

TEST(LocalMatchBot, TheHostDrivesTheSessionAsAComponent) {
    SessionHarness harness;
    platform::ComponentHost host(harness.clock);
    // The host takes ownership of the session; the handle just observes it. The raw pointer below
    // is good until DestroyComponent(), after which the handle yields null.
    auto handle = host.AddComponent(harness.Make());
    auto* session = handle.Get();
    ASSERT_NE(session, nullptr);
    StartWithComputerFirst(harness, *session);
    const auto position = session->State();
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (session->State() == position && std::chrono::steady_clock::now() < wallEnd) {
        host.Step();
        std::this_thread::yield();
    }
    EXPECT_NE(session->State(), position);

    int changes = 0;
    ScopedSubscription<> counting(session->Changed(), [&] { ++changes; });
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(session->Status(), "Ваш ход. Выберите шашку");
    // The language is process-wide, so it is put back for the checks elsewhere that compare
    // English texts.
    GameLocale::SetLanguage(UiLanguage::English);

    // The file is removed first, so its presence afterwards can come from Pause() alone.
    std::filesystem::remove(harness.SavePath());
    host.Pause();
    EXPECT_TRUE(std::filesystem::exists(harness.SavePath()));

    // Given up while the session and its Changed event still exist.
    counting.Reset();
    host.DestroyComponent(*session);
    EXPECT_FALSE(handle.Get());
    // The destroyed session no longer follows the language.
    GameLocale::SetLanguage(UiLanguage::Russian);
    GameLocale::SetLanguage(UiLanguage::English);
}

}  // namespace
}  // namespace velmo
