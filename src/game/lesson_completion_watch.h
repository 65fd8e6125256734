#pragma once
// When a lesson's completion panel may open: after the goal was met, one frame later at the earliest,
// and only once the board has stopped animating and nothing else covers the game screen. It gives up
// silently when the lesson stops being current. At most one announcement, one wait at a time.
#include <functional>

namespace velmo {

class LessonCompletionWatch {
public:
    struct Hooks {
        std::function<bool()> IsCurrent;  // the same lesson, its screen live, its guide still owned
        std::function<bool()> Finished;   // the goal was met (or the position has a result)
        std::function<bool()> Animating;  // the board is still moving checkers
        std::function<bool()> MayShow;    // the game screen shows and no panel is open
        std::function<void()> Guide;      // refresh the guidance
        std::function<void()> Completed;  // open the completion panel
    };

    explicit LessonCompletionWatch(Hooks hooks) : hooks(std::move(hooks)) {}

    // After every change of the session.
    void Changed();
    // Once per frame.
    void Frame();

    bool Pending() const { return pending; }
    bool Shown() const { return shown; }

private:
    static bool Call(const std::function<bool()>& f) { return f && f(); }

    Hooks hooks;
    bool pending = false;
    bool waitedFirstFrame = false;
    bool shown = false;
};

}  // namespace velmo
