#pragma once
// VelmoAudio: the game's one sound and vibration component. It plays short effects for the board
// (checkers and dice landing, the dice rolling), the turn confirmation, the online clock warning and
// the result jingle, keeps a quiet looping music bed that ducks under the jingle, and gives one-shot
// vibrations. Three stored switches govern it ("sound-enabled", "music-enabled", "haptics-enabled",
// each on unless stored as something other than 1); they are read every time, never cached.
//
// The app creates it once and keeps it; the shell connects the board's landing and playback events
// to Checker, Dice, DiceRoll and StopDiceRoll. Timing is real (unscaled) time. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string_view>

#include "platform/audio/audio_voice.h"
#include "platform/core/component.h"

namespace velmo {

class IPreferenceStore;

namespace platform {
class IClock;
class IVibrator;
}  // namespace platform

// What VelmoAudio works with. Without an output it stays silent; without a vibrator it never
// vibrates; without a store every switch reads on. The clock is required.
struct VelmoAudioServices {
    platform::IAudioOutput* Output = nullptr;
    platform::IVibrator* Vibrator = nullptr;
    const platform::IClock* Clock = nullptr;
    IPreferenceStore* Preferences = nullptr;
    // Loads a clip resource by name ("Audio/checker"); empty means platform::AudioClip::Load (and
    // platform::AudioStream::Load for the music bed).
    std::function<platform::ClipPtr(std::string_view)> LoadClip;
};

class VelmoAudio final : public platform::Component {
public:
    static constexpr std::string_view SoundEnabledKey = "sound-enabled";
    static constexpr std::string_view MusicEnabledKey = "music-enabled";
    static constexpr std::string_view HapticsEnabledKey = "haptics-enabled";

    // Makes the seven voices, loads every clip once and applies the switches, which starts the music
    // (at volume 0, rising frame by frame) when it is on. Throws ArgumentNullError without a clock.
    explicit VelmoAudio(VelmoAudioServices services);
    ~VelmoAudio() override;

    // Per frame: the result fade, then the music volume towards its target.
    void Update() override;

    // A checker reached its point.
    void Checker();
    // A thrown die came to rest.
    void Dice();
    // The dice are being thrown; StopDiceRoll ends the rattle.
    void DiceRoll();
    void StopDiceRoll();
    // The online turn clock is running out.
    void ClockWarning();
    // A turn was confirmed (at most once in 0.14 s).
    void Confirm();
    // The result jingle for a finished game (at most once in 0.75 s), with the music ducked under it.
    void Result(bool won, bool mars);
    void Victory(bool mars) { Result(true, mars); }
    void Win() { Result(true, false); }
    void Lose() { Result(false, false); }
    // A screen change: a playing jingle fades out, one still waiting to start is cancelled, and the
    // ducking ends.
    void StopResult();
    // An interface press (at most once in 0.035 s).
    void Ui();
    void Click() { Ui(); }

    // Applies the stored switches at once; call after changing one.
    void ApplySettings();
    bool SoundEnabled() const;
    bool MusicEnabled() const;
    bool HapticsEnabled() const;

    // Real time until which the music stays ducked.
    double DuckUntil() const { return duckUntil; }

private:
    using Clips = std::array<platform::ClipPtr, 3>;

    platform::ClipPtr Choose(const Clips& clips, int& previous);
    void Play(const platform::ClipPtr& clip, float volume, float lowPitch, float highPitch);
    void Haptic(std::int64_t milliseconds, std::int32_t amplitude);
    Clips LoadVariations(std::string_view name);
    platform::ClipPtr Load(std::string_view name);
    bool Switch(std::string_view key) const;
    double Now() const;
    float Random01();
    // Throttled calls: false (ignore the call) within `interval` of the last one, else remembers now.
    bool Pass(double& last, double interval);

    VelmoAudioServices services;

    std::mt19937 variation;
    std::array<std::unique_ptr<platform::IAudioVoice>, 4> voices;
    std::unique_ptr<platform::IAudioVoice> music;
    std::unique_ptr<platform::IAudioVoice> rolling;
    std::unique_ptr<platform::IAudioVoice> ending;
    Clips checkers;
    Clips dice;
    Clips rolls;
    platform::ClipPtr victory;
    platform::ClipPtr marsVictory;
    platform::ClipPtr defeat;
    platform::ClipPtr confirm;
    platform::ClipPtr click;
    platform::ClipPtr clockWarning;
    int voiceIndex = 0;
    int previousChecker = -1, previousDie = -1, previousRoll = -1;
    float musicVelocity = 0;
    double duckUntil = 0;
    double lastUi = -10, lastConfirm = -10, lastResult = -10;
    double endingFade = -1;
    bool musicStarted = false;
};

}  // namespace velmo
