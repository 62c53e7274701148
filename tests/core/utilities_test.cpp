#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CommonTool.h"
#include "core/MonoBehavierEx.h"
#include "core/Singletion.h"
#include "core/TimeTool.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

using KwBasic::Common::CommonTool;
using KwBasic::Common::PixelBuffer;

namespace {

// ---- Singletion ----

class Counter : public Singletion<Counter> {
  public:
    // Static, so it goes on counting over a reset, while initCalls and seenInInit begin anew with
    // each object.
    static inline int constructed = 0;
    int initCalls = 0;
    Counter* seenInInit = nullptr;

  protected:
    Counter() { ++constructed; }
    void Init() override {
        ++initCalls;
        // This holds only if the instance is stored before Init runs; otherwise the call would
        // find none and build another, whose Init would do the same.
        seenInInit = &Instance();  // must not build a second instance
    }
};

class PublicCtor : public Singletion<PublicCtor> {
  public:
    PublicCtor() = default;
    int value = 3;
};

TEST(Singletion, CreatesOnceAndInitSeesTheStoredInstance) {
    // An earlier user in the same process may have left an instance, so it is dropped and the
    // count cleared before anything is measured.
    Counter::ResetInstance();
    Counter::constructed = 0;
    Counter& a = Counter::Instance();
    Counter& b = Counter::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Counter::constructed, 1);
    EXPECT_EQ(a.initCalls, 1);
    EXPECT_EQ(a.seenInInit, &a);

    Counter::ResetInstance();
    // From here a and b refer to the dropped instance and must not be read; the new one is reached
    // through c.
    Counter& c = Counter::Instance();
    EXPECT_EQ(Counter::constructed, 2);
    EXPECT_EQ(c.initCalls, 1);
    Counter::ResetInstance();
}

TEST(Singletion, WorksWithAPublicConstructorToo) {
    PublicCtor::ResetInstance();
    PublicCtor::Instance().value = 9;
    EXPECT_EQ(PublicCtor::Instance().value, 9);
    PublicCtor::ResetInstance();
    // The 9 went with the old instance; a new object starts with 3 again.
    EXPECT_EQ(PublicCtor::Instance().value, 3);
    PublicCtor::ResetInstance();
}

// ---- MonoBehavierEx: texts ----

TEST(MonoBehavierEx, ConvertIntToTime) {
    // Minutes have no upper limit and don't turn into hours, so 6000 s reads 100:00. A negative
    // time is shown as zero.
    const std::map<int, std::string> cases{
        {0, "00:00"},   {5, "00:05"},   {59, "00:59"},   {60, "01:00"},    {125, "02:05"}, {599, "09:59"},
        {600, "10:00"}, {610, "10:10"}, {3599, "59:59"}, {6000, "100:00"}, {-5, "00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MonoBehavierEx::ConvertIntToTime(seconds), text) << seconds;
}

struct LongUnitCase {
    int64_t value;
    int remainder;
    const char* text;
};

TEST(MonoBehavierEx, TextLongUnit) {
    // A unit sets in well above its divisor: k from 10,000 with a divisor of 1000, m from 100
    // million with a million, b from 10^12 with 10^9. So 9999 stays plain and 10^12 reads 1000b.
    // Decimals are cut, not rounded: 12345 with one decimal is 12 and 345 / 100 = 3, so 12.3k. A
    // fraction that is zero after the cut is dropped, as in 10050 with one decimal.
    const LongUnitCase cases[] = {
        {0, 1, "0"},
        {9999, 1, "9999"},
        {10000, 1, "10k"},
        {10500, 1, "10.5k"},
        {10050, 2, "10.05k"},  // decimals keep their leading zero
        {10050, 1, "10k"},
        {12345, 1, "12.3k"},
        {12345, 3, "12.345k"},
        {12000, 1, "12k"},
        {12345, 0, "12k"},
        {99999999, 3, "99999.999k"},
        {100000000, 2, "100m"},
        {250000000, 2, "250m"},
        {123456789, 2, "123.45m"},
        {999999999999LL, 1, "999999.9m"},
        {1000000000000LL, 1, "1000b"},
        {1500000000000LL, 2, "1500b"},
        {1500250000000LL, 2, "1500.25b"},
        {1500250000000LL, 3, "1500.250b"},  // truncated digits, trailing zero kept
        {12345, 9, "12.345k"},              // more decimals than the divisor has: capped
        {12345, -2, "12k"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonoBehavierEx::TextLongUnit(c.value, c.remainder), c.text)
            << c.value << " r=" << c.remainder;
    // The prefix goes before the number, with or without a unit behind it.
    EXPECT_EQ(MonoBehavierEx::TextLongUnit(12345, 1, "金币"), "金币12.3k");
    EXPECT_EQ(MonoBehavierEx::TextLongUnit(99, 1, "x"), "x99");
}

// Has the one member the label overloads write to. They take the label directly or through a raw
// or shared pointer.
struct FakeLabel {
    std::string text = "old";
};

TEST(MonoBehavierEx, TextLongUnitWritesIntoALabel) {
    FakeLabel label;
    MonoBehavierEx::TextLongUnit(label, 10500, 1, "+");
    EXPECT_EQ(label.text, "+10.5k");

    auto shared = std::make_shared<FakeLabel>();
    MonoBehavierEx::TextLongUnit(shared, 20000, 1, "");
    EXPECT_EQ(shared->text, "20k");

    FakeLabel* none = nullptr;
    MonoBehavierEx::TextLongUnit(none, 20000, 1, "");  // skipped, no crash
}

TEST(MonoBehavierEx, TextThousandUnit) {
    // Separators begin above 1000: 1000 itself stays plain while 1001 gets a comma. Negative
    // numbers aren't grouped.
    const std::map<int64_t, std::string> cases{
        {0, "0"},          {999, "999"},        {1000, "1000"},         {1001, "1,001"},
        {12345, "12,345"}, {999999, "999,999"}, {1000000, "1,000,000"}, {1234567890, "1,234,567,890"},
        {-5000, "-5000"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(MonoBehavierEx::TextThousandUnit(value), text) << value;
}

// ---- MonoBehavierEx: names ----

TEST(MonoBehavierEx, SurnamesAreCapitalisedWordsOfAtLeastTwoSyllables) {
    std::set<std::string> distinct;
    for (int i = 0; i < 3000; ++i) {
        std::string name = MonoBehavierEx::GenerateSurname();
        distinct.insert(name);
        // Shortest possible: two one-letter consonants and vowels.
        ASSERT_GE(name.size(), 4u) << name;
        // The cast matters: passing a negative char to isupper or islower is undefined behaviour.
        ASSERT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        size_t rest = 1;
        // After a leading Mc comes a second capital, so the lower case check starts at index 3
        // instead of 1.
        if (name.rfind("Mc", 0) == 0) {
            ASSERT_TRUE(std::isupper(static_cast<unsigned char>(name[2]))) << name;
            rest = 3;
        }
        for (size_t k = rest; k < name.size(); ++k)
            ASSERT_TRUE(std::islower(static_cast<unsigned char>(name[k]))) << name;
    }
    // A fresh seed per call: a stuck generator would repeat one name.
    EXPECT_GT(distinct.size(), 500u);
}

TEST(MonoBehavierEx, SurnamesDoNotFollowTheGameSeed) {
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // The same seed is set before each name. If names came from the game's generator, the
        // twenty would be equal and the set would hold one.
        engine::Random::InitState(42);
        names.insert(MonoBehavierEx::GenerateSurname());
    }
    EXPECT_GT(names.size(), 1u);
}

TEST(MonoBehavierEx, GetASCLLMapsTheNicknameAlphabet) {
    // Four signs come first, then A to Z at 4 to 29 and a to y at 30 to 54. There is no z, so 55
    // is already out of range and gives an empty string.
    const std::map<int, std::string> cases{
        {0, "*"}, {1, "."}, {2, "?"}, {3, "@"}, {4, "A"}, {29, "Z"}, {30, "a"}, {54, "y"}, {55, ""}, {-1, ""},
    };
    for (const auto& [a, text] : cases) EXPECT_EQ(MonoBehavierEx::GetASCLL(a), text) << a;
}

TEST(MonoBehavierEx, RangeANickLengthAndCharacters) {
    std::string alphabet = "*.?@";
    for (char c = 'A'; c <= 'Z'; ++c) alphabet += c;
    for (char c = 'a'; c <= 'y'; ++c) alphabet += c;

    engine::Random::InitState(7);
    std::set<size_t> lengths;
    std::set<char> seen;
    // 3000 names of 5 characters on average spread about 15,000 draws over 55 characters, some 270
    // for each, so a missing one points to a range error and not to chance.
    for (int i = 0; i < 3000; ++i) {
        std::string nick = MonoBehavierEx::RangeANick(3, 8);
        lengths.insert(nick.size());
        for (char c : nick) {
            ASSERT_NE(alphabet.find(c), std::string::npos) << "unexpected " << c << " in " << nick;
            seen.insert(c);
        }
    }
    EXPECT_EQ(lengths, (std::set<size_t>{3, 4, 5, 6, 7})) << "max is excluded";
    EXPECT_EQ(seen.size(), alphabet.size()) << "every character can be drawn";

    engine::Random::InitState(99);
    std::string a = MonoBehavierEx::RangeANick(4, 9);
    engine::Random::InitState(99);
    EXPECT_EQ(MonoBehavierEx::RangeANick(4, 9), a) << "seeded runs repeat";
    // With equal bounds the excluded maximum no longer applies, and the length is the minimum.
    EXPECT_EQ(MonoBehavierEx::RangeANick(5, 5).size(), 5u);
}

// ---- MonoBehavierEx: vectors ----

TEST(MonoBehavierEx, YZeroMatrixDropsY) {
    // The diagonal is 1, 0, 1, 0. The last entry is zero as well, so this isn't the identity with
    // y cleared.
    engine::Matrix4x4 m = MonoBehavierEx::GetYZeroMatrix4x4();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(m.Get(row, col), (row == col && row != 1 && row != 3) ? 1.0f : 0.0f)
                << row << "," << col;
    engine::Vector3 v = m.MultiplyVector({1, 2, 3});
    EXPECT_EQ(v, (engine::Vector3{1, 0, 3}));
}

struct TurnCase {
    float player, target, speed, expected;
};

TEST(MonoBehavierEx, GetTurnFactorForInput) {
    // The shortest signed angle is divided by 10 * speed and limited to -1..1. From 350 to 10 it
    // is +20: with speed 1 that makes 2, cut to 1; with speed 3 it is 20 / 30.
    const TurnCase cases[] = {
        {0, 90, 1, 1},    // far to the right: full lock
        {90, 0, 1, -1},   // far to the left
        {0, 5, 1, 0.5f},  // inside the 10 degree band: proportional
        {5, 0, 1, -0.5f},
        {350, 10, 1, 1},  // shortest way crosses 360
        {350, 10, 3, 20.0f / 30.0f},
        {10, 350, 3, -20.0f / 30.0f},
        {45, 45, 1, 0},                    // on target
        {45, 45, 0, 0},                    // on target with no band: no 0 / 0
        {0, 180, 100, -180.0f / 1000.0f},  // equal both ways: turns left
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MonoBehavierEx::GetTurnFactorForInput(c.player, c.target, c.speed), c.expected, 1e-5f)
            << c.player << " -> " << c.target << " k=" << c.speed;
}

TEST(MonoBehavierEx, RandomXZIsUniformOverTheDisc) {
    engine::Random::InitState(3);
    const int n = 20000;
    int innerHalf = 0;
    double sumX = 0, sumZ = 0;
    for (int i = 0; i < n; ++i) {
        engine::Vector3 p = MonoBehavierEx::RandomXZ(2.0f);
        ASSERT_EQ(p.y, 0.0f);
        float r = std::sqrt(p.x * p.x + p.z * p.z);
        ASSERT_LE(r, 2.0f + 1e-5f);
        // A radius drawn evenly from 0 to 2 would put half of the points here and crowd the
        // middle.
        if (r < 1.0f) ++innerHalf;
        sumX += p.x;
        sumZ += p.z;
    }
    // The inner half radius holds a quarter of the area.
    EXPECT_NEAR(static_cast<double>(innerHalf) / n, 0.25, 0.02);
    // For 20,000 points the mean strays by about 0.007, so 0.05 fails only when the disc is off
    // centre.
    EXPECT_NEAR(sumX / n, 0.0, 0.05);
    EXPECT_NEAR(sumZ / n, 0.0, 0.05);
}

// ---- TimeTool ----

struct SpanCase {
    TimeSpan span;
    const char* hour;
    const char* minute;
    // Seconds, then the last two digits of the milliseconds: 456 gives 56 and 7 gives 07.
    const char* millis;
};

TEST(TimeTool, TwoDigitFormats) {
    // The arguments are days, hours, minutes, seconds and milliseconds. 61.25 s is 1 min 1 s and
    // 250 ms, so its last column ends in 50.
    const SpanCase cases[] = {
        {TimeSpan(), "00:00:00", "00:00", "00:00"},
        {TimeSpan(0, 0, 0, 5, 7), "00:00:05", "00:05", "05:07"},
        {TimeSpan(0, 0, 2, 5, 456), "00:02:05", "02:05", "05:56"},
        {TimeSpan(0, 1, 5, 0), "01:05:00", "05:00", "00:00"},          // minutes drop the hours
        {TimeSpan(3, 23, 59, 59, 999), "23:59:59", "59:59", "59:99"},  // hours drop the days
        {std::chrono::seconds(3725), "01:02:05", "02:05", "05:00"},
        {TimeSpan::FromSeconds(61.25), "00:01:01", "01:01", "01:50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeTool::GetHourTimeFormat(c.span), c.hour) << c.span.totalMilliseconds;
        EXPECT_EQ(TimeTool::GetMinuteTimeFormat(c.span), c.minute) << c.span.totalMilliseconds;
        EXPECT_EQ(TimeTool::GetMillisecondsTimeFormat(c.span), c.millis) << c.span.totalMilliseconds;
        // The formats share this static builder, so it has to be left empty, or the next text
        // would begin with the old one.
        EXPECT_TRUE(TimeTool::stringBuilder.empty());
    }
}

TEST(TimeTool, AppendNumberWritesExactlyTwoDigits) {
    const std::map<int, std::string> cases{{0, "00"},  {7, "07"},   {10, "10"},
                                           {99, "99"}, {123, "23"}, {-4, "00"}};
    for (const auto& [value, text] : cases) {
        TimeTool::stringBuilder.clear();
        // Adds to what the builder already holds, hence the clear before it. The last two digits
        // are written, so 123 becomes 23, and a negative number becomes 00.
        TimeTool::AppendNumber(value);
        EXPECT_EQ(TimeTool::stringBuilder, text) << value;
    }
    TimeTool::stringBuilder.clear();
}

// ---- CommonTool ----

TEST(CommonTool, MD5KnownVectors) {
    const std::map<std::string, std::string> cases{
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(CommonTool::GetMD5String(text), digest) << text;
}

TEST(CommonTool, MD5HashesAsciiBytes) {
    // Each character outside ASCII counts as one "?".
    EXPECT_EQ(CommonTool::GetMD5String("中"), CommonTool::GetMD5String("?"));
    // The two Chinese characters take three bytes each in UTF-8, yet each is hashed as a single
    // question mark, so different texts can share a digest.
    EXPECT_EQ(CommonTool::GetMD5String("a中b文"), CommonTool::GetMD5String("a?b?"));
    EXPECT_NE(CommonTool::GetMD5String("ab"), CommonTool::GetMD5String("abc"));
}

bool IsLowerHex32(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

TEST(CommonTool, MachineIdIsStableDigestOfTheStoredDeviceId) {
    std::string id = CommonTool::GetMachineID();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    // A second call must reuse the stored device id; a new one would change the digest.
    EXPECT_EQ(CommonTool::GetMachineID(), id);
    ASSERT_TRUE(engine::PlayerPrefs::HasKey(CommonTool::kDeviceIdKey));
    std::string device = engine::PlayerPrefs::GetString(CommonTool::kDeviceIdKey);
    EXPECT_EQ(device.size(), 36u) << device;
    EXPECT_EQ(CommonTool::GetMD5String(device), id);
}

TEST(CommonTool, PlatformTexts) {
    std::string os = CommonTool::GetOsVersion();
    EXPECT_FALSE(os.empty());
#ifdef __linux__
    EXPECT_EQ(os.rfind("Linux", 0), 0u) << os;
#endif
    // The phone is asked through the game root; there is none here.
    EXPECT_EQ(CommonTool::GetPhoneBrand(), "Unknown");
    EXPECT_EQ(CommonTool::GetOperators(), "Unknown");
}

TEST(CommonTool, LocalIpNumberAndTextAgree) {
    std::string text = CommonTool::LocalIPStr();
    uint32_t number = CommonTool::LocalIPUInt();
    // A machine may have no address but loopback. Then the text is empty and the number 0, and
    // there is nothing more to compare.
    if (text.empty()) {
        EXPECT_EQ(number, 0u);
        GTEST_SKIP() << "no IPv4 address besides loopback here";
    }
    unsigned a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d), 4) << text;
    EXPECT_NE(a, 127u) << "loopback is skipped";
    // The first part of the text goes into the lowest byte and the last into the highest: parts 1,
    // 2, 3, 4 make 0x04030201.
    EXPECT_EQ(number, a | b << 8 | c << 16 | d << 24);
}

TEST(CommonTool, ByteToString) {
    const std::vector<uint8_t> padded{0, 0, 'a', 'b', ' ', 'c', 0, 0};
    EXPECT_EQ(CommonTool::ByteToString(padded, true), "ab c");
    // The length has to be given, because a string built from the literal alone would end at its
    // first zero.
    EXPECT_EQ(CommonTool::ByteToString(padded, false), std::string("\0\0ab c\0\0", 8));
    const std::vector<uint8_t> marks{'<', '"', 'a', '|', 'b', '>', '\n'};
    EXPECT_EQ(CommonTool::ByteToString(marks, true), "a|b") << "only the ends are trimmed";
    const std::vector<uint8_t> high{'x', 200, 'y'};
    EXPECT_EQ(CommonTool::ByteToString(high, false), "x?y");
    EXPECT_EQ(CommonTool::ByteToString(std::vector<uint8_t>{0, 0}, true), "");
    EXPECT_EQ(CommonTool::ByteToString({}, true), "");
}

// Takes a copy, so the caller's vector keeps the order it was drawn in, which the test below still
// stores afterwards.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(CommonTool, RandomNumsIsAPermutationUnderManySeeds) {
    std::set<std::vector<int>> orders;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        engine::Random::InitState(seed);
        // The lower bound is included and the upper one isn't: 5 to 9 are five values, and drawing
        // five must give each of them once.
        std::vector<int> nums = CommonTool::RandomNums(5, 10, 5);
        EXPECT_EQ(Sorted(nums), (std::vector<int>{5, 6, 7, 8, 9})) << "seed " << seed;
        orders.insert(nums);
    }
    EXPECT_GT(orders.size(), 10u) << "orders should differ between seeds";

    engine::Random::InitState(11);
    auto first = CommonTool::RandomNums(4, 4);
    engine::Random::InitState(11);
    EXPECT_EQ(CommonTool::RandomNums(4, 4), first) << "seeded runs repeat";
}

TEST(CommonTool, RandomNumsPartialDrawsAndBadCounts) {
    engine::Random::InitState(5);
    std::map<int, int> hits;
    for (int i = 0; i < 2000; ++i) {
        std::vector<int> nums = CommonTool::RandomNums(10, 3);
        ASSERT_EQ(nums.size(), 3u);
        ASSERT_EQ(std::set<int>(nums.begin(), nums.end()).size(), 3u) << "distinct";
        for (int v : nums) {
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 10);
            ++hits[v];
        }
    }
    EXPECT_EQ(hits.size(), 10u);
    // 2000 draws of 3 out of 10 give 2000 * 3 / 10 = 600 hits for a value. The usual spread is
    // about 20, so 120 is a wide margin.
    for (const auto& [v, n] : hits) EXPECT_NEAR(n, 600, 120) << v;

    EXPECT_EQ(Sorted(CommonTool::RandomNums(0, 3, 8)), (std::vector<int>{0, 1, 2})) << "count capped";
    EXPECT_TRUE(CommonTool::RandomNums(3, 3, 1).empty());
    EXPECT_TRUE(CommonTool::RandomNums(5, 2, 1).empty());
    EXPECT_TRUE(CommonTool::RandomNums(5, 0).empty());
}

TEST(CommonTool, RandomNumArrFollowsWeights) {
    EXPECT_EQ(CommonTool::RandomNumArr(std::vector<int>{0, 0, 0}), 2) << "all zero: last index";
    EXPECT_EQ(CommonTool::RandomNumArr(std::vector<int>{}), -1);
    EXPECT_EQ(CommonTool::RandomNumArr(std::vector<int>{4}), 0);

    engine::Random::InitState(21);
    std::vector<int> counts(4, 0);
    const std::vector<int> weights{1, 0, 3, 0};
    // The result is an index into weights. The list must not be empty here: the -1 for that case
    // would turn into a huge index in the cast.
    for (int i = 0; i < 8000; ++i) ++counts[static_cast<size_t>(CommonTool::RandomNumArr(weights))];
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[3], 0) << "a zero weight at the end is never picked while others weigh";
    EXPECT_NEAR(counts[0] / 8000.0, 0.25, 0.03);
    EXPECT_NEAR(counts[2] / 8000.0, 0.75, 0.03);
}

TEST(CommonTool, PointOfLineAndPlane) {
    using engine::Vector3;
    // Takes a point on the line, its direction, the plane's normal and a point on the plane. The
    // direction needn't have unit length: from y = 5 to y = 1 is -4, and -4 / -2 = 2 steps.
    Vector3 hit = CommonTool::PointOfLineAndPlane({0, 5, 0}, {0, -2, 0}, {0, 1, 0}, {3, 1, 7});
    EXPECT_NEAR(hit.x, 0, 1e-5f);
    EXPECT_NEAR(hit.y, 1, 1e-5f);
    EXPECT_NEAR(hit.z, 0, 1e-5f);

    // Slanted ray onto the plane z = 0, and pointing away (hit behind the start).
    hit = CommonTool::PointOfLineAndPlane({0, 0, -10}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0});
    EXPECT_NEAR(hit.x, 10, 1e-4f);
    EXPECT_NEAR(hit.z, 0, 1e-4f);
    // The plane lies behind the start, so the factor is 10 / -1 = -10. The input counts as an
    // endless line, not as a ray.
    hit = CommonTool::PointOfLineAndPlane({0, 0, -10}, {0, 0, -1}, {0, 0, 1}, {0, 0, 0});
    EXPECT_NEAR(hit.z, 0, 1e-4f);

    // Parallel to the plane: no meeting point, no NaN.
    hit = CommonTool::PointOfLineAndPlane({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
    // Direction and normal are at right angles, so their dot product is zero and can't be divided
    // by. The start point comes back unchanged.
    EXPECT_EQ(hit, (Vector3{1, 2, 3}));
}

// ---- ScaleTexure ----

PixelBuffer Gradient2x1() {
    PixelBuffer src(2, 1);
    src.SetPixel(0, 0, engine::Color(0, 0, 0, 1));
    src.SetPixel(1, 0, engine::Color(1, 1, 1, 1));
    return src;
}

TEST(CommonTool, ScaleTexureSameSizeReturnsTheSource) {
    auto src = std::make_shared<PixelBuffer>(Gradient2x1());
    // Compares pointers: for an equal size the same buffer is handed back, so changing the result
    // would change the source.
    EXPECT_EQ(CommonTool::ScaleTexure(src, 2, 1), src);
    EXPECT_EQ(CommonTool::ScaleTexure(std::shared_ptr<PixelBuffer>(), 2, 1), nullptr);
    EXPECT_EQ(CommonTool::ScaleTexure(src, 0, 4), nullptr);
    PixelBuffer broken(2, 2);
    // 2 by 2 pixels need 16 bytes, so three make the buffer invalid, and the result has to be
    // invalid too.
    broken.pixels.resize(3);
    EXPECT_FALSE(CommonTool::ScaleTexure(broken, 4, 4).Valid());
}

TEST(CommonTool, ScaleTexureSamplesBilinearly) {
    auto src = std::make_shared<PixelBuffer>(Gradient2x1());
    src->format = KwBasic::Common::TextureFormat::RGB24;
    src->mipmaps = true;
    auto out = CommonTool::ScaleTexure(src, 4, 1);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out, src);
    EXPECT_EQ(out->width, 4);
    EXPECT_EQ(out->height, 1);
    EXPECT_EQ(out->format, KwBasic::Common::TextureFormat::RGB24);
    // The format is carried over to the scaled image, but the mipmap flag isn't.
    EXPECT_FALSE(out->mipmaps);
    // Pixel x samples u = x / 4: texel centres sit at u = 0.25 and 0.75.
    const uint8_t expected[4] = {0, 0, 128, 255};
    // In texels the sample sits at 2u - 0.5: pixel 0 at -0.5, held at black; pixel 1 at 0, black;
    // pixel 2 at 0.5, where 127.5 rounds to 128; pixel 3 at 1, white.
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out->pixels[static_cast<size_t>(x) * 4], expected[x]) << x;
        EXPECT_EQ(out->pixels[static_cast<size_t>(x) * 4 + 3], 255) << x;
    }
}

TEST(CommonTool, ScaleTexureKeepsAFlatColourAndShrinks) {
    PixelBuffer flat(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) flat.SetPixel(x, y, engine::Color(0.2f, 0.4f, 0.6f, 0.8f));
    // Shrinks the width from 3 to 2 and grows the height from 3 to 5 in one call. Blending equal
    // colours must change nothing, so the bytes are the channels times 255: 0.2 gives 51 and 0.8
    // gives 204.
    PixelBuffer small = CommonTool::ScaleTexure(flat, 2, 5);
    ASSERT_TRUE(small.Valid());
    for (size_t i = 0; i < small.pixels.size(); i += 4) {
        EXPECT_EQ(small.pixels[i], 51);
        EXPECT_EQ(small.pixels[i + 1], 102);
        EXPECT_EQ(small.pixels[i + 2], 153);
        EXPECT_EQ(small.pixels[i + 3], 204);
    }
}

}  // namespace
