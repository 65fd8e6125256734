#pragma once
// The settings that follow the player's account: the saved look and four switches ("sound-enabled",
// "music-enabled", "haptics-enabled", "reduce-motion"). Everything else on the settings screen stays
// on the device.

#include <optional>

#include "common/preference_store.h"
#include "rules/cosmetic_look.h"
#include "services/meta_records.h"

namespace velmo {

class SyncedSettings {
public:
    static constexpr const char* SoundKey = "sound-enabled";
    static constexpr const char* MusicKey = "music-enabled";
    static constexpr const char* HapticsKey = "haptics-enabled";
    static constexpr const char* ReduceMotionKey = "reduce-motion";

    SyncedSettings() = delete;

    // The device's synced preferences: the look's five ids (no badge: "") and the switches, the sound
    // ones on by default and reduced motion off.
    static MetaPreferences Read(const CosmeticLook& look, const IPreferenceStore& store);
    // Stores the four switches as 1 or 0 and saves the store.
    static void StoreSwitches(IPreferenceStore& store, const MetaPreferences& value);
    // The look the preferences describe: the board's own collection with the ids they name; checkers
    // or dice that are not named come from the board's collection, empty ids give the defaults.
    static CosmeticLook Look(const MetaPreferences& value);
    // The look to save after adopting `value`: none when the saved look already is that look and no
    // preview is showing.
    static std::optional<CosmeticLook> LookToSave(const MetaPreferences& value, const CosmeticLook* saved,
                                                  bool previewing);
};

}  // namespace velmo
