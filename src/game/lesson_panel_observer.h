#pragma once
// LessonPanelObserver: on a lesson's game screen, keeps the guidance in step with the session and,
// once the goal is met, opens the completion panel when the board has settled and nothing covers
// the screen. One per lesson screen; when its screen goes, it unhooks and clears the board's guide
// unless a newer lesson owns it. Main thread only.
#include <functional>
#include <memory>

#include "common/event.h"
#include "game/lesson_completion_watch.h"
#include "platform/core/weak_handle.h"
#include "platform/ui2d/component.h"

namespace velmo {

class BoardView;
class LocalMatchController;
class TrainingLesson;

class LessonPanelObserver final : public platform::ui2d::Component {
public:
    void Initialize(LocalMatchController& session, platform::WeakHandle<BoardView> board, std::function<bool()> mayShow,
                    std::function<void()> guide, std::function<void()> completed, std::function<bool()> ownsGuide);
    void Changed();
    bool IsCurrent() const;
    bool Pending() const { return watch && watch->Pending(); }
    bool Shown() const { return watch && watch->Shown(); }

    void OnLateUpdate(float) override;

protected:
    void OnDestroy() override;

private:
    bool Finished() const;

    platform::WeakHandle<LocalMatchController> session;
    platform::WeakHandle<BoardView> board;
    std::function<bool()> ownsGuide;
    const TrainingLesson* lesson = nullptr;
    std::unique_ptr<LessonCompletionWatch> watch;
    SubscriptionId subscription = 0;
};

}  // namespace velmo
