#pragma once
// What the game screen asks of the first run's introduction, which the game's start runs: its own
// way on from a lesson's completion card. The app's composition root serves it with the game's
// start; the shell links neither.

namespace velmo {

class FirstRunOperations {
public:
    virtual ~FirstRunOperations() = default;

    // The introduction's own actions on the lesson-completion card; false when they do not apply.
    virtual bool AddFirstRunLessonCompletionActions() = 0;
};

}  // namespace velmo
