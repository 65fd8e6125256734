#pragma once
// The synced sound and vibration switches, as the screens outside the settings set them (the game
// menu's sound switch). The app's composition root serves it with the settings screen, which keeps
// the switches and their sync; the shell links neither.

namespace velmo {

class AudioPreferences {
public:
    virtual ~AudioPreferences() = default;

    // Writes one of the synced switches by its preference key.
    virtual void SetAudioPreference(const char* key, bool enabled) = 0;
};

}  // namespace velmo
