// The background loop: 16 bars at 100 beats a minute (38.4 s), plucked tones
// over soft pads on C - Am - F - G, written as Ogg Vorbis mono at 44.1 kHz.
// Every note is rendered around the loop's end back to its start, so the last
// bar's tails ring into the first bar and the loop has no seam.
#include "Gen.h"

namespace gen {

namespace {

constexpr int kRate = 44100;
constexpr float kBeat = 60.0f / 100.0f;
constexpr int kBars = 16;
constexpr float kLength = kBars * 4 * kBeat;

float Midi(int note) {
    return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

class Loop {
  public:
    Loop() : s_(static_cast<size_t>(kLength * kRate), 0.0f) {}

    // A plucked tone: a quick attack, a bright start that mellows, a long decay.
    void Pluck(float t0, int note, float amp, float tau = 0.55f) {
        const float f = Midi(note);
        const size_t n = static_cast<size_t>((tau * 6) * kRate);
        const size_t start = static_cast<size_t>(t0 * kRate);
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / kRate;
            float env = std::min(1.0f, t / 0.004f) * std::exp(-t / tau);
            float w = 2 * kPi * f * t;
            float v = std::sin(w) + 0.35f * std::exp(-t * 9) * std::sin(2 * w) +
                      0.12f * std::exp(-t * 16) * std::sin(3 * w);
            Add(start + i, amp * env * v);
        }
    }

    // A pad chord: slow swell and fade over `dur`, two slightly detuned sines per note.
    void Pad(float t0, float dur, const std::vector<int>& notes, float amp) {
        const size_t n = static_cast<size_t>((dur + 0.8f) * kRate);
        const size_t start = static_cast<size_t>(t0 * kRate);
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / kRate;
            float env = std::sin(0.5f * kPi * Clamp01(t / 0.9f));
            if (t > dur) env *= Clamp01(1 - (t - dur) / 0.8f);
            float v = 0;
            for (int note : notes) {
                float f = Midi(note);
                v += std::sin(2 * kPi * f * 0.998f * t) + std::sin(2 * kPi * f * 1.002f * t);
            }
            Add(start + i, amp * env * v / static_cast<float>(notes.size()));
        }
    }

    std::vector<float>& samples() { return s_; }

  private:
    void Add(size_t i, float v) { s_[i % s_.size()] += v; }
    std::vector<float> s_;
};

std::vector<float> Compose() {
    Loop loop;
    // Chords by bar (two bars each), root position around middle C.
    const std::vector<std::vector<int>> chords = {
        {48, 55, 60, 64}, {45, 52, 57, 60}, {41, 48, 53, 57}, {43, 50, 55, 59}};
    // Eight-note arpeggio figures over each chord, and a simple melody on top for the second half.
    const int arp[4][8] = {{60, 64, 67, 72, 67, 64, 60, 64},
                           {57, 60, 64, 69, 64, 60, 57, 60},
                           {53, 57, 60, 65, 60, 57, 53, 57},
                           {55, 59, 62, 67, 62, 59, 55, 59}};
    const int melody[8][4] = {{76, 0, 79, 0}, {76, 74, 72, 0}, {72, 0, 76, 0}, {74, 72, 69, 0},
                              {69, 0, 72, 0}, {77, 76, 72, 0}, {74, 0, 71, 0}, {74, 76, 79, 0}};
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = (bar / 2) % 4;
        const float t = bar * 4 * kBeat;
        if (bar % 2 == 0) loop.Pad(t, 8 * kBeat, chords[static_cast<size_t>(c)], 0.16f);
        loop.Pluck(t, chords[static_cast<size_t>(c)][0], 0.32f, 0.9f);  // the bass note on each downbeat
        for (int k = 0; k < 8; ++k) {
            // A lighter offbeat; the last figure of every fourth bar falls away a little.
            float amp = (k % 2 ? 0.14f : 0.2f) * (bar % 4 == 3 && k > 5 ? 0.7f : 1.0f);
            loop.Pluck(t + k * kBeat / 2, arp[c][k], amp, 0.35f);
        }
        if (bar >= 8) {
            const int* m = melody[(bar - 8) % 8];
            for (int k = 0; k < 4; ++k)
                if (m[k]) loop.Pluck(t + k * kBeat, m[k], 0.22f, 0.7f);
        }
    }
    std::vector<float> s = std::move(loop.samples());
    // Soften the top end and scale well below full scale: it plays under the effects.
    float a = 1 - std::exp(-2 * kPi * 5000.0f / kRate), y = 0;
    for (float v : s) y += a * (v - y);  // once round unwritten, so the filter has settled at the seam
    for (float& v : s) {
        y += a * (v - y);
        v = y;
    }
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    for (float& v : s) v *= top > 0 ? 0.7f / top : 0;
    return s;
}

}  // namespace

void MakeMusic(Output& out) {
    out.Bytes("Sound/bgm.ogg", EncodeVorbis(Compose(), 0.2f, "stackgame hall and match loop"));
}

}  // namespace gen
