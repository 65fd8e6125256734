/*
 * Translates between the device's form of the synced settings, a look and a store of switches, and
 * the MetaPreferences record that the account holds. Read builds the record; the way back is
 * split, with the switches written straight to the store and the look handed to the caller to
 * save. No state is kept here.
 */
#include "screens/settings/synced_settings.h"

#include "ui/board_skin.h"
#include "ui/ui_motion.h"

namespace velmo {

namespace {

// Only 1 is on; other stored numbers read as off.
bool Flag(const IPreferenceStore& store, const char* key, int defaultValue) {
    return store.GetInt(key, defaultValue) == 1;
}

std::string Text(const WireText& value) {
    return value.value_or(std::string());
}

}  // namespace

MetaPreferences SyncedSettings::Read(const CosmeticLook& look, const IPreferenceStore& store) {
    MetaPreferences value;
    value.boardSkin = look.Board();
    value.checkerSkin = look.Checkers();
    value.diceSkin = look.Dice();
    value.avatarId = look.Avatar();
    value.badgeId = look.Badge();
    value.soundEnabled = Flag(store, SoundKey, 1);
    value.musicEnabled = Flag(store, MusicKey, 1);
    value.hapticsEnabled = Flag(store, HapticsKey, 1);
    value.reducedMotion = UiMotion::ReduceMotionIn(store);
    return value;
}

void SyncedSettings::StoreSwitches(IPreferenceStore& store, const MetaPreferences& value) {
    store.SetInt(SoundKey, value.soundEnabled ? 1 : 0);
    store.SetInt(MusicKey, value.musicEnabled ? 1 : 0);
    store.SetInt(HapticsKey, value.hapticsEnabled ? 1 : 0);
    store.SetInt(ReduceMotionKey, value.reducedMotion ? 1 : 0);
    store.Save();
}

CosmeticLook SyncedSettings::Look(const MetaPreferences& value) {
    const std::string board = Text(value.boardSkin);
    // The board's own collection supplies whatever is not named: a record with only a board gets
    // that board's checkers and dice.
    const CosmeticLook start = CosmeticLook::FromLegacy(CosmeticLook::Skin(board));
    return CosmeticLook(board, value.checkerSkin.value_or(start.Checkers()), value.diceSkin.value_or(start.Dice()),
                        Text(value.avatarId), Text(value.badgeId));
}

std::optional<CosmeticLook> SyncedSettings::LookToSave(const MetaPreferences& value, const CosmeticLook* saved,
                                                       bool previewing) {
    CosmeticLook look = Look(value);
    // A showing preview forces a save even of an equal look.
    if (saved && *saved == look && !previewing) return std::nullopt;
    return look;
}

}  // namespace velmo
