#pragma once
// Iso8601 moved to common/iso8601.h (localisation reads it below the platform layer); this name
// stays for code that still includes the old path.

#include "common/iso8601.h"

namespace velmo::platform {
using velmo::Iso8601;
}  // namespace velmo::platform
