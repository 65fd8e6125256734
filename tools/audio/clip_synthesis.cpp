#include "clip_synthesis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace velmo::tools {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int EffectRate = 48000;
// The music bed is soft and dark; a lower rate keeps its file small and the mixer resamples it.
constexpr int MusicRate = 32000;

// splitmix64: tiny, fast and the same on every machine, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t Bits() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Bits() >> 11) * 0x1.0p-53; }
    double Range(double low, double high) { return low + (high - low) * Unit(); }
    double Noise() { return Unit() * 2 - 1; }

private:
    std::uint64_t state;
};

// One period of a sine, read with linear interpolation: the long music bed needs tens of millions of
// oscillator samples.
class SineTable {
public:
    static constexpr int Size = 4096;
    SineTable() {
        for (int i = 0; i <= Size; ++i) table[static_cast<std::size_t>(i)] = std::sin(2 * Pi * i / Size);
    }
    // sin(2 pi cycles)
    double operator()(double cycles) const {
        const double position = (cycles - std::floor(cycles)) * Size;
        const auto index = static_cast<std::size_t>(position);
        const double fraction = position - static_cast<double>(index);
        return table[index] + (table[index + 1] - table[index]) * fraction;
    }

private:
    std::array<double, Size + 1> table{};
};

const SineTable Sine;

double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// A signal being built, mono or interleaved stereo. A looping signal wraps what runs past its end
// round to its start, so the loop joins without a seam.
struct Signal {
    Signal(int rate, int channels, double seconds, bool loops = false)
        : rate(rate),
          channels(channels),
          loops(loops),
          data(static_cast<std::size_t>(seconds * rate) * static_cast<std::size_t>(channels), 0.0) {}

    std::size_t Frames() const { return data.size() / static_cast<std::size_t>(channels); }
    std::size_t FrameAt(double seconds) const {
        return static_cast<std::size_t>(std::llround(seconds * rate));
    }

    // Adds to one frame; `pan` -1 (left) .. 1 (right) for stereo signals. False past the end of a
    // one-shot signal.
    bool Add(std::size_t frame, double value, double pan = 0) {
        if (frame >= Frames()) {
            if (!loops) return false;
            frame %= Frames();
        }
        if (channels == 1) {
            data[frame] += value;
        } else {
            data[2 * frame] += value * std::min(1.0, 1 - pan);
            data[2 * frame + 1] += value * std::min(1.0, 1 + pan);
        }
        return true;
    }
    bool AddStereo(std::size_t frame, double left, double right) {
        if (frame >= Frames()) {
            if (!loops) return false;
            frame %= Frames();
        }
        data[2 * frame] += left;
        data[2 * frame + 1] += right;
        return true;
    }

    int rate;
    int channels;
    bool loops;
    std::vector<double> data;
};

// A two-pole band-pass (constant peak gain), for shaping noise into knocks and rattles.
class BandPass {
public:
    BandPass(double centre, double q, int rate) {
        const double w = 2 * Pi * centre / rate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A struck resonance: a sine at `hz` dying away with time constant `decay`.
void AddMode(Signal& s, double start, double hz, double decay, double amplitude, double pan = 0) {
    if (hz >= s.rate * 0.45) return;
    const std::size_t first = s.FrameAt(start);
    const auto count = static_cast<std::size_t>(decay * 9.2 * s.rate);  // down to 1e-4
    const double fall = std::exp(-1.0 / (decay * s.rate));
    const double soften = std::exp(-1.0 / (0.00025 * s.rate));  // a quarter-millisecond onset
    double envelope = amplitude, onset = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / s.rate;
        if (!s.Add(first + i, envelope * (1 - onset) * std::sin(2 * Pi * hz * t), pan)) break;
        envelope *= fall;
        onset *= soften;
    }
}

// A burst of band-passed noise: the contact itself, before the resonances ring.
void AddNoiseBurst(Signal& s, Random& random, double start, double centre, double q, double decay,
                   double amplitude, double pan = 0) {
    BandPass filter(centre, q, s.rate);
    const std::size_t first = s.FrameAt(start);
    const auto count = static_cast<std::size_t>(decay * 8 * s.rate) + 64;
    const double fall = std::exp(-1.0 / (decay * s.rate));
    double envelope = amplitude;
    for (std::size_t i = 0; i < count; ++i) {
        if (!s.Add(first + i, filter(random.Noise() * envelope), pan)) break;
        envelope *= fall;
    }
}

struct Partial {
    double Ratio;
    double Gain;
    double Decay;  // seconds
};

// A mallet or bell note: partials with their own decays, an optional slow bend in cents.
void AddNote(Signal& s, double start, double hz, double amplitude, std::span<const Partial> partials,
             double pan = 0, double attack = 0.002, double bendCents = 0, double bendSeconds = 1) {
    double longest = 0;
    for (const auto& p : partials) longest = std::max(longest, p.Decay);
    const std::size_t first = s.FrameAt(start);
    const auto count = static_cast<std::size_t>(longest * 9.2 * s.rate);
    std::vector<double> phase(partials.size(), 0.0), envelope(partials.size()), fall(partials.size());
    for (std::size_t k = 0; k < partials.size(); ++k) {
        envelope[k] = partials[k].Gain;
        fall[k] = std::exp(-1.0 / (partials[k].Decay * s.rate));
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / s.rate;
        const double bend =
            bendCents == 0 ? 1 : std::pow(2.0, bendCents / 1200 * std::min(1.0, t / bendSeconds));
        const double rise = 1 - std::exp(-t / attack);
        double value = 0;
        for (std::size_t k = 0; k < partials.size(); ++k) {
            const double partialHz = hz * partials[k].Ratio * bend;
            if (partialHz < s.rate * 0.45) value += envelope[k] * Sine(phase[k]);
            phase[k] += partialHz / s.rate;
            envelope[k] *= fall[k];
        }
        if (!s.Add(first + i, amplitude * rise * value, pan)) break;
    }
}

// A sustained, softly moving pad note: two slightly detuned voices spread over the two channels,
// harmonics rolled off above `brightness` Hz, raised-cosine attack and release.
void AddPad(Signal& s, double start, double length, double hz, double amplitude, double attack,
            double release, double brightness, double drift) {
    constexpr int Harmonics = 7;
    std::array<double, Harmonics> gains{};
    for (int n = 1; n <= Harmonics; ++n) {
        const double ratio = n * hz / brightness;
        gains[static_cast<std::size_t>(n - 1)] = n * hz < s.rate * 0.45 ? 1.0 / n / (1 + ratio * ratio) : 0.0;
    }
    const std::array<double, 2> detune = {std::pow(2.0, -5.0 / 1200), std::pow(2.0, 5.0 / 1200)};
    std::array<double, 2 * Harmonics> phase{};
    const std::size_t first = s.FrameAt(start);
    const auto count = static_cast<std::size_t>(length * s.rate);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / s.rate;
        double envelope = 1;
        if (t < attack) envelope = 0.5 - 0.5 * std::cos(Pi * t / attack);
        if (t > length - release) envelope *= 0.5 + 0.5 * std::cos(Pi * (t - (length - release)) / release);
        envelope *= 1 + 0.12 * Sine(0.11 * t + drift);
        std::array<double, 2> voice{};
        for (int v = 0; v < 2; ++v) {
            for (int n = 0; n < Harmonics; ++n) {
                auto& p = phase[static_cast<std::size_t>(v * Harmonics + n)];
                voice[static_cast<std::size_t>(v)] += gains[static_cast<std::size_t>(n)] * Sine(p);
                p += (n + 1) * hz * detune[static_cast<std::size_t>(v)] / s.rate;
            }
        }
        const double a = amplitude * envelope;
        if (s.channels == 2) {
            if (!s.AddStereo(first + i, a * (0.72 * voice[0] + 0.28 * voice[1]),
                             a * (0.28 * voice[0] + 0.72 * voice[1])))
                break;
        } else if (!s.Add(first + i, a * 0.5 * (voice[0] + voice[1]))) {
            break;
        }
    }
}

// Fades the last `fade` seconds out, takes off any offset and scales to the given peak.
void Finish(Signal& s, double peak, double fade) {
    double mean = 0;
    for (double v : s.data) mean += v;
    mean /= static_cast<double>(s.data.size());
    for (double& v : s.data) v -= mean;
    const auto frames = s.Frames();
    const auto fadeFrames = std::min(frames, static_cast<std::size_t>(fade * s.rate));
    for (std::size_t i = 0; i < fadeFrames; ++i) {
        const double gain =
            0.5 + 0.5 * std::cos(Pi * static_cast<double>(i + 1) / static_cast<double>(fadeFrames));
        for (int c = 0; c < s.channels; ++c)
            s.data[(frames - fadeFrames + i) * static_cast<std::size_t>(s.channels) +
                   static_cast<std::size_t>(c)] *= gain;
    }
    double highest = 0;
    for (double v : s.data) highest = std::max(highest, std::abs(v));
    if (highest > 0)
        for (double& v : s.data) v *= peak / highest;
}

// 16-bit samples with triangular dither from a fixed seed.
SynthesizedClip Quantise(std::string name, const Signal& s, std::uint64_t seed) {
    SynthesizedClip clip{std::move(name), s.rate, s.channels, {}};
    clip.Samples.reserve(s.data.size());
    Random dither(seed);
    for (double v : s.data) {
        const double scaled = v * 32767 + (dither.Unit() - dither.Unit());
        clip.Samples.push_back(static_cast<std::int16_t>(std::clamp(std::lround(scaled), -32768L, 32767L)));
    }
    return clip;
}

// 1. Checker: a hard wooden disc set down on the wooden board. The click of contact, the disc's
// short bright modes, the board's lower body, and a lighter second touch as it settles flat.
Signal Checker(int variant) {
    Signal s(EffectRate, 1, 0.22);
    Random random(0x51C4E7 + static_cast<std::uint64_t>(variant));
    constexpr std::array<double, 3> Size = {1.0, 0.93, 1.08};
    constexpr std::array<double, 3> Settle = {0.019, 0.026, 0.015};
    const double scale = Size[static_cast<std::size_t>(variant)];
    const auto strike = [&](double at, double strength) {
        AddNoiseBurst(s, random, at, 3300 * scale, 0.8, 0.0011, 1.1 * strength);
        const double disc = 1150 * scale * random.Range(0.98, 1.02);
        constexpr std::array<Partial, 5> Modes = {{{1.0, 1.0, 0.017},
                                                   {1.61, 0.55, 0.012},
                                                   {2.34, 0.4, 0.008},
                                                   {3.12, 0.22, 0.006},
                                                   {4.3, 0.12, 0.004}}};
        for (const auto& m : Modes) AddMode(s, at, disc * m.Ratio, m.Decay, m.Gain * strength * 0.85);
        AddMode(s, at, 210 * std::sqrt(scale), 0.034, 0.32 * strength);
        AddMode(s, at, 430 * scale, 0.024, 0.3 * strength);
        AddMode(s, at, 720 * scale, 0.018, 0.2 * strength);
        AddNoiseBurst(s, random, at, 900, 2.5, 0.012, 0.25 * strength);
    };
    strike(0, 1.0);
    strike(Settle[static_cast<std::size_t>(variant)], 0.2);
    Finish(s, 0.89, 0.03);
    return s;
}

// 2. Die landing: a small hard cube bouncing a few times on the board and coming to rest.
Signal DieLanding(int variant) {
    Signal s(EffectRate, 1, 0.42);
    Random random(0xD1CE00 + static_cast<std::uint64_t>(variant));
    constexpr std::array<std::array<double, 5>, 3> Times = {{
        {0, 0.071, 0.118, 0.147, 0.165},
        {0, 0.058, 0.097, 0.124, 0.140},
        {0, 0.083, 0.131, 0.160, 0.181},
    }};
    constexpr std::array<double, 5> Strength = {1.0, 0.5, 0.3, 0.17, 0.09};
    double last = 0;
    for (std::size_t hit = 0; hit < 5; ++hit) {
        const double at = Times[static_cast<std::size_t>(variant)][hit];
        const double strength = Strength[hit] * random.Range(0.9, 1.1);
        const double face = 2350 * random.Range(0.93, 1.07);  // another edge or face meets the board
        constexpr std::array<Partial, 4> Modes = {
            {{1.0, 1.0, 0.011}, {1.43, 0.6, 0.008}, {2.05, 0.42, 0.006}, {2.74, 0.25, 0.004}}};
        for (const auto& m : Modes) AddMode(s, at, face * m.Ratio, m.Decay, m.Gain * strength * 0.5);
        AddNoiseBurst(s, random, at, 5200, 0.8, 0.0007, 0.9 * strength);
        AddMode(s, at, 245, 0.03, 0.45 * strength);
        AddMode(s, at, 520, 0.02, 0.2 * strength);
        last = at;
    }
    // The last wobble before it lies still.
    AddNoiseBurst(s, random, last + 0.008, 1900, 1.4, 0.02, 0.06);
    Finish(s, 0.85, 0.04);
    return s;
}

// 3. Dice roll: two dice rattling and tumbling, clicks gathering and thinning out.
Signal DiceRoll(int variant) {
    constexpr double Length = 0.74;
    Signal s(EffectRate, 1, 0.86);
    Random random(0x2011ED + static_cast<std::uint64_t>(variant) * 7919);
    const auto shape = [](double t) {
        return std::pow(std::sin(Pi * std::clamp(t / Length, 0.0, 1.0)), 0.7);
    };
    double t = random.Range(0.0, 0.01);
    while (t < Length) {
        const double level = shape(t);
        const double strength = random.Range(0.25, 1.0) * (0.3 + 0.7 * level);
        const double face = random.Range(1900, 4300);
        AddMode(s, t, face, 0.006, 0.5 * strength);
        AddMode(s, t, face * 1.47, 0.004, 0.3 * strength);
        AddMode(s, t, face * 2.2, 0.003, 0.18 * strength);
        AddNoiseBurst(s, random, t, random.Range(3000, 6500), 0.9, 0.0006, 0.7 * strength);
        if (random.Unit() < 0.22)
            AddMode(s, t, random.Range(290, 460), 0.02, 0.35 * strength);  // against the board
        const double perSecond = 28 + 95 * level;
        t += std::max(0.004, -std::log(1 - random.Unit()) / perSecond);
    }
    // The dice tumbling against each other under the clicks.
    BandPass body(1250, 0.7, EffectRate);
    for (std::size_t i = 0; i < s.Frames(); ++i)
        s.Add(i, body(random.Noise()) * 0.07 * shape(static_cast<double>(i) / EffectRate));
    Finish(s, 0.85, 0.06);
    return s;
}

// A soft marimba: the fundamental with the bar's fourth and tenth partials dying fast.
constexpr std::array<Partial, 3> Marimba = {{{1.0, 1.0, 0.22}, {3.93, 0.22, 0.05}, {9.7, 0.05, 0.018}}};
// A small, bright bell.
constexpr std::array<Partial, 5> Bell = {
    {{1.0, 1.0, 0.5}, {2.0, 0.4, 0.28}, {2.76, 0.3, 0.16}, {5.4, 0.12, 0.07}, {8.9, 0.05, 0.03}}};
// A felt-covered mallet: round and dark, for the defeat.
constexpr std::array<Partial, 3> Felt = {{{1.0, 1.0, 0.55}, {2.0, 0.18, 0.2}, {3.01, 0.05, 0.09}}};

// 4. Confirm: two soft marimba notes a fourth apart.
Signal Confirm() {
    Signal s(EffectRate, 1, 0.62);
    Random random(0xC0F1);
    AddNoiseBurst(s, random, 0, 1500, 0.7, 0.002, 0.12);
    AddNote(s, 0, MidiHz(79), 0.8, Marimba);
    AddNote(s, 0.075, MidiHz(84), 0.7, Marimba);
    Finish(s, 0.8, 0.08);
    return s;
}

// 5. Click: a small, soft tick.
Signal Click() {
    Signal s(EffectRate, 1, 0.06);
    Random random(0xC11C);
    AddNoiseBurst(s, random, 0, 2600, 1.2, 0.0014, 0.8);
    AddMode(s, 0, 1850, 0.006, 0.5);
    AddMode(s, 0, 3400, 0.003, 0.2);
    Finish(s, 0.75, 0.015);
    return s;
}

// 6. Clock warning: two gentle bell pings, the second a little softer.
Signal ClockWarning() {
    Signal s(EffectRate, 1, 0.85);
    Random random(0xC10C);
    for (int ping = 0; ping < 2; ++ping) {
        const double at = 0.24 * ping;
        const double strength = ping == 0 ? 1.0 : 0.8;
        AddNoiseBurst(s, random, at, 2000, 1.0, 0.0015, 0.15 * strength);
        AddNote(s, at, MidiHz(81), 0.7 * strength, Bell, 0, 0.001);
        AddMode(s, at, 640, 0.03, 0.2 * strength);  // the knock of a wood block under it
    }
    Finish(s, 0.8, 0.1);
    return s;
}

// 7. Victory: a rising C major arpeggio on marimba and bell that lands on a warm chord.
Signal Victory() {
    Signal s(EffectRate, 2, 1.75);
    constexpr std::array<double, 3> Notes = {72, 76, 79};
    for (std::size_t i = 0; i < Notes.size(); ++i) {
        const double pan = -0.35 + 0.35 * static_cast<double>(i);
        AddNote(s, 0.1 * static_cast<double>(i), MidiHz(Notes[i]), 0.6, Marimba, pan);
        AddNote(s, 0.1 * static_cast<double>(i), MidiHz(Notes[i]), 0.22, Bell, pan);
    }
    AddNote(s, 0.32, MidiHz(84), 0.55, Bell);
    AddNote(s, 0.32, MidiHz(84), 0.5, Marimba);
    for (double note : {60.0, 64.0, 67.0, 72.0})
        AddPad(s, 0.3, 1.4, MidiHz(note), 0.085, 0.12, 0.9, 2400, note / 12);
    AddNote(s, 0.42, MidiHz(91), 0.12, Bell, 0.5);
    AddNote(s, 0.52, MidiHz(96), 0.09, Bell, -0.5);
    Finish(s, 0.85, 0.25);
    return s;
}

// 8. Victory by a mars: a longer, quicker run up two octaves, a fuller chord, a low swell and
// sparkles scattered over the top.
Signal MarsVictory() {
    Signal s(EffectRate, 2, 2.35);
    Random random(0x3A25);
    constexpr std::array<double, 6> Notes = {67, 72, 76, 79, 84, 88};
    for (std::size_t i = 0; i < Notes.size(); ++i) {
        const double pan = -0.5 + 0.2 * static_cast<double>(i);
        AddNote(s, 0.07 * static_cast<double>(i), MidiHz(Notes[i]), 0.55, Marimba, pan);
        AddNote(s, 0.07 * static_cast<double>(i), MidiHz(Notes[i]), 0.2, Bell, pan);
    }
    AddNote(s, 0.45, MidiHz(84), 0.5, Bell, -0.2);
    AddNote(s, 0.45, MidiHz(88), 0.42, Bell, 0.2);
    AddNote(s, 0.45, MidiHz(79), 0.4, Marimba);
    AddMode(s, 0.45, MidiHz(48), 0.5, 0.35);
    for (double note : {48.0, 60.0, 64.0, 67.0, 72.0, 76.0})
        AddPad(s, 0.42, 1.85, MidiHz(note), 0.07, 0.15, 1.2, 2600, note / 12);
    constexpr std::array<double, 5> Sparkle = {91, 93, 96, 98, 100};  // C major pentatonic, up high
    for (int i = 0; i < 9; ++i) {
        const double at = random.Range(0.5, 1.45);
        AddNote(s, at, MidiHz(Sparkle[random.Bits() % Sparkle.size()]), random.Range(0.05, 0.11), Bell,
                random.Range(-0.8, 0.8), 0.001);
    }
    Finish(s, 0.87, 0.35);
    return s;
}

// 9. Defeat: three dark felt notes falling in C minor, the last sagging a little, over a low chord.
Signal Defeat() {
    Signal s(EffectRate, 2, 1.75);
    AddNote(s, 0, MidiHz(67), 0.55, Felt, -0.2, 0.006);
    AddNote(s, 0.21, MidiHz(63), 0.55, Felt, 0.2, 0.006);
    AddNote(s, 0.44, MidiHz(60), 0.62, Felt, 0, 0.008, -25, 0.8);
    for (double note : {48.0, 55.0, 63.0}) AddPad(s, 0.4, 1.3, MidiHz(note), 0.09, 0.2, 0.9, 1100, note / 12);
    Finish(s, 0.8, 0.3);
    return s;
}

// 10. The music bed: a slow, warm loop of four chords (Am7, Fmaj7, Cadd9, G6), six seconds each,
// on a soft pad with sparse kalimba notes and their echoes. Written as a loop: what rings past the
// end is folded onto the start.
Signal Ambient() {
    constexpr double ChordSeconds = 6;
    constexpr std::array<std::array<double, 4>, 4> Chords = {{
        {45, 52, 55, 60},  // A minor 7
        {41, 48, 52, 57},  // F major 7
        {48, 55, 62, 64},  // C add 9
        {43, 50, 59, 64},  // G 6
    }};
    // The kalimba's notes over each chord, with their onsets within it.
    constexpr std::array<std::array<double, 4>, 4> Melody = {{
        {76, 72, 69, 72},
        {72, 69, 76, 77},
        {74, 76, 79, 72},
        {74, 71, 79, 76},
    }};
    constexpr std::array<double, 4> Onsets = {0.6, 2.1, 3.4, 4.7};
    constexpr std::array<Partial, 3> Kalimba = {{{1.0, 1.0, 1.1}, {2.0, 0.12, 0.35}, {5.4, 0.05, 0.06}}};
    Signal s(MusicRate, 2, ChordSeconds * Chords.size(), true);
    for (std::size_t c = 0; c < Chords.size(); ++c) {
        const double start = ChordSeconds * static_cast<double>(c) - 1.0;
        for (std::size_t n = 0; n < 4; ++n) {
            const double note = Chords[c][n];
            const double level = n == 0 ? 0.32 : 0.2;
            // Starting a second early and ending a second late, neighbouring chords cross-fade.
            const double at = start < 0 ? start + ChordSeconds * Chords.size() : start;
            AddPad(s, at, ChordSeconds + 2.0, MidiHz(note), level, 2.2, 2.4, 1300,
                   0.37 * static_cast<double>(c + n));
        }
        for (std::size_t m = 0; m < 4; ++m) {
            const double at = ChordSeconds * static_cast<double>(c) + Onsets[m];
            const double pan = m % 2 == 0 ? -0.3 : 0.3;
            AddNote(s, at, MidiHz(Melody[c][m]), 0.09, Kalimba, pan, 0.004);
            AddNote(s, at + 0.375, MidiHz(Melody[c][m]), 0.035, Kalimba, -pan, 0.004);
        }
    }
    Finish(s, 0.8, 0);
    return s;
}

}  // namespace

std::vector<std::string> ClipNames() {
    return {"checker",   "dice",   "dice-roll",   "checker-2", "dice-2", "dice-roll-2",
            "checker-3", "dice-3", "dice-roll-3", "confirm",   "click",  "clock-warning",
            "win",       "mars",   "lose",        "ambient"};
}

std::vector<SynthesizedClip> SynthesizeClips() {
    std::vector<SynthesizedClip> clips;
    const std::array<std::string, 3> suffixes = {"", "-2", "-3"};
    for (int v = 0; v < 3; ++v) {
        const auto seed = static_cast<std::uint64_t>(v);
        clips.push_back(Quantise("checker" + suffixes[static_cast<std::size_t>(v)], Checker(v), 11 + seed));
        clips.push_back(Quantise("dice" + suffixes[static_cast<std::size_t>(v)], DieLanding(v), 21 + seed));
        clips.push_back(
            Quantise("dice-roll" + suffixes[static_cast<std::size_t>(v)], DiceRoll(v), 31 + seed));
    }
    clips.push_back(Quantise("confirm", Confirm(), 41));
    clips.push_back(Quantise("click", Click(), 42));
    clips.push_back(Quantise("clock-warning", ClockWarning(), 43));
    clips.push_back(Quantise("win", Victory(), 44));
    clips.push_back(Quantise("mars", MarsVictory(), 45));
    clips.push_back(Quantise("lose", Defeat(), 46));
    clips.push_back(Quantise("ambient", Ambient(), 47));
    return clips;
}

std::string EncodeWav(const SynthesizedClip& clip) {
    std::string out;
    const auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const auto dataBytes = static_cast<std::uint32_t>(clip.Samples.size() * 2);
    const auto channels = static_cast<std::uint32_t>(clip.Channels);
    const auto rate = static_cast<std::uint32_t>(clip.SampleRate);
    out += "RIFF";
    put32(36 + dataBytes);
    out += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(channels * 2);
    put16(16);
    out += "data";
    put32(dataBytes);
    for (auto sample : clip.Samples) put16(static_cast<std::uint16_t>(sample));
    return out;
}

}  // namespace velmo::tools
