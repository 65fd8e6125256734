#pragma once
// Moved to platform/input/input_event.h (input is its own library, without SDL); this path stays for code
// that still includes it.

#include "platform/input/input_event.h"
