#pragma once
// The look of the destructive actions: a capsule in the Danger colour with its label on OnWall, and
// for the deletion form also the soft keyboard's submit dock.

#include "localisation/ui_text.h"

namespace velmo {

class InputBar;
class UiControl;

class DangerStyle {
public:
    DangerStyle() = delete;

    // Every capsule of the control takes the Danger role, every label OnWall.
    static void Apply(UiControl& control);
    // The form's action capsule and its keyboard dock in Danger; the dock reads `dockLabel` on OnWall.
    static void Apply(InputBar& bar, const UiText& dockLabel);
};

}  // namespace velmo
