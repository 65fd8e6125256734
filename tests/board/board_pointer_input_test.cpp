/*
 * Plays scripted mouse and touch frames into BoardPointerInput over a fake stage and checks the
 * events it raises and the state it reports. Subscriptions append events as text to one log, which
 * Take empties, so an expectation covers what happened since the previous Take. Show keeps the
 * newest snapshot in latest and gives it to the playback; Select republishes that snapshot with
 * another selected point, standing in for the session's answer. Frame starts the clock's frame,
 * ticks the playback and then the input, so the input works on the playback's state for that same
 * frame.
 */
#include "board/board_pointer_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/board_playback.h"
#include "board/board_test_picking.h"
#include "board/board_test_snapshots.h"
#include "board/fake_board_stage.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/fake_clock.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

using testing::FakeBoardStage;
using testing::Publish;
using testing::PublishedMove;

using testing::BeyondBoard;
using testing::DieSpot;
using testing::EmptyBoard;
using testing::PointAt;
using testing::ScriptedHits;
using testing::WhiteTraySpot;

// Member order matters here: the playback is built from the stage and clock, and the input from
// all three, so those come first. The subscriptions come after the input and are therefore
// destroyed before it.
class BoardPointerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameLocale::Initialize(UiLanguage::English, {}, true);
        // The store is a member of the fixture, so TearDown has to detach it before the fixture
        // dies, or the preferences would keep a dangling pointer.
        GamePreferences::UseStore(&preferences);
        // The playback and input are constructed from the stage, so the stage can learn of them
        // only afterwards, here.
        stage.Playback = &playback;
        stage.Input = &input;
        stage.Hits = ScriptedHits;
        // Two interface elements: one beside the board, one over its corner.
        stage.Interface = [](glm::vec2 p) {
            // The bounds of the second rectangle are strict: {220, 90} is on the interface, while
            // {190, 80}, on its left edge, still belongs to the board.
            return (p.x >= 900 && p.y >= 480) || (p.x > 190 && p.x < 240 && p.y > 75 && p.y < 110);
        };

        subscriptions.emplace_back(input.PointPressed, [this](int p) {
            log.push_back("PointPressed " + std::to_string(p));
            // Runs after the logging, so a test can answer a press with a selection. It is empty
            // by default, and then a tap on a point changes no selection.
            if (onPoint) onPoint(p);
        });
        diceSubscription = ScopedSubscription<int>(
            input.DiePressed, [this](int f) { log.push_back("DiePressed " + std::to_string(f)); });
        confirm = ScopedSubscription<>(input.ConfirmPressed, [this] { log.push_back("ConfirmPressed"); });
        subscriptions.emplace_back(input.SourceFocused, [this](int p) {
            log.push_back("SourceFocused " + std::to_string(p));
            // The answer comes inside the event: when the input returns from raising
            // SourceFocused, the playback already holds a snapshot with the source selected.
            // Lifting a checker depends on that.
            Select(p, bearable);
        });
        cancelled =
            ScopedSubscription<>(input.SelectionCancelled, [this] { log.push_back("SelectionCancelled"); });
        dropped = ScopedSubscription<int, int>(input.CheckerDropped, [this](int from, int to) {
            log.push_back("CheckerDropped " + std::to_string(from) + " " + std::to_string(to));
        });
        bearOff = ScopedSubscription<>(input.BearOffPressed, [this] { log.push_back("BearOffPressed"); });
        background =
            ScopedSubscription<>(input.BackgroundPressed, [this] { log.push_back("BackgroundPressed"); });

        BoardSnapshot start = BoardSnapshot::Initial();
        // Thirteen checkers on point 0 and two on point 5 make 12 and 1 the indices of the top
        // checkers, counted from 0, that the drag tests look up.
        start.Points[0] = 13;
        start.Points[5] = 2;
        PublishedMove reset;
        reset.Kind = BoardPresentationKind::Reset;
        auto value = std::make_shared<BoardSnapshot>(*Publish(start, reset));
        // Points 0 and 5 are the ones a drag may lift from; point 12 holds checkers but is no
        // source.
        value->Sources = {0, 5};
        value->Destinations = {7, 9};
        value->CurrentPlayerIndex = 0;
        value->FirstDie = 2;
        // DieSpot taps are expected to report 4, this die's value rather than its index.
        value->SecondDie = 4;
        Show(value);
    }
    void TearDown() override { GamePreferences::UseStore(nullptr); }

    void Show(BoardSnapshotPtr value) {
        latest = value;
        playback.SetSnapshot(value);
    }
    // The session's answer to a selection: the same revision with the point selected.
    void Select(int point, bool canBearOff = false) {
        // Works on a copy, so snapshots already handed out stay as they were. The copy keeps the
        // revision, which lets a drag survive the answer to SourceFocused; a newer revision would
        // end it. A point of -1 clears the selection, and CanBearOff falls back to false unless
        // asked for.
        auto copy = std::make_shared<BoardSnapshot>(*latest);
        copy->SelectedPoint = point;
        copy->CanBearOff = canBearOff;
        Show(copy);
    }
    void Frame(BoardPointerFrame frame) {
        clock.BeginFrame();
        playback.Tick();
        input.Tick(frame);
    }
    // The values are, in order, touches, pressed, released, held and position. The edge list stays
    // empty, so these frames carry no claim.
    void MouseDown(glm::vec2 at) { Frame({{}, true, false, true, at}); }
    void MouseMove(glm::vec2 at) { Frame({{}, false, false, true, at}); }
    void MouseUp(glm::vec2 at) { Frame({{}, false, true, false, at}); }
    void Tap(glm::vec2 at) {
        MouseDown(at);
        MouseUp(at);
    }
    // The first move covers about 42 px (30 each way), well past the 16 px that start a drag at
    // height 1080, so the drag begins near its source before the pointer jumps to the target.
    void Drag(glm::vec2 from, glm::vec2 to) {
        MouseDown(from);
        MouseMove(from + glm::vec2(30, 30));
        MouseMove(to);
        MouseUp(to);
    }
    // The exchange hands the log over and leaves an empty one behind in one step.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    platform::FakeClock clock{1.0 / 60.0, 50.0};
    MemoryPreferenceStore preferences;
    FakeBoardStage stage;
    BoardPlayback playback{stage, clock};
    BoardPointerInput input{stage, playback, clock};
    BoardSnapshotPtr latest;
    std::vector<std::string> log;
    std::function<void(int)> onPoint;
    bool bearable = false;  // whether a focused source can bear off
    std::vector<ScopedSubscription<int>> subscriptions;
    ScopedSubscription<int> diceSubscription;
    ScopedSubscription<> confirm, cancelled, bearOff, background;
    ScopedSubscription<int, int> dropped;
};

TEST_F(BoardPointerInputTest, TapsRaiseTheirEvents) {
    Tap(PointAt(5));
    EXPECT_EQ(Take(), (std::vector<std::string>{"PointPressed 5"}));

    Tap(DieSpot);
    EXPECT_EQ(Take(), (std::vector<std::string>{"DiePressed 4"})) << "a die wins over a nearer point";

    // With CanConfirm set, a tap on the same die confirms instead of reporting the die.
    // RequestConfirm raises the same event without a pointer.
    auto confirmable = std::make_shared<BoardSnapshot>(*latest);
    confirmable->CanConfirm = true;
    Show(confirmable);
    Tap(DieSpot);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ConfirmPressed"}));
    input.RequestConfirm();
    EXPECT_EQ(Take(), (std::vector<std::string>{"ConfirmPressed"}));

    Tap(EmptyBoard);
    EXPECT_TRUE(Take().empty()) << "nothing selected: nothing to cancel";
    // The cancel handler just logs, so point 5 stays selected through the taps that follow. That
    // is why the white tray bears off and the opponent's tray cancels a second time.
    Select(5);
    Tap(EmptyBoard);
    EXPECT_EQ(Take(), (std::vector<std::string>{"SelectionCancelled"}));
    Tap(WhiteTraySpot);
    EXPECT_EQ(Take(), (std::vector<std::string>{"BearOffPressed"}));
    Tap({760, 420});
    EXPECT_EQ(Take(), (std::vector<std::string>{"SelectionCancelled"}))
        << "the opponent's tray is empty board";

    // Over the interface and without input nothing reaches the board.
    Tap({920, 500});
    EXPECT_TRUE(Take().empty());
    auto closed = std::make_shared<BoardSnapshot>(*latest);
    // CanConfirm is still set in this copy, so the silence after RequestConfirm comes from the
    // disabled input.
    closed->InputEnabled = false;
    Show(closed);
    Tap(PointAt(5));
    input.RequestConfirm();
    EXPECT_TRUE(Take().empty());
}

TEST_F(BoardPointerInputTest, TheViewersSideMapsDisplayPointsToCorePoints) {
    stage.Own = 1;
    Tap(PointAt(5));
    // 17 is 5 + 12, half a turn round the 24 points, and not the mirrored 23 - 5 = 18.
    EXPECT_EQ(Take(), (std::vector<std::string>{"PointPressed 17"}));
    int die = 0;
    // A die yields -1 as the point and its value through the second argument. The next call hits
    // nothing and must set that argument back to 0, not leave the 4 in it.
    EXPECT_EQ(input.HitPoint(DieSpot, die), -1);
    EXPECT_EQ(die, 4);
    EXPECT_EQ(input.HitPoint(EmptyBoard, die), -1);
    EXPECT_EQ(die, 0);
}

// At height 540 the limit lies between 8 and 9 px, at 1080 between 15 and 16: it grows with the
// height, but by less than double.
TEST_F(BoardPointerInputTest, TheDragThresholdGrowsWithTheScreen) {
    struct Case {
        float height, distance;
        bool drags;
    };
    for (const Case& c :
         {Case{540, 8, false}, Case{540, 9, true}, Case{1080, 15, false}, Case{1080, 16, true}}) {
        // Packs both values into one number: height 540 with 8 px is traced as 54008.
        SCOPED_TRACE(c.height * 100 + c.distance);
        stage.Height = c.height;
        const glm::vec2 from = PointAt(5);
        MouseDown(from);
        MouseMove(from + glm::vec2(0, c.distance));
        // Asked before the release, which ends the drag.
        EXPECT_EQ(input.IsDragging(), c.drags);
        MouseUp(from + glm::vec2(0, c.distance));
        const auto events = Take();
        if (c.drags)
            EXPECT_EQ(events, (std::vector<std::string>{"SourceFocused 5", "SelectionCancelled"}));
        else
            EXPECT_EQ(events, (std::vector<std::string>{"PointPressed 5"}));
        // A drag leaves point 5 selected through the SourceFocused answer; the next case has to
        // start without a selection.
        Select(-1);
    }
}

TEST_F(BoardPointerInputTest, DraggedCheckersFollowThePointerAndDropWhereReleased) {
    const glm::vec2 from = PointAt(5);
    MouseDown(from);
    MouseMove(from + glm::vec2(0, 20));
    ASSERT_TRUE(input.IsDragging());
    const int checker = stage.StackChecker(5, 1);
    // The selected top checker rose before it was lifted.
    const glm::vec3 origin = stage.CheckerPosition(5, 1, -1) + glm::vec3(0, 0.14f, 0);
    MouseMove({400, 300});
    // While held, the checker sits 0.65 above its raised place and straight under the pointer: the
    // expected x and z are the screen position divided by 40, so 400 gives 10 and 300 gives 7.5.
    const glm::vec3 held = stage.GetCheckerPose(checker).Position;
    EXPECT_NEAR(held.y, origin.y + 0.65f, 1e-5);
    EXPECT_NEAR(held.x, 10.0f, 1e-4);
    EXPECT_NEAR(held.z, 7.5f, 1e-4);
    // No move goes to point 9 first, so the drop has to be taken from the release frame's own
    // position.
    MouseUp(PointAt(9));
    EXPECT_EQ(Take(), (std::vector<std::string>{"SourceFocused 5", "CheckerDropped 5 9"}));
    // The checker returns to the raised origin, not the resting height, because point 5 is still
    // selected.
    EXPECT_LT(glm::distance(stage.GetCheckerPose(checker).Position, origin), 1e-5f)
        << "the board waits for the session's answer";

    struct Case {
        glm::vec2 to;
        std::string last;
    };
    const std::vector<Case> ends = {
        {PointAt(5), "SelectionCancelled"},      // its own point
        {BeyondBoard, "CheckerDropped 5 -1"},    // even where bearing off is not allowed
        {{220, 90}, "SelectionCancelled"},       // over the interface on the board
        {EmptyBoard, "SelectionCancelled"},      // on nothing
        {WhiteTraySpot, "CheckerDropped 5 -1"},  // the current player's tray
    };
    for (const Case& c : ends) {
        SCOPED_TRACE(c.last);
        // Without a selection, the drag has to focus its source again, which gives the first of
        // the two events.
        Select(-1);
        Drag(from, c.to);
        const auto events = Take();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], "SourceFocused 5");
        EXPECT_EQ(events[1], c.last);
        EXPECT_FALSE(input.IsDragging());
    }
}

TEST_F(BoardPointerInputTest, DragsThatLiftNothingOrGoStale) {
    // A point that is no source never lifts a checker; releasing raises nothing.
    Drag(PointAt(12), PointAt(9));
    EXPECT_TRUE(Take().empty());

    // A new revision in the middle of a drag puts the checker back.
    MouseDown(PointAt(0));
    MouseMove(PointAt(0) + glm::vec2(30, 30));
    ASSERT_TRUE(input.IsDragging());
    // Point 0 holds 13 checkers, so index 12 is the top one.
    const int checker = stage.StackChecker(0, 12);
    const glm::vec3 origin = glm::vec3(stage.CheckerPosition(0, 12, -1)) + glm::vec3(0, 0.14f, 0);
    PublishedMove next;
    next.Revision = 2;
    next.Kind = BoardPresentationKind::Reset;
    Show(Publish(*latest, next));
    // Asked without another Frame in between: the drag is over as soon as the new snapshot is
    // shown. The move and release after it belong to a dead gesture and raise neither a drop nor a
    // cancel.
    EXPECT_FALSE(input.IsDragging());
    EXPECT_NEAR(stage.GetCheckerPose(checker).Position.y, origin.y - 0.14f, 1e-5)
        << "back in the resting stack";
    MouseMove(PointAt(9));
    MouseUp(PointAt(9));
    EXPECT_EQ(Take(), (std::vector<std::string>{"SourceFocused 0"}));

    // A session that does not select the source ends the drag at once.
    input.SourceFocused.Clear();
    Drag(PointAt(5), PointAt(9));
    EXPECT_TRUE(Take().empty());
}

TEST_F(BoardPointerInputTest, DoubleTapBearsOffWithinTimeAndReach) {
    // The first tap selects the point and leaves it able to bear off.
    onPoint = [this](int p) { Select(p, true); };
    // Small enough that the fixed 18 px, not the 12 px that come from the diameter, set the reach:
    // 17 px away still bears off, 20 px counts as a new tap.
    stage.PixelDiameter = 20;
    struct Case {
        double delay;
        glm::vec2 offset;
        std::vector<std::string> second;
    };
    const std::vector<Case> cases = {
        {0.2, {0, 0}, {"BearOffPressed"}},
        {0.36, {0, 0}, {"PointPressed 5"}},
        {0.2, {20, 0}, {"PointPressed 5"}},  // 20 px away, the radius being max(18, 12)
        {0.2, {0, 17}, {"BearOffPressed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay * 1000 + c.offset.x + c.offset.y);
        // Puts the previous case's last tap out of double-tap time, so this case's first tap
        // stands alone.
        clock.Advance(1);
        Select(-1);
        Tap(PointAt(5));
        EXPECT_EQ(Take(), (std::vector<std::string>{"PointPressed 5"}));
        clock.Advance(c.delay);
        // The second tap lands on the same point's box (the box reaches 9 px around the spot).
        const glm::vec2 at =
            PointAt(5) + glm::vec2(c.offset.x > 9 ? 0 : c.offset.x, c.offset.y > 9 ? 0 : c.offset.y);
        // Reports point 5 wherever the tap lands, leaving distance and time to decide. For {0, 17}
        // the second tap goes 17 px below the spot. The scripted picking is put back before the
        // next case.
        stage.Hits = [&](glm::vec2) {
            return std::vector<board::BoardHit>{{board::BoardHitKind::Point, 5, 5}};
        };
        Tap(at + glm::vec2(c.offset.x > 9 ? c.offset.x : 0, c.offset.y > 9 ? c.offset.y : 0));
        stage.Hits = ScriptedHits;
        EXPECT_EQ(Take(), c.second);
    }

    // A double tap on a point that is not selected focuses it first.
    bearable = true;
    clock.Advance(1);
    Select(-1);
    Tap(PointAt(5));
    Take();
    // Moves the selection away and drops CanBearOff. BearOffPressed can follow because the
    // SourceFocused answer, with bearable set, selects point 5 again and allows it.
    Select(0);
    clock.Advance(0.1);
    Tap(PointAt(5));
    EXPECT_EQ(Take(), (std::vector<std::string>{"SourceFocused 5", "BearOffPressed"}));

    // Taps on the opponent's checkers never start a double tap.
    clock.Advance(1);
    Select(-1);
    // onPoint still answers with point 12 selected and able to bear off, so this shows that such a
    // selection is not enough for a double tap.
    Tap(PointAt(12));
    clock.Advance(0.1);
    Tap(PointAt(12));
    EXPECT_EQ(Take(), (std::vector<std::string>{"PointPressed 12", "PointPressed 12"}));
}

TEST_F(BoardPointerInputTest, APressDuringAPresentationSkipsItInsideTheBoardOnly) {
    PublishedMove move;
    move.Revision = 2;
    move.Steps = {{1, 0, 3, 3}, {1, 0, 4, 4}};
    auto after = Publish(*latest, move);
    Show(after);
    ASSERT_TRUE(playback.IsAnimating());
    Tap({-5, 100});  // outside the framed viewport
    EXPECT_TRUE(playback.IsAnimating());
    EXPECT_TRUE(Take().empty());
    // The press itself skips: the final points are on show before the release, and the tap presses
    // no point.
    MouseDown(EmptyBoard);
    EXPECT_FALSE(playback.IsAnimating());
    EXPECT_EQ(stage.ShownPoints(), after->Points);
    MouseUp(EmptyBoard);
    EXPECT_EQ(Take(), (std::vector<std::string>{"BackgroundPressed"}));
    EXPECT_GE(stage.HiddenCaptions, 1);
}

TEST_F(BoardPointerInputTest, ADragOrConfirmDuringAPresentationIsTakenWhenTheLatestViewTakesInput) {
    struct Case {
        bool inputEnabled;
        std::vector<std::string> dragEvents;
        std::vector<std::string> confirmEvents;
    };
    const Case cases[] = {
        {true, {"BackgroundPressed", "SourceFocused 5", "CheckerDropped 5 9"}, {"ConfirmPressed"}},
        {false, {"BackgroundPressed"}, {}},
    };
    // Matches the fixture's first snapshot. It rises twice per case, 2 and 3, then 4 and 5, so
    // each published move is newer than what is shown.
    std::int64_t revision = 1;
    // Starts from the latest snapshot without the selection and CanConfirm that the previous step
    // left in it.
    auto base = [this] {
        BoardSnapshot value = *latest;
        value.SelectedPoint = -1;
        value.CanConfirm = false;
        return value;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputEnabled);
        PublishedMove move;
        move.Revision = ++revision;
        move.Steps = {{1, 0, 3, 3}};
        auto after = std::make_shared<BoardSnapshot>(*Publish(base(), move));
        after->InputEnabled = c.inputEnabled;
        Show(after);
        ASSERT_TRUE(playback.IsAnimating());
        // One press does two things when input is enabled: it skips the presentation, hence
        // BackgroundPressed first, and then starts the drag. With input disabled, just the skip
        // remains.
        Drag(PointAt(5), PointAt(9));
        EXPECT_FALSE(playback.IsAnimating());
        EXPECT_EQ(Take(), c.dragEvents);

        // The last checker of a drafted turn still landing: a confirm request is not dropped.
        move.Revision = ++revision;
        auto ready = std::make_shared<BoardSnapshot>(*Publish(base(), move));
        ready->InputEnabled = c.inputEnabled;
        ready->CanConfirm = true;
        Show(ready);
        ASSERT_TRUE(playback.IsAnimating());
        // No Frame runs here, so the request has to be answered at once, while the checker is
        // still moving.
        input.RequestConfirm();
        EXPECT_EQ(Take(), c.confirmEvents);
        // Ends what may still be playing, so the next case begins on a settled board.
        playback.CancelPresentation(true);
    }
}

TEST_F(BoardPointerInputTest, APressDuringTheCameraGlideLandsItAndIsTaken) {
    stage.Gliding = true;
    MouseDown(PointAt(5));
    // The glide ends at the press, and the same press goes on to lift the checker below.
    EXPECT_FALSE(stage.Gliding);
    MouseMove(PointAt(5) + glm::vec2(30, 30));
    MouseMove(PointAt(9));
    MouseUp(PointAt(9));
    EXPECT_EQ(Take(), (std::vector<std::string>{"SourceFocused 5", "CheckerDropped 5 9"}));

    // A glide that starts under a held finger ends the gesture.
    MouseDown(PointAt(5));
    MouseMove(PointAt(5) + glm::vec2(30, 30));
    ASSERT_TRUE(input.IsDragging());
    stage.Gliding = true;
    MouseMove(PointAt(9));
    EXPECT_FALSE(input.IsDragging());
    stage.Gliding = false;
}

TEST_F(BoardPointerInputTest, OnlyTheFirstTouchCountsAndVanishingTouchesRelease) {
    auto touch = [](std::int64_t finger, BoardTouchPhase phase, glm::vec2 at) {
        BoardPointerFrame frame;
        frame.Touches.push_back({finger, phase, at});
        return frame;
    };
    Frame(touch(7, BoardTouchPhase::Began, PointAt(5)));
    // This frame does not list finger 7 at all, yet finger 7 stays held: another finger's touch
    // does not release it, while the frame with no touches further down does.
    Frame(touch(8, BoardTouchPhase::Ended, PointAt(9)));  // another finger
    EXPECT_TRUE(input.IsPointerHeld());
    Frame(touch(7, BoardTouchPhase::Ended, PointAt(5)));
    EXPECT_EQ(Take(), (std::vector<std::string>{"PointPressed 5"}));

    Frame(touch(3, BoardTouchPhase::Began, PointAt(5)));
    Frame(touch(3, BoardTouchPhase::Moved, PointAt(5) + glm::vec2(0, 30)));
    EXPECT_TRUE(input.IsDragging());
    Frame(BoardPointerFrame{});  // the touch is gone without an end
    EXPECT_FALSE(input.IsDragging());
    EXPECT_FALSE(input.IsPointerHeld());
    Frame(touch(4, BoardTouchPhase::Began, PointAt(5)));
    Frame(touch(4, BoardTouchPhase::Cancelled, PointAt(5)));
    // One entry for both gestures: the drag whose touch vanished raised no cancel, and the
    // cancelled press raised no PointPressed.
    EXPECT_EQ(Take(), (std::vector<std::string>{"SourceFocused 5"}));

    // Outside the game view nothing is followed.
    stage.GameView = false;
    Tap(PointAt(5));
    EXPECT_TRUE(Take().empty());
    // The snapshot still enables input; leaving the game view is enough to turn this off.
    EXPECT_FALSE(input.CanPointInput());
}

TEST_F(BoardPointerInputTest, AClaimedPressAndItsReleaseAreNotTheBoards) {
    // Press and release arrive in a single frame as two edges, each with its position and its
    // claim, and the held flag stays false.
    auto click = [](glm::vec2 at, bool claimed) {
        BoardPointerFrame frame;
        frame.MousePressed = frame.MouseReleased = true;
        frame.MousePosition = at;
        frame.MouseEdges = {{true, at, claimed}, {false, at, claimed}};
        return frame;
    };
    // The same clicks in one frame each, claimed or not: a point, a die, empty board with a point
    // selected, the tray.
    struct Case {
        const char* name;
        glm::vec2 at;
        int select;
    };
    for (const Case& c : {Case{"point", PointAt(5), -1}, Case{"die", DieSpot, -1},
                          Case{"empty board", EmptyBoard, 5}, Case{"tray", WhiteTraySpot, 5}}) {
        SCOPED_TRACE(c.name);
        // Empty board raises nothing without a selection, so the unclaimed click needs one to
        // cancel.
        if (c.select >= 0) Select(c.select);
        // The claimed click goes first and the identical unclaimed one second, which shows that
        // the claim alone silences it.
        Frame(click(c.at, true));
        EXPECT_TRUE(Take().empty());
        EXPECT_FALSE(input.IsPointerHeld());
        Frame(click(c.at, false));
        EXPECT_FALSE(Take().empty()) << "the unclaimed click is the board's";
        Select(-1);
        Take();
    }

    // A press claimed in one frame, released in the next (its release carries the claim).
    BoardPointerFrame down;
    down.MousePressed = down.MouseHeld = true;
    down.MousePosition = PointAt(5);
    down.MouseEdges = {{true, PointAt(5), true}};
    Frame(down);
    BoardPointerFrame held;
    // This frame has no edges and moves 40 px, enough for a drag. None may start, because the
    // claimed press was never followed.
    held.MouseHeld = true;
    held.MousePosition = PointAt(5) + glm::vec2(0, 40);
    Frame(held);
    BoardPointerFrame up;
    up.MouseReleased = true;
    up.MousePosition = held.MousePosition;
    up.MouseEdges = {{false, held.MousePosition, true}};
    Frame(up);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(input.IsDragging());

    // A claimed press between two taps on a checker ends the double tap, as a press on the
    // interface always has.
    onPoint = [this](int p) { Select(p, true); };
    clock.Advance(1);
    Select(-1);
    Tap(PointAt(5));
    Take();
    // Point 5 is selected and able to bear off by now, so without this click the next tap would be
    // the second of a double tap and raise BearOffPressed.
    Frame(click({400, 300}, true));
    Tap(PointAt(5));
    EXPECT_EQ(Take(), (std::vector<std::string>{"PointPressed 5"}));
}

TEST_F(BoardPointerInputTest, BeyondTheBoardIsMeasuredOnTheBoardTop) {
    EXPECT_TRUE(input.IsBeyondBoard(BeyondBoard));
    EXPECT_TRUE(input.IsBeyondBoard({480, 20}));
    EXPECT_FALSE(input.IsBeyondBoard(EmptyBoard));
    EXPECT_FALSE(input.IsBeyondBoard({190, 80}));
    EXPECT_FALSE(input.IsOffTray(WhiteTraySpot)) << "nothing selected";
    // The tray counts while a point is selected, and then just the current player's: the
    // opponent's at {760, 420} stays false.
    Select(5);
    EXPECT_TRUE(input.IsOffTray(WhiteTraySpot));
    EXPECT_FALSE(input.IsOffTray({760, 420}));
}

}  // namespace
}  // namespace velmo
