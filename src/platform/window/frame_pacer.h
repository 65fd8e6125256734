#pragma once
// Moved to platform/input/frame_pacer.h (input is its own library, without SDL); this path stays for code
// that still includes it.

#include "platform/input/frame_pacer.h"
