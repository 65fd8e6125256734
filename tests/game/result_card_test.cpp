// The result card's tables and formulas, the dice-audit line, the rating line, the victory
// fragments' motion and the lesson completion's timing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/lesson_completion_watch.h"
#include "game/result_card.h"
#include "game/victory_confetti.h"

namespace velmo {
namespace {

using ResultCard::HeadingCase;

// The first flag set to false leads to the neutral match_ended title. With it true, the second
// flag picks victory or defeat, or light or dark once the fourth flag asks for the colour titles.
TEST(ResultHeading, OutcomeAndTitleTable) {
    struct Case {
        HeadingCase in;
        const char* title;
        const char* subtitle;  // a key, or the raw summary when `raw`
        bool raw;
        float size;
    };
    // The third flag swaps the reason: none off instead of bore off, or mars_detail instead of
    // win_detail. A raw summary wins over it, as in the "Lost by mars" row, where the third flag
    // is set and the text still comes through. Size 38 goes with victory and defeat, 26 with the
    // other titles.
    const std::vector<Case> cases = {
        {{true, true, false, false, false, false, ""}, "result.victory", "result.you_bore_off", false, 38},
        {{true, false, false, false, false, false, ""}, "result.defeat", "result.opponent_bore_off", false, 38},
        {{true, true, true, false, false, false, ""}, "result.victory", "result.opponent_none_off", false, 38},
        {{true, false, true, false, false, false, ""}, "result.defeat", "result.you_none_off", false, 38},
        {{true, true, false, false, true, false, "You won 1-0"}, "result.victory", "You won 1-0", true, 38},
        {{true, false, true, false, true, false, "Lost by mars"}, "result.defeat", "Lost by mars", true, 38},
        {{true, false, false, true, false, true, ""}, "play.dark_wins", "result.win_detail", false, 26},
        {{true, true, true, true, false, false, ""}, "play.light_wins", "result.mars_detail", false, 26},
        {{false, false, false, false, true, false, "Cancelled"}, "result.match_ended", "Cancelled", true, 26},
    };
    for (const Case& c : cases) {
        const ResultCard::Heading heading = ResultCard::HeadingFor(c.in);
        EXPECT_EQ(heading.Title.Key(), c.title) << c.title << " / " << c.subtitle;
        if (c.raw) {
            // Raw text carries no localisation key, so Key() must be empty and the wording can be
            // checked through Resolve() alone.
            EXPECT_TRUE(heading.Subtitle.Key().empty());
            EXPECT_EQ(heading.Subtitle.Resolve(), c.subtitle);
        } else {
            EXPECT_EQ(heading.Subtitle.Key(), c.subtitle) << c.title;
        }
        EXPECT_FLOAT_EQ(heading.TitleSize, c.size) << c.title << " / " << c.subtitle;
    }
    EXPECT_EQ(ResultCard::Eyebrow(true).Key(), "result.mars");
    EXPECT_EQ(ResultCard::Eyebrow(false).Key(), "result.match_result");
}

TEST(ResultDuration, MinutesUnpaddedSecondsTwoDigits) {
    // Seconds are cut, not rounded, so 59.99 stays 0:59. Minutes run on past an hour: 3725.9 is
    // cut to 3725 = 62 x 60 + 5 and reads 62:05. Negative and NaN input both read 0:00.
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "0:00"},       {59.99, "0:59"},  {60, "1:00"},        {425, "7:05"},
        {760.5, "12:40"},  {3725.9, "62:05"}, {-3, "0:00"},       {std::nan(""), "0:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ResultCard::Duration(seconds), text) << seconds;
}

// Positive counts are White's checkers and negative ones Black's. The turn counts 30 and 29 differ
// on purpose of the checks below, which can then tell whose count came back.
GameStatePtr Position(std::array<std::int32_t, 24> points, int whiteOff, int blackOff) {
    return GameState::CreatePosition(std::span<const std::int32_t>(points), whiteOff, blackOff, Player::Black,
                                     Player::White, 30, 29);
}

TEST(LoserPips, CountsTheLosersWayHome) {
    // Black lost with 2 checkers on point 13 and 1 on point 0: 2 x 23 + 1 x 12.
    std::array<std::int32_t, 24> points{};
    // Each side adds up to 15 checkers: Black has 2 + 1 on the board and 12 off, White has all 15
    // off.
    points[13] = -2;
    points[0] = -1;
    const GameStatePtr blackLost = Position(points, 15, 12);
    // The second argument is the winner's index, so 0 counts Black's pips. Black's way is shifted
    // by half the board: point p counts as (p + 12) mod 24, and the pips are 24 minus that. Point
    // 13 becomes 1 and costs 23; point 0 becomes 12 and costs 12.
    EXPECT_EQ(ResultCard::LoserPips(*blackLost, 0), 58);
    EXPECT_EQ(ResultCard::Turns(*blackLost, 0), 30);
    EXPECT_EQ(ResultCard::Turns(*blackLost, 1), 29);
    // An index of neither side still has to give a number; here it is 30, the larger count and
    // also White's.
    EXPECT_EQ(ResultCard::Turns(*blackLost, -1), 30);

    // White lost with 3 on point 23 (one pip each) and 1 on point 0 (24 pips); Black's are ignored.
    std::array<std::int32_t, 24> white{};
    white[23] = 3;
    white[0] = 1;
    white[5] = -15;
    const GameStatePtr whiteLost = GameState::CreatePosition(std::span<const std::int32_t>(white), 11, 0,
                                                             Player::White, Player::White, 20, 20);
    // White's points need no shift, so a checker costs 24 minus its point. If the loser's sign
    // were not respected, Black's 15 checkers on point 5 would add 15 x (24 - 17) = 105.
    EXPECT_EQ(ResultCard::LoserPips(*whiteLost, 1), 3 * 1 + 24);
}

TEST(ResultAudit, CodesTextsAndLooks) {
    struct Case {
        bool complete, verified, hasPosition, finished;
        const char* code;
        const char* key;
        int weight;
        float opacity;
    };
    // Completion is decided first: a complete audit is verified or failed whether or not there is
    // a position. An incomplete one is still checking while a position exists, even in a finished
    // game, and not_complete in the finished game without one. Weight 600 marks the two bad
    // outcomes, and the verified line alone is dimmed to 0.72.
    const std::vector<Case> cases = {
        {true, true, true, true, "verified", "play.audit_verified", 400, 0.72f},
        {true, false, true, true, "failed", "play.audit_failed", 600, 1.0f},
        {true, false, false, true, "failed", "play.audit_failed", 600, 1.0f},
        {false, false, true, true, "checking", "play.audit_checking", 400, 1.0f},
        {false, false, true, false, "checking", "play.audit_checking", 400, 1.0f},
        {false, false, false, true, "not_complete", "play.audit_incomplete", 600, 1.0f},
    };
    for (const Case& c : cases) {
        const std::string code = ResultCard::AuditCode(c.complete, c.verified, c.hasPosition, c.finished);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(ResultCard::AuditText(code).Key(), c.key);
        EXPECT_EQ(ResultCard::AuditWeight(code), c.weight) << code;
        EXPECT_FLOAT_EQ(ResultCard::AuditOpacity(code), c.opacity) << code;
    }
}

TEST(ResultRating, ReplyRecordAndLine) {
    // No reply at all and a reply without a settled rating are different cases: the first is
    // rating_unavailable, the second, further down, rating_unchanged.
    EXPECT_EQ(ResultCard::RatingLine(std::nullopt).Key(), "result.rating_unavailable");

    // A seasonId of 0 means no season, so the line keeps to the rating change and names no season.
    const auto plain = ReadMatchResultView(R"({"ratingAvailable":true,"ratingAfter":1512,"ratingDelta":12,"seasonId":0})");
    ASSERT_TRUE(plain);
    const UiText change = ResultCard::RatingLine(plain);
    EXPECT_EQ(change.Key(), "result.rating_change");
    EXPECT_NE(change.Resolve(UiLanguage::English).find("1512"), std::string::npos);
    // A gain must carry an explicit plus sign; a loss brings its own minus, as in the -10 below.
    EXPECT_NE(change.Resolve(UiLanguage::English).find("+12"), std::string::npos);

    const auto season = ReadMatchResultView(R"({"ratingAvailable":true,"ratingAfter":1490,"ratingDelta":-10,"seasonId":3})");
    ASSERT_TRUE(season);
    const UiText withSeason = ResultCard::RatingLine(season);
    EXPECT_EQ(withSeason.Key(), "result.rating_and_season");
    EXPECT_EQ(withSeason.Resolve(UiLanguage::English), "Rating 1490 (-10)\nSeason 3");

    // The other fields may be missing when the rating is not available; the reply is still
    // accepted.
    const auto unsettled = ReadMatchResultView(R"({"ratingAvailable":false})");
    ASSERT_TRUE(unsettled);
    EXPECT_EQ(ResultCard::RatingLine(unsettled).Key(), "result.rating_unchanged");

    // Text that does not parse, a field of the wrong type and a top-level array each give an empty
    // result instead of a record filled with defaults.
    EXPECT_FALSE(ReadMatchResultView("not json"));
    EXPECT_FALSE(ReadMatchResultView(R"({"ratingAfter":"high"})"));
    EXPECT_FALSE(ReadMatchResultView(R"([1,2])"));
}

TEST(VictoryConfetti, FragmentsAndTheirMotion) {
    // The flags in order are victory, mars, reduced motion and, last, the panel on the right.
    const VictoryConfetti win(true, false, false, 1000, true);
    ASSERT_EQ(win.Fragments().size(), 20u);
    EXPECT_EQ(VictoryConfetti(true, true, false, 1000, true).Fragments().size(), 30u);
    // A defeat or reduced motion leaves no fragments, and either one outweighs the mars flag that
    // would otherwise raise the count to 30.
    EXPECT_TRUE(VictoryConfetti(false, true, false, 1000, true).Fragments().empty());
    EXPECT_TRUE(VictoryConfetti(true, true, true, 1000, true).Fragments().empty());

    // Fragment 0 (even: s = -1): origin (160 - 160, -80), velocity (-22, 145), a disc.
    const auto& f0 = win.Fragments()[0];
    EXPECT_FLOAT_EQ(f0.Origin.X, 0);
    EXPECT_FLOAT_EQ(f0.Origin.Y, -80);
    EXPECT_FLOAT_EQ(f0.Velocity.X, -22);
    EXPECT_FLOAT_EQ(f0.Velocity.Y, 145);
    EXPECT_EQ(f0.Kind, VictoryConfetti::Shape::Disc);
    EXPECT_FLOAT_EQ(f0.Size, 7);
    // Fragment 7 (odd: s = +1): origin (160 + 174, -52), velocity ((2 x 14 + 22), 0 x 22 + 145), a triangle.
    const auto& f7 = win.Fragments()[7];
    // The sign s mirrors the shower around the shared 160: even fragments start to its left and
    // drift left, odd ones start to its right and drift right.
    EXPECT_FLOAT_EQ(f7.Origin.X, 334);
    EXPECT_FLOAT_EQ(f7.Origin.Y, -52);
    EXPECT_FLOAT_EQ(f7.Velocity.X, 50);
    EXPECT_FLOAT_EQ(f7.Velocity.Y, 145);
    EXPECT_EQ(f7.Kind, VictoryConfetti::Shape::Triangle);
    EXPECT_FLOAT_EQ(f7.Size, 11);
    // The panel on the right moves the shower to the left.
    EXPECT_FLOAT_EQ(VictoryConfetti(true, false, false, 1000, false).Fragments()[7].Origin.X, -160 + 174);

    struct Sample {
        float t;
        float x0, y0, rotation0;
        float x7, y7, rotation7;
        float opacity;
    };
    // At t: x = origin.x + v.x t, y = origin.y + v.y t - 130 t^2; rotation 95 t (even) or -75 t + 217 (i = 7).
    const std::vector<Sample> samples = {
        {0.0f, 0, -80, 0, 334, -52, 217, 1},
        {0.5f, -11, -80 + 72.5f - 32.5f, 47.5f, 359, -52 + 72.5f - 32.5f, 217 - 37.5f, 1},
        {1.2f, -26.4f, -80 + 174 - 187.2f, 114, 394, -52 + 174 - 187.2f, 217 - 90, 1},
        {1.75f, -38.5f, -80 + 253.75f - 398.125f, 166.25f, 421.5f, -52 + 253.75f - 398.125f, 217 - 131.25f, 0.5f},
        {2.6f, -57.2f, -80 + 377 - 878.8f, 247, 464, -52 + 377 - 878.8f, 217 - 195, 0},
    };
    for (const Sample& s : samples) {
        // An even and an odd fragment are sampled at the same times because they spin in opposite
        // directions yet must fade together.
        const auto p0 = win.PoseAt(0, s.t);
        const auto p7 = win.PoseAt(7, s.t);
        EXPECT_NEAR(p0.Position.X, s.x0, 1e-3) << s.t;
        EXPECT_NEAR(p0.Position.Y, s.y0, 1e-3) << s.t;
        EXPECT_NEAR(p0.RotationDegrees, s.rotation0, 1e-3) << s.t;
        EXPECT_NEAR(p7.Position.X, s.x7, 1e-3) << s.t;
        EXPECT_NEAR(p7.Position.Y, s.y7, 1e-3) << s.t;
        EXPECT_NEAR(p7.RotationDegrees, s.rotation7, 1e-3) << s.t;
        EXPECT_NEAR(p0.Opacity, s.opacity, 1e-5) << s.t;
        EXPECT_NEAR(p7.Opacity, s.opacity, 1e-5) << s.t;
    }

    EXPECT_FLOAT_EQ(win.CardAlpha(0), 0);
    EXPECT_FLOAT_EQ(win.CardAlpha(0.11f), 0.5f);
    EXPECT_FLOAT_EQ(win.CardAlpha(0.5f), 1);
    // Reduced motion drops the fragments but keeps a shorter fade of the card: half at 0.05 s
    // instead of 0.11 s, and full by 0.1 s.
    const VictoryConfetti reduced(true, false, true, 1000, true);
    EXPECT_FLOAT_EQ(reduced.CardAlpha(0.05f), 0.5f);
    EXPECT_FLOAT_EQ(reduced.CardAlpha(0.1f), 1);
}

// Stands in for the lesson screen: the flags answer the watch's questions and the counters record
// what it does.
struct WatchWorld {
    bool current = true, finished = false, animating = false, mayShow = true;
    int guides = 0, completions = 0;
    // The callbacks capture this, so a WatchWorld must stay where it was built; a copy's watch
    // would still read and count in the original.
    LessonCompletionWatch watch{{[this] { return current; }, [this] { return finished; },
                                 [this] { return animating; }, [this] { return mayShow; },
                                 [this] { ++guides; }, [this] { ++completions; }}};
};

TEST(LessonCompletionWatch, WaitsForTheBoardAndPanelsThenAnnouncesOnce) {
    WatchWorld w;
    w.watch.Changed();
    // Every change on the current lesson refreshes the guide, but a wait starts only once the goal
    // is met.
    EXPECT_EQ(w.guides, 1);
    EXPECT_FALSE(w.watch.Pending());

    // The goal is met while the last checker still flies and the menu is open.
    w.finished = true;
    w.animating = true;
    w.watch.Changed();
    EXPECT_TRUE(w.watch.Pending());
    w.watch.Frame();  // the first frame is always waited
    w.animating = false;
    w.mayShow = false;
    // A closed gate holds the announcement back without dropping it, however many frames pass.
    for (int i = 0; i < 5; ++i) w.watch.Frame();
    EXPECT_EQ(w.completions, 0);
    w.watch.Changed();  // no second wait while one runs
    w.mayShow = true;
    // One frame is enough here. Had the second Changed restarted the wait, this frame would be
    // spent as its first and the count would still be 0.
    w.watch.Frame();
    EXPECT_EQ(w.completions, 1);
    EXPECT_TRUE(w.watch.Shown());
    EXPECT_FALSE(w.watch.Pending());

    // Never twice for one lesson screen.
    w.watch.Changed();
    // Two frames are run because a wrongly started second wait would use up the first and announce
    // on the second.
    w.watch.Frame();
    w.watch.Frame();
    EXPECT_EQ(w.completions, 1);
}

TEST(LessonCompletionWatch, GivesUpWhenTheLessonIsNoLongerCurrent) {
    WatchWorld w;
    w.finished = true;
    w.animating = true;
    w.watch.Changed();
    w.watch.Frame();
    w.watch.Frame();
    w.current = false;  // the player left the screen before the board settled
    w.animating = false;
    // Losing the lesson cancels the wait, although the board has settled and the panels would
    // allow the announcement.
    w.watch.Frame();
    EXPECT_FALSE(w.watch.Pending());
    w.current = true;
    // The cancelled wait is gone for good: becoming current again does not revive it.
    for (int i = 0; i < 3; ++i) w.watch.Frame();
    EXPECT_EQ(w.completions, 0);

    // A stale observer does not even refresh the guide.
    WatchWorld stale;
    stale.current = false;
    stale.finished = true;
    // The check for the current lesson comes before both the guide and the wait, so a met goal
    // changes nothing here.
    stale.watch.Changed();
    EXPECT_EQ(stale.guides, 0);
    EXPECT_FALSE(stale.watch.Pending());
}

TEST(LessonCompletionWatch, OpensOneFrameAfterASettledGoal) {
    WatchWorld w;
    w.finished = true;
    w.watch.Changed();
    EXPECT_EQ(w.completions, 0);
    // Even with nothing animating, the first frame after the change is spent waiting; the second
    // one announces.
    w.watch.Frame();
    EXPECT_EQ(w.completions, 0);
    w.watch.Frame();
    EXPECT_EQ(w.completions, 1);
}

}  // namespace
}  // namespace velmo
