#pragma once
// A headless offline session for tests: a stepped fake clock, a temporary data folder, an in-memory
// preference store, scripted dice and a replaceable computer opponent.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/atomic_file.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "rules/rules_engine.h"
#include "sessions/local_match_controller.h"

namespace velmo::testing {

// Random bytes for the dice: scripted values first, then a seeded generator.
class ScriptedBytes {
public:
    explicit ScriptedBytes(unsigned seed = 1) : generator(seed) {}

    // Queues bytes that roll exactly these die values.
    void Dice(std::initializer_list<int> values) {
        for (int value : values) script.push_back(static_cast<std::uint8_t>(value - 1));
    }
    void Bytes(std::initializer_list<int> values) {
        for (int value : values) script.push_back(static_cast<std::uint8_t>(value));
    }
    std::uint8_t Next() {
        if (!script.empty()) {
            auto byte = script.front();
            script.pop_front();
            return byte;
        }
        return static_cast<std::uint8_t>(generator() & 0xFF);
    }

private:
    std::deque<std::uint8_t> script;
    std::mt19937 generator;
};

// The computer's stand-in: the first legal turn.
inline TurnMove FirstLegalTurn(const GameStatePtr& state, Dice dice, BotDifficulty, std::stop_token token) {
    return (*RulesEngine::GetLegalTurns(state, dice, token))[0];
}

struct SessionHarness {
    platform::FakeClock clock{1.0 / 60.0, 100.0};
    platform::TempFolder folder{"velmo-sessions"};
    MemoryPreferenceStore preferences;
    std::shared_ptr<ScriptedBytes> bytes = std::make_shared<ScriptedBytes>();
    LocalMatchController::BotSearch bot = FirstLegalTurn;

    SessionHarness() { GameLocale::Initialize(UiLanguage::English, {}, true); }

    std::unique_ptr<LocalMatchController> Make() {
        LocalMatchController::Services services;
        services.Clock = &clock;
        services.Preferences = &preferences;
        services.DataFolder = folder.Path();
        services.Bot = bot;
        services.RandomBytes = [source = bytes] { return source->Next(); };
        return std::make_unique<LocalMatchController>(std::move(services));
    }

    std::filesystem::path SavePath() const { return folder.Path() / "training-v1.json"; }
    // The file as it stands once the session's latest save has reached it.
    std::string SaveText(LocalMatchController& session) const {
        session.FlushSave();
        return platform::AtomicFile::Read(SavePath()).value_or("");
    }
    void WriteSave(const std::string& text) const {
        ASSERT_TRUE(platform::AtomicFile::Write(SavePath(), text));
    }

    // One frame: the clock steps, the session runs its timed work.
    void Frame(LocalMatchController& session) {
        clock.BeginFrame();
        session.Update();
    }
    // Frames until the computer (or a pass announcement) is done; real waiting only while a worker
    // is still searching.
    void RunUntilIdle(LocalMatchController& session, double maxFakeSeconds = 3600) {
        const double end = clock.RealtimeSinceStartup() + maxFakeSeconds;
        const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (session.IsThinking() && std::chrono::steady_clock::now() < wallEnd) {
            if (clock.RealtimeSinceStartup() < end)
                Frame(session);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1)), session.Update();
        }
        ASSERT_FALSE(session.IsThinking()) << "the session stayed busy";
    }
};

// Records the session's events in order.
struct EventLog {
    std::vector<std::string> entries;
    std::vector<MoveRejectionNotice> rejections;
    ScopedSubscription<> changed;
    ScopedSubscription<> completed;
    ScopedSubscription<const MoveRejectionNotice&> rejected;

    explicit EventLog(LocalMatchController& session)
        : changed(session.Changed(),
                  [this, &session] {
                      entries.push_back("Changed@" + std::to_string(session.UserActionRevision()));
                  }),
          completed(session.UserMoveCompleted(), [this] { entries.push_back("UserMoveCompleted"); }),
          rejected(session.MoveRejected(), [this](const MoveRejectionNotice& notice) {
              entries.push_back("MoveRejected");
              rejections.push_back(notice);
          }) {}
};

// A save file's text with the given fields; the rest as a mid-game White-to-move position.
struct SaveText {
    std::string points = "[15,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]";
    int whiteOff = 0, blackOff = 0, toMove = 0, firstPlayer = 0, whiteTurns = 6, blackTurns = 6;
    int firstDie = 3, secondDie = 5, difficulty = 1;
    bool hotseat = true;
    std::string draft = "[]";
    std::string gestureSizes = "[]";
    std::string extra;

    std::string Text() const {
        return "{\"version\":1,\"difficulty\":" + std::to_string(difficulty) +
               ",\"whiteOff\":" + std::to_string(whiteOff) + ",\"blackOff\":" + std::to_string(blackOff) +
               ",\"toMove\":" + std::to_string(toMove) + ",\"firstPlayer\":" + std::to_string(firstPlayer) +
               ",\"whiteTurns\":" + std::to_string(whiteTurns) +
               ",\"blackTurns\":" + std::to_string(blackTurns) + ",\"firstDie\":" + std::to_string(firstDie) +
               ",\"secondDie\":" + std::to_string(secondDie) +
               ",\"statsVersion\":1,\"ownDoubleTurns\":0,\"elapsedSeconds\":12.5,\"hotseat\":" +
               (hotseat ? "true" : "false") + ",\"points\":" + points + ",\"draft\":" + draft +
               ",\"gestureSizes\":" + gestureSizes + extra + "}";
    }
};

}  // namespace velmo::testing
