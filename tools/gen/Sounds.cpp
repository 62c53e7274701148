// The ten sound effects, synthesised: soft sine and bell tones with gentle
// attacks and decays, a little filtered noise for clicks and knocks. Each clip
// is normalised below full scale (no clipping) and written as Ogg Vorbis mono
// at 44.1 kHz.
#include <cstring>

#include "Gen.h"

namespace gen {

namespace {

constexpr int kRate = 44100;

// Note frequencies by name (equal temperament, A4 = 440 Hz).
float Note(const char* n) {
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    int semi = kSemis[n[0] - 'A'];
    int i = 1;
    if (n[i] == '#') ++semi, ++i;
    if (n[i] == 'b') --semi, ++i;
    int octave = n[i] - '0';
    int midi = 12 * (octave + 1) + semi;
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

struct Partial {
    float ratio, amp;
};
const std::vector<Partial> kSine = {{1, 1}};
// A soft bell: a few harmonics and one inharmonic shimmer.
const std::vector<Partial> kBell = {{1, 1}, {2, 0.32f}, {3, 0.1f}, {4.2f, 0.05f}};
// Rounder, like a wooden bar.
const std::vector<Partial> kMarimba = {{1, 1}, {3.9f, 0.12f}, {2, 0.18f}};

class Clip {
  public:
    explicit Clip(float seconds) : s_(static_cast<size_t>(seconds * kRate), 0.0f) {}

    // A tone from f0 gliding (exponentially) to f1, starting at t0: a short
    // attack, an exponential decay of time constant tau, and a release to
    // silence by t0 + dur. Higher partials decay faster.
    void Tone(float t0, float dur, float f0, float f1, float amp, float attack, float tau,
              const std::vector<Partial>& partials = kSine, float vibrato = 0) {
        size_t start = static_cast<size_t>(t0 * kRate);
        size_t n = static_cast<size_t>(dur * kRate);
        std::vector<double> phase(partials.size(), 0.0);
        const float release = std::min(0.03f, dur * 0.3f);
        for (size_t i = 0; i < n && start + i < s_.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            float f = f0 * std::pow(f1 / f0, t / dur);
            if (vibrato > 0) f *= 1 + vibrato * std::sin(2 * kPi * 5.5f * t);
            float env = t < attack ? std::sin(0.5f * kPi * t / attack) : std::exp(-(t - attack) / tau);
            env *= Clamp01((dur - t) / release);
            float v = 0;
            for (size_t k = 0; k < partials.size(); ++k) {
                phase[k] += 2 * kPi * f * partials[k].ratio / kRate;
                float decay = k == 0 ? 1 : std::exp(-t * partials[k].ratio * 3.0f);
                v += partials[k].amp * decay * static_cast<float>(std::sin(phase[k]));
            }
            s_[start + i] += amp * env * v;
        }
    }

    // Noise through a one-pole low-pass (and a high-pass when hp > 0), enveloped like Tone.
    void Noise(float t0, float dur, float amp, float attack, float tau, float lp, float hp = 0,
               uint32_t seed = 1) {
        size_t start = static_cast<size_t>(t0 * kRate);
        size_t n = static_cast<size_t>(dur * kRate);
        float a = 1 - std::exp(-2 * kPi * lp / kRate);
        float b = hp > 0 ? 1 - std::exp(-2 * kPi * hp / kRate) : 0;
        float low = 0, base = 0;
        const float release = std::min(0.02f, dur * 0.3f);
        for (size_t i = 0; i < n && start + i < s_.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            float w = Hash01(static_cast<uint32_t>(i), seed) * 2 - 1;
            low += a * (w - low);
            base += b * (low - base);
            float v = low - base;
            float env = t < attack ? t / attack : std::exp(-(t - attack) / tau);
            env *= Clamp01((dur - t) / release);
            s_[start + i] += amp * env * v;
        }
    }

    // Takes the edge off the top end, removes any offset, fades the ends
    // and scales the loudest sample to `peak` (below full scale).
    std::vector<uint8_t> Ogg(float peak) {
        float a = 1 - std::exp(-2 * kPi * 7000.0f / kRate);
        float y = 0;
        for (float& v : s_) v = y += a * (v - y);
        double mean = 0;
        for (float v : s_) mean += v;
        mean /= std::max<size_t>(1, s_.size());
        for (float& v : s_) v -= static_cast<float>(mean);
        const size_t fade = kRate / 200;  // 5 ms
        for (size_t i = 0; i < fade && i < s_.size(); ++i) {
            float k = static_cast<float>(i) / fade;
            s_[i] *= k;
            s_[s_.size() - 1 - i] *= k;
        }
        float top = 0;
        for (float v : s_) top = std::max(top, std::fabs(v));
        float gain = top > 0 ? peak / top : 0;

        std::vector<float> out(s_.size());
        for (size_t i = 0; i < s_.size(); ++i) out[i] = std::clamp(s_[i] * gain, -1.0f, 1.0f);
        // Quality 0.4: about a tenth of the 16-bit PCM, the peak and the fades as they were.
        return EncodeVorbis(out, 0.4f, "stackgame sound effect");
    }

  private:
    std::vector<float> s_;
};

std::vector<uint8_t> Click() {
    Clip c(0.1f);
    c.Tone(0, 0.09f, 1100, 700, 0.8f, 0.002f, 0.016f, kMarimba);
    c.Noise(0, 0.03f, 0.25f, 0.001f, 0.004f, 3000, 400);
    return c.Ogg(0.5f);
}

std::vector<uint8_t> TurnDial() {
    Clip c(1.5f);
    // Ticks that slow down as the dial runs out, then a soft ding where it stops.
    float t = 0, gap = 0.042f;
    int i = 0;
    while (t < 1.2f) {
        float f = i % 2 ? 1500.0f : 1650.0f;
        c.Tone(t, 0.05f, f, f * 0.85f, 0.55f, 0.001f, 0.008f, kMarimba);
        c.Noise(t, 0.02f, 0.2f, 0.0005f, 0.003f, 4000, 800, 10 + i);
        t += gap;
        gap *= 1.085f;
        ++i;
    }
    c.Tone(1.22f, 0.28f, Note("E6"), Note("E6"), 0.35f, 0.004f, 0.09f, kBell);
    return c.Ogg(0.6f);
}

std::vector<uint8_t> BuySkin() {
    Clip c(0.75f);
    c.Tone(0, 0.3f, Note("G5"), Note("G5"), 0.7f, 0.003f, 0.08f, kBell);
    c.Tone(0.09f, 0.62f, Note("C6"), Note("C6"), 0.8f, 0.003f, 0.22f, kBell);
    c.Tone(0.09f, 0.62f, Note("E5"), Note("E5"), 0.25f, 0.01f, 0.25f, kSine);
    c.Noise(0.09f, 0.25f, 0.05f, 0.005f, 0.06f, 6000, 2500, 3);
    return c.Ogg(0.7f);
}

std::vector<uint8_t> ShowAward() {
    Clip c(1.3f);
    const char* notes[] = {"C5", "E5", "G5", "C6"};
    for (int i = 0; i < 4; ++i) {
        float f = Note(notes[i]);
        c.Tone(0.08f * i, 1.2f - 0.08f * i, f, f, 0.5f, 0.004f, 0.3f + 0.1f * i, kBell);
    }
    // A soft held chord under the arpeggio.
    for (const char* n : {"C5", "E5", "G5"})
        c.Tone(0.25f, 1.0f, Note(n), Note(n), 0.16f, 0.12f, 0.45f, kSine, 0.004f);
    return c.Ogg(0.7f);
}

std::vector<uint8_t> UpGrade() {
    Clip c(1.0f);
    c.Tone(0, 0.32f, 330, 880, 0.4f, 0.03f, 0.2f, {{1, 1}, {3, 0.15f}});
    const char* notes[] = {"C5", "G5", "C6"};
    for (int i = 0; i < 3; ++i) {
        float f = Note(notes[i]);
        c.Tone(0.28f + 0.09f * i, 0.7f - 0.09f * i, f, f, 0.6f, 0.004f, 0.18f + 0.08f * i, kBell);
    }
    c.Noise(0.5f, 0.4f, 0.04f, 0.02f, 0.12f, 7000, 3000, 5);
    return c.Ogg(0.7f);
}

std::vector<uint8_t> GameWin() {
    Clip c(1.35f);
    // Three rising notes, the last one held.
    c.Tone(0, 0.3f, Note("C5"), Note("C5"), 0.8f, 0.005f, 0.14f, kMarimba);
    c.Tone(0.17f, 0.3f, Note("E5"), Note("E5"), 0.8f, 0.005f, 0.14f, kMarimba);
    c.Tone(0.34f, 1.0f, Note("G5"), Note("G5"), 0.85f, 0.005f, 0.42f, kBell, 0.003f);
    c.Tone(0.34f, 1.0f, Note("G4"), Note("G4"), 0.25f, 0.02f, 0.4f, kSine);
    return c.Ogg(0.75f);
}

std::vector<uint8_t> UseProp() {
    Clip c(0.4f);
    c.Noise(0, 0.22f, 0.5f, 0.12f, 0.05f, 2500, 500, 7);
    c.Tone(0, 0.22f, 300, 900, 0.45f, 0.05f, 0.15f);
    c.Tone(0.18f, 0.2f, 1200, 1050, 0.6f, 0.002f, 0.05f, kMarimba);
    return c.Ogg(0.6f);
}

std::vector<uint8_t> GetGold() {
    Clip c(0.55f);
    c.Tone(0, 0.1f, Note("B5"), Note("B5"), 0.7f, 0.002f, 0.05f, kBell);
    c.Tone(0.075f, 0.47f, Note("E6"), Note("E6"), 0.85f, 0.002f, 0.16f, kBell);
    // A faint shimmer of small coins.
    for (int i = 0; i < 4; ++i) {
        float f = 2300 + 400 * Hash01(i, 21);
        c.Tone(0.1f + 0.045f * i, 0.12f, f, f, 0.1f, 0.001f, 0.03f);
    }
    return c.Ogg(0.65f);
}

std::vector<uint8_t> Crash() {
    Clip c(0.28f);
    // A wooden knock: a low body that drops in pitch, a second mode, a soft noise thump.
    c.Tone(0, 0.26f, 170, 95, 0.9f, 0.0015f, 0.05f);
    c.Tone(0, 0.12f, 340, 260, 0.35f, 0.001f, 0.025f);
    c.Noise(0, 0.08f, 0.45f, 0.0008f, 0.012f, 1400, 60, 9);
    return c.Ogg(0.75f);
}

std::vector<uint8_t> ShowSkin() {
    Clip c(0.95f);
    const char* notes[] = {"C5", "D5", "E5", "G5", "A5", "C6"};
    for (int i = 0; i < 6; ++i) {
        float f = Note(notes[i]);
        c.Tone(0.05f * i, 0.9f - 0.05f * i, f, f, 0.45f, 0.003f, 0.12f + 0.05f * i, kBell);
    }
    c.Noise(0, 0.5f, 0.05f, 0.15f, 0.15f, 6000, 2000, 11);
    return c.Ogg(0.65f);
}

// A competitor knocked out: two falling marimba notes over a soft thump.
std::vector<uint8_t> KnockOut() {
    Clip c(0.7f);
    c.Tone(0, 0.22f, Note("G4"), Note("E4"), 0.7f, 0.003f, 0.08f, kMarimba);
    c.Tone(0.16f, 0.5f, Note("C4"), Note("A3"), 0.75f, 0.003f, 0.16f, kMarimba);
    c.Noise(0.16f, 0.12f, 0.25f, 0.001f, 0.03f, 900, 60, 13);
    return c.Ogg(0.7f);
}

}  // namespace

void MakeSounds(Output& out) {
    const std::pair<const char*, std::vector<uint8_t> (*)()> sounds[] = {
        {"ClickMusic", Click}, {"TurnDial", TurnDial}, {"buySkin", BuySkin},   {"showAward", ShowAward},
        {"upGrade", UpGrade},  {"gameWin", GameWin},   {"useProp", UseProp},   {"getGold", GetGold},
        {"crash", Crash},      {"showSkin", ShowSkin}, {"knockOut", KnockOut},
    };
    for (auto& [name, make] : sounds) out.Bytes(std::string("Sound/") + name + ".ogg", make());
}

}  // namespace gen
