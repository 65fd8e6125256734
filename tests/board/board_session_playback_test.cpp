// Both match sessions drive the board through the session contract: the device user's turns are
// drafted by mouse drags on the board and confirmed by a tap on the dice; every route, undo and reply
// comes back as a new revision that the board plays once, and whenever the board is idle it shows
// exactly the session's snapshot.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board/board_playback.h"
#include "board/board_pointer_input.h"
#include "board/board_session_link.h"
#include "board/fake_board_stage.h"
#include "sessions/online_match_harness.h"
#include "sessions/session_harness.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

using testing::BoardSessionLink;
using testing::FakeBoardStage;
using testing::MousePlayer;

// Runs an offline and an online match frame by frame on a fake stage, with a scripted mouse as the
// device user. Each pass lets the session move first, then the playback, then the pointer input,
// and last the link, and compares snapshots only after that. BoardRig ties the stage, playback and
// input together: the stage holds pointers back into the rig, so a copied rig's stage would still
// point at the old one's members.
struct BoardRig {
    explicit BoardRig(const platform::IClock& clock) : playback(stage, clock), input(stage, playback, clock) {
        stage.Playback = &playback;
        stage.Input = &input;
        stage.Hits = testing::ScriptedHits;
        stage.Interface = [](glm::vec2) { return false; };
    }
    // Members are initialised in this order whatever the constructor lists: the playback is built
    // from the stage, and the input from both.
    FakeBoardStage stage;
    BoardPlayback playback;
    BoardPointerInput input;
};

TEST(BoardSessionPlayback, AnOfflineGameAgainstTheComputerIsPlayedThroughTheBoard) {
    testing::SessionHarness harness;
    GamePreferences::UseStore(&harness.preferences);
    auto session = harness.Make();
    BoardRig rig(harness.clock);
    BoardSessionLink link(*session, rig.playback, rig.input);
    session->Configure(BotDifficulty::Beginner, false);
    session->StartNew();
    MousePlayer player(*session, rig.playback, 0);
    player.undoOnce = true;

    int idleChecks = 0;
    // The limit is real time, not the harness clock, so a stuck game leaves the loop after 60
    // seconds and the finish check below reports its status.
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!session->IsFinished() && std::chrono::steady_clock::now() < wallEnd) {
        harness.clock.BeginFrame();
        session->Update();
        rig.playback.Tick();
        rig.input.Tick(player.Next());
        link.LateFrame();
        // While a move plays, the board may trail the session, so only idle frames are compared;
        // idleChecks later proves that the comparison really ran.
        if (!rig.playback.IsAnimating()) {
            ASSERT_EQ(rig.playback.CurrentSnapshot(), session->Snapshot())
                << "the idle board shows the session";
            ++idleChecks;
        }
        if (session->IsThinking()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(session->IsFinished()) << session->Status();
    // The session can finish while its last move is still playing. Only the clock and playback
    // advance here, for at most 400 frames, so an endless animation fails the next check instead
    // of hanging.
    for (int i = 0; i < 400 && rig.playback.IsAnimating(); ++i) {
        harness.clock.BeginFrame();
        rig.playback.Tick();
    }
    EXPECT_FALSE(rig.playback.IsAnimating());
    EXPECT_EQ(rig.playback.CurrentSnapshot(), session->Snapshot());
    EXPECT_EQ(rig.stage.ShownPoints(), session->Snapshot()->Points);
    link.ExpectEveryRevisionPlayedOnce();
    EXPECT_GT(link.animated.size(), 40u);
    EXPECT_EQ(player.undos, 1);
    EXPECT_GT(player.drags, 20);
    EXPECT_GT(player.confirms, 5);
    EXPECT_GT(idleChecks, 100);
    GamePreferences::UseStore(nullptr);
}

class BoardOnlinePlayback : public testing::OnlineMatchFixture {};

TEST_F(BoardOnlinePlayback, AnOnlineMatchAgainstTheHouseIsPlayedThroughTheBoard) {
    auto* player = StartAgainstHouse(0);
    ASSERT_NE(player, nullptr);
    MemoryPreferenceStore preferences;
    GamePreferences::UseStore(&preferences);
    auto& session = player->Session();
    BoardRig rig(player->clock);
    BoardSessionLink link(session, rig.playback, rig.input);
    MousePlayer mouse(session, rig.playback, session.OwnPlayerIndex());
    mouse.undoOnce = true;

    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A finished match still runs on until the board is idle, but eight confirmed turns end the
    // loop even in mid-game.
    while (!(session.IsFinished() && !rig.playback.IsAnimating()) && mouse.confirms < 8 &&
           std::chrono::steady_clock::now() < wallEnd) {
        PumpStream();
        player->Frame();
        rig.playback.Tick();
        rig.input.Tick(mouse.Next());
        link.LateFrame();
        if (!rig.playback.IsAnimating()) {
            ASSERT_EQ(rig.playback.CurrentSnapshot(), session.Snapshot())
                << "the idle board shows the session";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_GE(mouse.confirms, 8) << session.Status();
    EXPECT_EQ(mouse.undos, 1);
    // Let the last reply arrive and play.
    for (int i = 0; i < 200; ++i) {
        // The mouse is not ticked here, so no new turn begins; 200 passes of at least 300
        // microseconds give the stream 60 milliseconds or more.
        PumpStream();
        player->Frame();
        rig.playback.Tick();
        link.LateFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    link.ExpectEveryRevisionPlayedOnce();
    EXPECT_GT(link.animated.size(), 20u);
    GamePreferences::UseStore(nullptr);
}

}  // namespace
}  // namespace velmo
