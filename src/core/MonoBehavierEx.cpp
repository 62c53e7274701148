/*
 * Builds display texts, random names, and small steering and geometry values as static functions
 * that share only read-only tables. A surname is assembled from letter pools that are split once
 * on first use; weighted draws pick a consonant group and a vowel group per syllable, and a last
 * draw picks the ending. Surnames use a local generator, while nicknames and disc points draw from
 * engine::Random.
 */
#include "core/MonoBehavierEx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <regex>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/ui/EventSystem.h"

namespace {

// Cuts at every comma and keeps empty pieces, so even an empty text yields one entry. The pools
// are therefore never empty, which the index draw in GenerateSurname relies on.
std::vector<std::string> SplitPool(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // With <= a trailing comma still yields its final empty piece; the last pass sets start to
    // size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// Entries repeat to weight them.
const std::vector<std::string>& Vowels() {
    // Split on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const auto pool =
        SplitPool("a,a,a,a,a,e,e,e,e,e,e,e,e,e,e,e,i,i,i,o,o,o,u,y,ee,ee,ea,ea,ey,eau,eigh,oa,oo,ou,ough,ay");
    return pool;
}
const std::vector<std::string>& CommonConsonants() {
    static const auto pool = SplitPool("s,s,s,s,t,t,t,t,t,n,n,r,l,d,sm,sl,sh,sh,th,th,th");
    return pool;
}
const std::vector<std::string>& OtherConsonants() {
    static const auto pool = SplitPool("sh,sh,st,st,b,c,f,g,h,k,l,m,p,p,ph,wh");
    return pool;
}
const std::vector<std::string>& InnerClusters() {
    static const auto pool = SplitPool("x,ss,ss,ch,ch,ck,ck,dd,kn,rt,gh,mm,nd,nd,nn,pp,ps,tt,ff,rr,rk,mp,ll");
    return pool;
}
// Repeats set the odds within the pool: "j" fills three of the eleven entries, "z" one.
const std::vector<std::string>& RareConsonants() {
    static const auto pool = SplitPool("j,j,j,v,v,w,w,w,z,qu,qu");
    return pool;
}

std::string Capitalize(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// The 1, 0, 1 diagonal keeps x and z and multiplies y by zero.
engine::Matrix4x4 MakeYZero() {
    engine::Matrix4x4 m;
    m.Set(0, 0, 1);
    m.Set(1, 1, 0);
    m.Set(2, 2, 1);
    return m;
}

}  // namespace

const engine::Matrix4x4 MonoBehavierEx::YZeroMatrix4x4 = MakeYZero();

std::string MonoBehavierEx::ConvertIntToTime(int countTime) {
    // Without the clamp, -5 would leave a remainder of -5 and print a minus sign inside the
    // seconds.
    countTime = std::max(countTime, 0);
    int minutes = countTime / 60;
    int seconds = countTime % 60;
    std::string text = countTime >= 600 ? std::to_string(minutes) : "0" + std::to_string(minutes);
    text += ':';
    text += seconds > 9 ? std::to_string(seconds) : "0" + std::to_string(seconds);
    return text;
}

// Each unit starts above its own divisor, so the whole part has at least two digits with "k",
// three with "m" and four with "b"; 9999 stays plain. Negative values fall through to plain
// digits.
std::string MonoBehavierEx::TextLongUnit(int64_t value, int remainder, const std::string& headStr) {
    int64_t divisor = 0;
    int zeros = 0;
    const char* unit = "";
    if (value >= 1000000000000LL) {
        divisor = 1000000000LL, zeros = 9, unit = "b";
    } else if (value >= 100000000LL) {
        divisor = 1000000LL, zeros = 6, unit = "m";
    } else if (value >= 10000LL) {
        divisor = 1000LL, zeros = 3, unit = "k";
    } else {
        return headStr + std::to_string(value);
    }
    // The cap keeps divisor / pow10 at 1 or more, so the division below can't be by zero.
    int r = std::clamp(remainder, 0, zeros);
    int64_t pow10 = 1;
    for (int i = 0; i < r; ++i) pow10 *= 10;
    int64_t whole = value / divisor;
    // Shifts the wanted decimals into the integer part, then cuts off the whole: 12345 with one
    // decimal is 12345 / 100 = 123, and 123 % 10 = 3.
    int64_t fraction = value / (divisor / pow10) % pow10;
    std::string text = headStr + std::to_string(whole);
    if (fraction != 0) {
        // The fraction keeps its leading zeros: 10050 with two decimals is 10.05k.
        std::string digits = std::to_string(fraction);
        text += '.';
        // fraction is below pow10, so it has at most r digits and the subtraction can't wrap.
        text.append(static_cast<size_t>(r) - digits.size(), '0');
        text += digits;
    }
    return text + unit;
}

std::string MonoBehavierEx::TextThousandUnit(int64_t value) {
    std::string digits = std::to_string(value);
    if (value <= 1000) return digits;
    std::string out;
    // Size of the short first group, 0 when the digits divide evenly. 1234567 has lead 1, so
    // commas go before indexes 1 and 4: "1,234,567".
    int lead = static_cast<int>(digits.size()) % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (static_cast<int>(i) - lead) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string MonoBehavierEx::GenerateSurname() {
    // Its own generator, freshly seeded, so names do not follow the game's seed.
    std::random_device rd;
    std::seed_seq seed{rd(), rd(), rd(), rd()};
    std::mt19937 rng(seed);
    // Both bounds are inclusive, hence the size() - 1 in pick.
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto pick = [&](const std::vector<std::string>& pool) {
        return pool[static_cast<size_t>(uniform(0, static_cast<int>(pool.size()) - 1))];
    };

    // Upper limit on syllables: 2 in six of ten draws, 3 in three, 4 in one. The length test in
    // the loop may stop sooner.
    static const std::array<int, 10> syllableCounts{2, 2, 2, 2, 2, 2, 3, 3, 3, 4};
    int syllables = syllableCounts[static_cast<size_t>(uniform(0, 9))];

    std::string name;
    for (int i = 0; i < syllables; ++i) {
        // Out of 1000: 775 common, 100 inner clusters, 110 other, 15 rare. In the first syllable
        // the cluster band falls through to the other consonants, so no name starts with a group
        // such as "ck".
        int c = uniform(0, 999);
        if (c < 775) {
            name += pick(CommonConsonants());
        } else if (i > 0 && c < 875) {
            name += pick(InnerClusters());
        } else if (c < 985) {
            name += pick(OtherConsonants());
        } else {
            name += pick(RareConsonants());
        }
        name += pick(Vowels());

        size_t len = name.size();
        bool goOn;
        // Under 5 letters always asks for another syllable. At 5 or 6 the name stops 80% of the
        // time; from 7 on, a second draw stops 95% of the rest, and only a length of exactly 7 may
        // still grow.
        if (len < 5) {
            goOn = true;
        } else if (uniform(0, 999) < 800) {
            goOn = false;
        } else if (len < 7) {
            goOn = true;
        } else if (uniform(0, 999) < 950) {
            goOn = false;
        } else {
            goOn = len == 7;
        }
        if (!goOn) break;
    }

    int len = static_cast<int>(name.size());
    // Length shifts the draw: short names lean towards an ending, long ones towards none. At 7
    // letters the highest result is 999 - 175 = 824, so "ski", "son", "Mc" and "ez" are only
    // reachable below 7 letters.
    int c = uniform(0, 999) + (len < 7 ? len * 10 : -len * 25);
    if (c < 400) {
        // no ending
    } else if (c < 775) {
        name += pick(CommonConsonants());
    } else if (c < 825) {
        name += pick(OtherConsonants());
    } else if (c < 840) {
        name += "ski";
    } else if (c < 860) {
        name += "son";
    } else {
        static const std::regex softEnd("(.+)(ay|e|ee|ea|oo)$");
        // A name ending in one of these vowel groups, or shorter than 5 letters, takes the prefix
        // instead of "ez". Capitalize runs before "Mc" is added, so both parts keep their capital.
        if (std::regex_match(name, softEnd) || len < 5) return "Mc" + Capitalize(name);
        name += "ez";
    }
    return Capitalize(name);
}

std::string MonoBehavierEx::GetASCLL(int a) {
    if (a == 0) return "*";
    if (a == 1) return ".";
    if (a >= 2 && a <= 29) return std::string(1, static_cast<char>(a + 61));
    if (a >= 30 && a <= 54) return std::string(1, static_cast<char>(a + 67));
    return {};
}

std::string MonoBehavierEx::RangeANick(int mix, int max) {
    int length = engine::Random::Range(mix, max);
    std::string nick;
    // The upper bound is exclusive, so codes 0 to 54 are drawn; GetASCLL gives one character for
    // each, and the nick gets exactly length characters.
    for (int i = 0; i < length; ++i) nick += GetASCLL(engine::Random::Range(0, 55));
    return nick;
}

engine::Matrix4x4 MonoBehavierEx::GetYZeroMatrix4x4() {
    return YZeroMatrix4x4;
}

// Measures the gap both ways round and signs the result by the shorter one, positive for
// increasing angles. From 350 to 10 the gaps are 20 and 340, so with k = 4 the result is 20 / 40 =
// 0.5. Only one turn is added for wrapping, so both angles must come from the same 0 to 360 range.
float MonoBehavierEx::GetTurnFactorForInput(float p, float t, float k) {
    float right = (p <= t ? t : t + 360.0f) - p;
    float left = p >= t ? p - t : p - t + 360.0f;
    float m = std::min(right, left);
    float f = k * 10.0f;
    float s = right < left ? 1.0f : -1.0f;
    if (std::fabs(m) > f) return s;
    // Already on target with no dead zone: no steering rather than 0 / 0.
    if (f == 0.0f) return 0.0f;
    return m / (f * s);
}

engine::Vector3 MonoBehavierEx::RandomXZ(float radius) {
    // sqrt keeps the points uniform over the area, not bunched at the centre.
    float r = radius * std::sqrt(engine::Random::value());
    float angle = engine::Random::value() * 2.0f * engine::Mathf::PI;
    return {r * std::cos(angle), 0.0f, r * std::sin(angle)};
}

bool MonoBehavierEx::CheckGuiRaycastObjects() {
    return !engine::UIRaycast(engine::Input::mousePosition()).empty();
}
