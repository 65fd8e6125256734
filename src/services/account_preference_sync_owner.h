#pragma once
// What the account preference sync needs of its owner, the app object: reading the device's
// preferences now, and applying preferences adopted from the account.

#include <functional>

#include "localisation/ui_text.h"
#include "services/meta_records.h"

namespace velmo {

class IAccountPreferenceOwner {
public:
    virtual ~IAccountPreferenceOwner() = default;

    // The device's look and switches as they stand now: the saved look (board, checkers, dice,
    // avatar; badge or "") and the stored "sound-enabled", "music-enabled", "haptics-enabled" (1 by
    // default) and "reduce-motion" (0 by default) switches, each true when 1.
    virtual MetaPreferences ReadDevicePreferences() = 0;

    // Applies adopted preferences to the device without counting as a local edit. Does nothing when
    // `stillCurrent` fails on entry; otherwise writes the four switches, then (while the test still
    // holds) makes the value's look the saved look and calls `completed` with a status text, possibly
    // in a later frame.
    virtual void ApplyAccountPreferences(const MetaPreferences& value, bool fromPending,
                                         std::function<bool()> stillCurrent,
                                         std::function<void(UiText)> completed) = 0;
};

}  // namespace velmo
