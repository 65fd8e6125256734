/*
 * Turns game events into sound and vibration, and moves the jingle and music volumes frame by
 * frame. Short effects share four voices in rotation, while the dice rattle, the jingle and the
 * music each hold their own, so effects do not cut them off. Result and StopResult only leave
 * behind a ducking time and a fade counter; Update has to run each frame to turn these into
 * volumes. The switches are read at each request, but effects already sounding are silenced by
 * ApplySettings, and music that was switched off is faded out by Update.
 */
#include "sound/velmo_audio.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/errors.h"
#include "common/log.h"
#include "common/preference_store.h"
#include "platform/audio/audio_stream.h"
#include "platform/core/clock.h"
#include "platform/haptics/vibrator.h"
#include "sound/smooth_damp.h"

namespace velmo {

namespace {

// Scales the volume each effect asks for in Play: a checker at 0.76 sounds at about 0.55.
constexpr float EffectVolume = 0.72f;
constexpr float RollingVolume = 0.5f;
constexpr float EndingVolume = 0.68f;
constexpr int EffectPriority = 100, RollingPriority = 115, EndingPriority = 65, MusicPriority = 210;

constexpr double ConfirmThrottle = 0.14;
constexpr double ResultThrottle = 0.75;
constexpr double UiThrottle = 0.035;
constexpr double ResultDelay = 0.06;
// Counted from the request, not from the jingle's start. A clip of 2 s starts at 0.06 and ends at
// 2.06, and the music stays ducked until 2.31, a quarter of a second longer.
constexpr double DuckTail = 0.31;
constexpr double EndingFadeSeconds = 0.12;

constexpr float MusicVolume = 0.065f;
constexpr float DuckedMusicVolume = 0.014f;
// The music gives way quickly and comes back slowly.
constexpr float MusicRiseSeconds = 0.65f;
constexpr float MusicFallSeconds = 0.12f;
constexpr float MusicMaxSpeed = 1.0f;
// Below this the fading music counts as silent and is paused.
constexpr float SilentMusic = 0.0005f;

}  // namespace

VelmoAudio::VelmoAudio(VelmoAudioServices services) : services(std::move(services)) {
    // The parameter has been moved from, so the member is named through this. The clock is checked
    // up front because Now and Update use it without a test.
    if (!this->services.Clock) throw ArgumentNullError("services.Clock");
    // Without an output the voices stay null, and each method tests its voice before using it.
    if (auto* output = this->services.Output) {
        for (auto& voice : voices)
            voice = output->CreateVoice({.Volume = EffectVolume, .Priority = EffectPriority});
        rolling = output->CreateVoice({.Volume = RollingVolume, .Priority = RollingPriority});
        ending = output->CreateVoice({.Volume = EndingVolume, .Priority = EndingPriority});
        music = output->CreateVoice({.Volume = 0.0f, .Priority = MusicPriority, .Loop = true});
    }
    checkers = LoadVariations("checker");
    dice = LoadVariations("dice");
    rolls = LoadVariations("dice-roll");
    victory = Load("Audio/win");
    marsVictory = Load("Audio/mars");
    defeat = Load("Audio/lose");
    confirm = Load("Audio/confirm");
    click = Load("Audio/click");
    // The music bed is long: it is read from its file as it plays rather than held whole.
    if (music)
        music->SetClip(this->services.LoadClip ? this->services.LoadClip("Audio/ambient")
                                               : platform::AudioStream::Load("Audio/ambient"));
    clockWarning = Load("Audio/clock-warning");
    // This comes last because it starts the music, which needs its clip by then.
    ApplySettings();
}

VelmoAudio::~VelmoAudio() = default;

platform::ClipPtr VelmoAudio::Load(std::string_view name) {
    return services.LoadClip ? services.LoadClip(name) : platform::AudioClip::Load(name);
}

VelmoAudio::Clips VelmoAudio::LoadVariations(std::string_view name) {
    const std::string base = "Audio/" + std::string(name);
    // "checker" gives "Audio/checker", "Audio/checker-2" and "Audio/checker-3".
    return {Load(base), Load(base + "-2"), Load(base + "-3")};
}

double VelmoAudio::Now() const {
    return services.Clock->RealtimeSinceStartup();
}

float VelmoAudio::Random01() {
    // 24 random bits: exactly representable, always below 1.
    return static_cast<float>(variation() >> 8) * (1.0f / 16777216.0f);
}

bool VelmoAudio::Switch(std::string_view key) const {
    const IPreferenceStore* store = services.Preferences;
    return !store || store->GetInt(key, 1) == 1;
}

bool VelmoAudio::SoundEnabled() const {
    return Switch(SoundEnabledKey);
}
bool VelmoAudio::MusicEnabled() const {
    return Switch(MusicEnabledKey);
}
bool VelmoAudio::HapticsEnabled() const {
    return Switch(HapticsEnabledKey);
}

bool VelmoAudio::Pass(double& last, double interval) {
    const double now = Now();
    // Only an accepted call moves the time on. With an interval of 0.14, calls at 0, 0.10 and 0.15
    // are let through, ignored and let through, so steady calls cannot block the sound for good.
    if (now - last < interval) return false;
    last = now;
    return true;
}

platform::ClipPtr VelmoAudio::Choose(const Clips& clips, int& previous) {
    const int count = static_cast<int>(clips.size());
    int index = std::uniform_int_distribution<int>(0, count - 1)(variation);
    // Never the same variation twice in a row.
    if (index == previous) index = (index + 1) % count;
    previous = index;
    const auto& chosen = clips[static_cast<std::size_t>(index)];
    // A missing variation falls back to the first. That one may be missing too, so callers still
    // test the result.
    return chosen ? chosen : clips[0];
}

void VelmoAudio::Play(const platform::ClipPtr& clip, float volume, float lowPitch, float highPitch) {
    // Tested before the rotation moves on, so a call that makes no sound does not use up a voice.
    if (!SoundEnabled() || !clip) return;
    auto& voice = voices[static_cast<std::size_t>(voiceIndex)];
    // In rotation: a fifth effect cuts the oldest of the four.
    voiceIndex = (voiceIndex + 1) % static_cast<int>(voices.size());
    if (!voice) return;
    voice->Stop();
    // A random pitch between the two limits keeps repeated effects from sounding alike; equal
    // limits give a fixed pitch.
    voice->SetPitch(lowPitch + (highPitch - lowPitch) * std::clamp(Random01(), 0.0f, 1.0f));
    voice->SetClip(clip);
    voice->SetVolume(volume * EffectVolume);
    voice->Play();
}

void VelmoAudio::Haptic(std::int64_t milliseconds, std::int32_t amplitude) {
    if (!HapticsEnabled() || !services.Vibrator) return;
    // A vibrator that fails is not worth troubling the player with: the call just has no effect.
    try {
        if (!services.Vibrator->HasVibrator()) return;
        services.Vibrator->VibrateOneShot(milliseconds, amplitude);
    } catch (const std::exception& error) {
        Log::Debug(std::string("Vibration failed: ") + error.what());
    }
}

void VelmoAudio::Checker() {
    Play(Choose(checkers, previousChecker), 0.76f, 0.985f, 1.015f);
    // Vibration has its own switch, so it is felt even with the sound off.
    Haptic(11, 63);
}

void VelmoAudio::Dice() {
    Play(Choose(dice, previousDie), 0.68f, 0.97f, 1.03f);
}

void VelmoAudio::DiceRoll() {
    if (!SoundEnabled() || !rolling) return;
    const auto clip = Choose(rolls, previousRoll);
    if (!clip) return;
    rolling->Stop();
    rolling->SetPitch(0.985f + 0.03f * Random01());
    rolling->SetClip(clip);
    rolling->Play();
}

void VelmoAudio::StopDiceRoll() {
    if (rolling) rolling->Stop();
}

void VelmoAudio::ClockWarning() {
    Play(clockWarning, 0.7f, 1.0f, 1.0f);
}

void VelmoAudio::Confirm() {
    // The throttle covers the vibration as well as the sound.
    if (!Pass(lastConfirm, ConfirmThrottle)) return;
    Play(confirm, 0.62f, 1.0f, 1.0f);
    Haptic(14, 52);
}

void VelmoAudio::Ui() {
    if (!Pass(lastUi, UiThrottle)) return;
    Play(click, 0.42f, 0.99f, 1.01f);
}

void VelmoAudio::Result(bool won, bool mars) {
    if (!Pass(lastResult, ResultThrottle)) return;
    if (rolling) rolling->Stop();
    // The voice may still be fading from StopResult. Its volume is restored and the fade below is
    // cancelled, or Update would fade out the new jingle.
    if (ending) {
        ending->Stop();
        ending->SetVolume(EndingVolume);
    }
    endingFade = -1;
    // mars counts only for a win, and the ordinary victory clip stands in when there is none for
    // it.
    const platform::ClipPtr& clip = !won ? defeat : mars && marsVictory ? marsVictory : victory;
    if (SoundEnabled() && clip && ending) {
        ending->SetPitch(1.0f);
        ending->SetClip(clip);
        ending->PlayDelayed(ResultDelay);
        // Set only when a jingle is really started, so the music does not dip for silence.
        duckUntil = Now() + clip->Length() + DuckTail;
    }
    if (won)
        Haptic(mars ? 34 : 24, 92);
    else
        Haptic(12, 40);
}

void VelmoAudio::StopResult() {
    if (ending) {
        if (ending->IsScheduled()) {
            // Still waiting out its delay: it must not start on the next screen.
            ending->Stop();
            ending->SetVolume(EndingVolume);
            endingFade = -1;
        } else if (ending->IsPlaying()) {
            // Only starts the countdown; Update lowers the volume and stops the voice.
            endingFade = EndingFadeSeconds;
        }
    }
    duckUntil = Now();
}

void VelmoAudio::Update() {
    const double now = Now();
    const auto delta = static_cast<float>(services.Clock->UnscaledDeltaTime());

    if (endingFade >= 0 && ending) {
        // With frames of 0.03 s the first step leaves 0.09 of 0.12, so the volume is 0.75 of 0.68,
        // or 0.51.
        endingFade -= delta;
        ending->SetVolume(static_cast<float>(std::clamp(endingFade / EndingFadeSeconds, 0.0, 1.0)) *
                          EndingVolume);
        if (endingFade <= 0) {
            ending->Stop();
            // The full volume is put back after the stop, ready for the next jingle.
            ending->SetVolume(EndingVolume);
            endingFade = -1;
        }
    }

    if (!music) return;
    const bool musicOn = MusicEnabled();
    // The switch comes before the ducking: music that is off heads for zero even under a jingle.
    const float target = !musicOn ? 0.0f : now < duckUntil ? DuckedMusicVolume : MusicVolume;
    const float current = music->Volume();
    const float smoothTime = target >= current ? MusicRiseSeconds : MusicFallSeconds;
    // The step starts from the voice's own volume and keeps its speed in musicVelocity, so a
    // target that changes midway bends the curve without a jump.
    music->SetVolume(SmoothDamp(current, target, musicVelocity, smoothTime, MusicMaxSpeed, delta));
    // Paused and not stopped, so that ApplySettings can resume it where it was.
    if (!musicOn && music->Volume() < SilentMusic && music->IsPlaying()) music->Pause();
}

void VelmoAudio::ApplySettings() {
    const bool soundOn = SoundEnabled();
    const auto apply = [soundOn](platform::IAudioVoice* voice) {
        if (!voice) return;
        voice->SetMute(!soundOn);
        // Muting alone would let a sound run on unheard and come back partway when the switch is
        // turned on.
        if (!soundOn) voice->Stop();
    };
    for (auto& voice : voices) apply(voice.get());
    apply(rolling.get());
    apply(ending.get());

    // Music switched off is left to the per-frame fade, which pauses the bed once it is silent.
    if (MusicEnabled() && music && music->Clip() && !music->IsPlaying()) {
        // Play is for the first start only; later the paused music resumes. If it is switched on
        // again before the fade has ended, it is still playing, and Update simply raises the
        // volume.
        if (musicStarted) {
            music->UnPause();
        } else {
            music->Play();
            musicStarted = true;
        }
    }
}

}  // namespace velmo
