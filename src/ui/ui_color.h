#pragma once
// The colour type of the interface and its looks: RGBA as four floats 0..1.

#include "platform/ui2d/ui_types.h"

namespace velmo {

using UiColor = platform::ui2d::Color;

}  // namespace velmo
