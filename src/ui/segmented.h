#pragma once
// A selector of two or more exclusive text choices with a sliding accent highlight. Each choice is
// a TextAction whose hit area is exactly its slot.

#include <functional>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "ui/ui_role.h"

namespace velmo {

class Capsule;
class TextAction;

class Segmented final : public platform::ui2d::Component {
public:
    // Raises ArgumentError("At least two choices are required.", "options") for fewer than two.
    static Segmented& Create(platform::ui2d::Node& parent, const std::vector<UiText>& options, int selected,
                             std::function<void(int)> changed);

    int SelectedIndex() const { return selectedIndex; }
    // Clamps the index to the choices; slides and raises Changed only for a new index with notify.
    void SetSelected(int index, bool notify);
    void SetInputEnabled(bool value);
    Event<int> Changed;

    UiRole SurfaceRole() const;
    void SetSurfaceRole(UiRole role);
    platform::ui2d::Node& Rect() const { return GetNode(); }
    const std::vector<platform::ui2d::Handle<TextAction>>& Choices() const { return choices; }
    Capsule* Selection() const { return selection.Get(); }

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnDisable() override;

private:
    static constexpr float ChoiceSize = 19;
    static constexpr float SmallestChoiceSize = 14;
    static constexpr float ChoiceAir = 7;  // kept free at each end of a choice's part
    void PlaceSelection(float x);
    void FitChoices();

    int selectedIndex = 0;
    platform::ui2d::Handle<Capsule> selection;
    platform::ui2d::Handle<Capsule> outline;
    std::vector<platform::ui2d::Handle<TextAction>> choices;
    platform::RoutineHandle motion;
};

}  // namespace velmo
