/*
 * Builds the fixed lesson library and the rules chapters once and serves them by reference. Each
 * lesson joins a row of Setups(), which holds the roll, a function for the starting position and a
 * goal, with the row of lessonTexts that has the same id. The goal is a predicate on the position
 * after a turn and on the turn itself. The first call that needs either list runs the Content
 * constructor; later calls read the same object.
 */
#include "rules/training_lessons.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace velmo {

namespace {

// ---- Texts -------------------------------------------------------------------------------------

struct TextRow {
    const char* russian;
    const char* english;
};

struct LessonTextRow {
    const char* id;
    TextRow title;
    TextRow objective;
    TextRow hint;
    TextRow explanation;
};

struct ChapterTextRow {
    const char* id;
    TextRow title;
    TextRow body;
};

constexpr LessonTextRow lessonTexts[] = {
#include "rules/lesson_texts.inc"
};

constexpr ChapterTextRow chapterTexts[] = {
#include "rules/rules_reference_texts.inc"
};

// Every text gets its own object: the localisation layer keys its map by text address.
std::unique_ptr<const LessonText> T(const TextRow& row) {
    return std::make_unique<const LessonText>(row.russian, row.english);
}

// Compares the characters of the ids and takes the first match. Equal row counts do not prove
// equal ids, so a misspelt id shows up here, as an exception while the content is being built.
const LessonTextRow& TextsOf(std::string_view id) {
    for (const LessonTextRow& row : lessonTexts) {
        if (row.id == id) return row;
    }
    throw std::logic_error("Lesson without texts: " + std::string(id));
}

// ---- Positions ---------------------------------------------------------------------------------

struct Stack {
    int point;
    int count;
};

using Board = std::array<std::int32_t, GameState::PointCount>;

// A mid-game position with only the listed checkers on the board: White to move after six turns a
// side, so the normal head limit of one applies.
GameStatePtr P(std::initializer_list<Stack> white, std::initializer_list<Stack> black, int whiteOff = 0,
               int blackOff = 0) {
    Board points{};
    // Counts are assigned, not added, so a point listed twice keeps its last value.
    for (Stack s : white) points[static_cast<std::size_t>(s.point)] = s.count;
    // Black is stored as negative counts: {12, 15} becomes -15 on point 12.
    for (Stack s : black) points[static_cast<std::size_t>(s.point)] = -s.count;
    return GameState::CreatePosition(std::span<const std::int32_t>(points), whiteOff, blackOff, Player::White,
                                     Player::White, 6, 6);
}

// Black has opened by moving one checker from its head to point 17; White now plays the second
// player's first turn, where 3-3, 4-4 and 6-6 let two checkers leave the head.
GameStatePtr SecondOpening() {
    Board points{};
    points[0] = 15;
    // This stack blocks White at 12. With 4-4 a checker gets no farther than 0-4-8, so four steps
    // take two head checkers; with 6-6 each can only go 0-6, which is why that lesson asks for two
    // steps.
    points[12] = -14;
    points[17] = -1;
    return GameState::CreatePosition(std::span<const std::int32_t>(points), 0, 0, Player::White,
                                     Player::Black, 0, 1);
}

// ---- Goals -------------------------------------------------------------------------------------

std::size_t StepsFrom(const TurnMove& turn, int point) {
    auto steps = turn.Steps();
    return static_cast<std::size_t>(std::count_if(
        steps.begin(), steps.end(), [point](const CheckerMove& step) { return step.From() == point; }));
}

// The exact die is 24 minus the point: a 4 from 20 or a 1 from 23. An empty turn passes as well,
// so the goal that uses this also checks the number of checkers off.
bool StepsAreExactBearOffs(const TurnMove& turn) {
    auto steps = turn.Steps();
    return std::all_of(steps.begin(), steps.end(), [](const CheckerMove& step) {
        return step.IsBearOff() && step.Die() == GameState::PointCount - step.From();
    });
}

// Lesson table: id, roll, starting position and goal, in library order. White always plays.
struct LessonSetup {
    const char* id;
    Dice dice;
    GameStatePtr (*position)();
    TrainingLesson::Goal goal;
};

using G = const GameState&;
using M = const TurnMove&;

const LessonSetup* Setups() {
    static const LessonSetup setups[] = {
        {"first-route", Dice(1, 2), [] { return GameState::CreateInitial(Player::White); },
         [](G next, M turn) { return turn.Size() == 2 && next[3] == 1; }},
        {"one-from-head", Dice(2, 5),
         [] {
             return P({{0, 14}, {6, 1}}, {{12, 15}});
         },
         [](G, M turn) { return StepsFrom(turn, 0) == 1; }},
        {"split-the-dice", Dice(1, 2),
         [] {
             return P({{3, 1}, {9, 14}}, {{12, 15}});
         },
         [](G, M turn) { return turn.Size() == 2 && turn[1].From() != turn[0].To(); }},
        {"small-die-first", Dice(1, 2),
         [] {
             // The 2 cannot leave the head while Black holds point 2, so the only full turn is
             // 0-1-3.
             return P({{0, 15}}, {{2, 1}, {12, 14}});
         },
         [](G, M turn) { return turn.Size() == 2 && turn[0].Die() == 1; }},
        {"large-die-first", Dice(1, 2),
         [] {
             return P({{0, 15}}, {{1, 1}, {12, 14}});
         },
         [](G, M turn) { return turn.Size() == 2 && turn[0].Die() == 2; }},
        {"four-moves", Dice(3, 3),
         [] {
             return P({{0, 14}, {6, 1}}, {{12, 14}, {18, 1}});
         },
         [](G, M turn) { return turn.Size() == 4; }},
        {"opening-double-three", Dice(3, 3), SecondOpening,
         [](G, M turn) { return turn.Size() == 4 && StepsFrom(turn, 0) == 2; }},
        {"opening-double-four", Dice(4, 4), SecondOpening,
         [](G, M turn) { return turn.Size() == 4 && StepsFrom(turn, 0) == 2; }},
        {"opening-double-six", Dice(6, 6), SecondOpening,
         [](G, M turn) { return turn.Size() == 2 && StepsFrom(turn, 0) == 2; }},
        {"higher-single-die", Dice(1, 2),
         [] {
             // Either die can leave the head, but both continue to the blocked point 3, so one die
             // is played and it must be the 2.
             return P({{0, 15}}, {{3, 15}});
         },
         [](G, M turn) { return turn.Size() == 1 && turn[0].Die() == 2; }},
        {"maximum-dice", Dice(2, 5),
         [] {
             // Playing 0-5 first is a dead end, as the 2 then leads from 5 to the blocked 7.
             // Moving 5-10 with the 5 keeps a 2 playable, from 0 or from 10.
             return P({{0, 1}, {5, 14}}, {{7, 15}});
         },
         [](G, M turn) { return turn.Size() == 2; }},
        {"closed-point", Dice(2, 3),
         [] {
             return P({{0, 14}, {5, 1}}, {{7, 1}, {12, 14}});
         },
         [](G, M turn) {
             auto steps = turn.Steps();
             return std::any_of(steps.begin(), steps.end(), [](const CheckerMove& step) {
                 return step.From() == 5 && step.To() == 8 && step.Die() == 3;
             });
         }},
        {"forced-pass", Dice(1, 2),
         [] {
             return P({{0, 15}}, {{1, 7}, {2, 8}});
         },
         [](G, M turn) { return turn.IsPass(); }},
        {"break-before-six", Dice(1, 2),
         [] {
             // With all of Black on 12, nothing stands ahead of a block on 1 to 6, so no step may
             // leave all six held. One solution is 1-3 with the 2, then 5-6 with the 1.
             return P({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {10, 9}}, {{12, 15}});
         },
         [](G next, M) { return next[1] == 0 && next[6] > 0; }},
        {"permitted-six", Dice(1, 2),
         [] {
             // The Black checker on 7 stands ahead of the block, so 5-6 may complete it; the 2 can
             // go 9-11.
             return P({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {9, 9}}, {{12, 14}, {7, 1}});
         },
         [](G next, M) {
             for (int point = 1; point <= 6; ++point) {
                 if (next[point] <= 0) return false;
             }
             return true;
         }},
        {"enter-home-first", Dice(1, 6),
         [] {
             // Both orders reach the goal: 17-18 and off with the 6, or 17-23 and off with the 1.
             // Nothing can be borne off before the checker on 17 is home.
             return P({{17, 1}, {23, 14}}, {{12, 15}});
         },
         [](G next, M) { return next.WhiteOff() == 1; }},
        {"exact-bearing-off", Dice(1, 4),
         [] {
             return P({{18, 2}, {20, 3}, {23, 10}}, {{12, 15}});
         },
         [](G next, M turn) { return next.WhiteOff() == 2 && StepsAreExactBearOffs(turn); }},
        {"overshoot-bearing-off", Dice(5, 6),
         [] {
             // No checker stands on 19 or 18, so the 5 and the 6 each take the rearmost one: first
             // 20, then 23.
             return P({{20, 1}, {23, 14}}, {{12, 15}});
         },
         [](G next, M turn) { return next.WhiteOff() == 2 && !turn.IsPass() && turn[0].From() == 20; }},
        {"clear-the-farthest", Dice(3, 6),
         [] {
             // The 6 must go first: it takes 18 off, then the 3 takes one from 23. Starting 18-21
             // with the 3 leaves the 6 to take that same checker, and only one is off.
             return P({{18, 1}, {23, 14}}, {{12, 15}});
         },
         [](G next, M) { return next.WhiteOff() == 2; }},
        {"finish-with-mars", Dice(1, 6),
         [] {
             return P({{23, 1}}, {{12, 15}}, 14);
         },
         [](G next, M) {
             return next.Result() && next.Result()->Winner() == Player::White &&
                    next.Result()->Kind() == GameResultKind::Mars;
         }},
    };
    // The loop in Content indexes setups up to the size of lessonTexts; unequal sizes would read
    // past the end or drop lessons.
    static_assert(std::size(setups) == std::size(lessonTexts), "every lesson needs its texts");
    return setups;
}

// ---- Building ----------------------------------------------------------------------------------

struct Content {
    std::vector<TrainingLesson> lessons;
    std::vector<RuleReference> chapters;

    Content() {
        const LessonSetup* setups = Setups();
        lessons.reserve(std::size(lessonTexts));
        for (std::size_t i = 0; i < std::size(lessonTexts); ++i) {
            const LessonSetup& setup = setups[i];
            const LessonTextRow& text = TextsOf(setup.id);
            lessons.emplace_back(
                setup.id,
                TrainingLesson::Texts{T(text.title), T(text.objective), T(text.hint), T(text.explanation)},
                setup.position(), setup.dice, setup.goal);
        }
        chapters.reserve(std::size(chapterTexts));
        for (const ChapterTextRow& row : chapterTexts)
            chapters.emplace_back(row.id, T(row.title), T(row.body));
    }
};

// Built once, on first use of either list; thread-safe by the rules of function-local statics.
const Content& Instance() {
    // If the constructor throws, the static stays uninitialised and the next call builds it again.
    static const Content content;
    return content;
}

}  // namespace

const std::vector<TrainingLesson>& TrainingLessons::All() {
    return Instance().lessons;
}

const std::vector<RuleReference>& TrainingLessons::Reference() {
    return Instance().chapters;
}

const TrainingLesson* TrainingLessons::Find(std::string_view id) noexcept {
    for (const TrainingLesson& lesson : Instance().lessons) {
        if (lesson.Id() == id) return &lesson;
    }
    return nullptr;
}

}  // namespace velmo
