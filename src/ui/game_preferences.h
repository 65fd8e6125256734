#pragma once
// The game's five stored display switches, each an integer 1 (on) or 0 (off) in the preference
// store, with a change event. A switch reads on only when its stored value is exactly 1; an absent
// key gives its default. Without a store every switch reads its default and writes do nothing.

#include <string_view>

#include "common/event.h"

namespace velmo {

class IPreferenceStore;

class GamePreferences {
public:
    static constexpr std::string_view MoveHintsKey = "game.move-hints";
    static constexpr std::string_view HomeBottomKey = "game.home-bottom";
    static constexpr std::string_view PrecisionInputKey = "game.precision-input";
    static constexpr std::string_view PanelLeftKey = "game.panel-left";
    static constexpr std::string_view ShowPipsKey = "game.show-pips";
    static constexpr std::string_view RetiredHudKey = "hud-hidden";

    // The store the interface reads its switches from ("reduce-motion" too); set by the app at start.
    static void UseStore(IPreferenceStore* store);
    static IPreferenceStore* Store();

    // Raised after every write that changed a switch.
    static Event<>& Changed();

    static bool MoveHints() { return Read(MoveHintsKey, true); }
    static void SetMoveHints(bool value) { Write(MoveHintsKey, value); }
    static bool HomeBottom() { return Read(HomeBottomKey, false); }
    static void SetHomeBottom(bool value) { Write(HomeBottomKey, value); }
    static bool PrecisionInput() { return Read(PrecisionInputKey, false); }
    static void SetPrecisionInput(bool value) { Write(PrecisionInputKey, value); }
    static bool PanelLeft() { return Read(PanelLeftKey, false); }
    static void SetPanelLeft(bool value) { Write(PanelLeftKey, value); }
    static bool ShowPips() { return Read(ShowPipsKey, true); }
    static void SetShowPips(bool value) { Write(ShowPipsKey, value); }

    // Stores the switch (1 or 0), saves and raises Changed, unless it already reads as value.
    static void Write(std::string_view key, bool value);
    // The stored integer equals 1; fallback when absent.
    static bool Read(std::string_view key, bool fallback);
    // Deletes the retired "hud-hidden" switch when present, and saves.
    static void Migrate();
};

}  // namespace velmo
