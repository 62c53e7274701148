// The match record's text: what is written reads back the same, and any damage refuses the whole
// record instead of half reading it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/MatchRecord.h"

namespace {

// The values strain the format: the seed is above 2147483647, the largest signed 32-bit number,
// the pile uses the top bit of 64, and the two aims would lose digits in short decimal text. Two
// inputs share frame 5, which is allowed.
MatchRecord Sample() {
    MatchRecord r;
    r.seed = 4000000000u;
    r.task = 2;
    r.numGames = 7;
    r.grade = 3;
    r.ownedRows = {0, 4, 9};
    r.party = {3, false};
    r.events = {{0, MatchRecord::Kind::Press, 1},
                {5, MatchRecord::Kind::Aim, -0.3333333f},
                {5, MatchRecord::Kind::Aim, 1e-30f},
                {9, MatchRecord::Kind::Ready, 0},
                {12, MatchRecord::Kind::Delete, 4}};
    r.frames = 40;
    r.pile = 0xFEDCBA9876543210ull;
    r.finished = true;
    return r;
}

TEST(MatchRecordTest, WhatIsWrittenReadsBackBitForBit) {
    const MatchRecord r = Sample();
    auto back = MatchRecord::Decode(r.Encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, r);
    // A record whose match never ended must be readable too, and must come back marked as
    // unfinished.
    MatchRecord open = r;
    open.finished = false;
    open.frames = 0;
    open.pile = 0;
    auto unfinished = MatchRecord::Decode(open.Encode());
    ASSERT_TRUE(unfinished);
    EXPECT_FALSE(unfinished->finished);
}

TEST(MatchRecordTest, DamageRefusesTheWholeRecord) {
    const std::string good = Sample().Encode();
    // Changes the first match only. If the text is not found, replace throws, so a change of
    // format fails the test instead of passing undamaged text off as damaged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    std::string fullRow;  // as many rows as a record may hold, on a line of their own
    for (size_t i = 0; i < MatchRecord::kMaxShapes; ++i) fullRow += " 1";
    struct Case {
        const char* what;
        std::string text;
    };
    // An input line holds frame, kind and the float's bits in hex: 3f800000 is 1.0 and 7fc00000 is
    // NaN. Delete is written as 5, so 6 is no known kind. The last input is at frame 12, which
    // makes an end at 11 too early.
    const Case cases[] = {
        {"empty", ""},
        {"another file", "PNG\x89 not ours\nseed 1\n"},
        {"no seed", replaced("seed 4000000000\n", "")},
        {"no party", replaced("party 3 0\n", "")},
        {"a seed past 32 bits", replaced("seed 4000000000", "seed 5000000000")},
        {"a negative arena", replaced("task 2", "task -2")},
        {"five people", replaced("party 3 0", "party 5 0")},
        {"one person", replaced("party 3 0", "party 1 0")},
        {"a fill flag of 2", replaced("party 3 0", "party 3 2")},
        {"a shape row out of range", replaced("owned 0 4 9", "owned 0 4 100000")},
        {"shape rows past the limit over two lines", replaced("owned 0 4 9", "owned 0 4 9\nowned" + fullRow)},
        {"a second seed", replaced("party 3 0\n", "party 3 0\nseed 7\n")},
        {"an unknown input", replaced("e 9 2 ", "e 9 6 ")},
        {"an input before the last", replaced("e 12 5", "e 3 5")},
        {"a float that is not one", replaced("e 0 0 3f800000", "e 0 0 7fc00000")},
        {"a short float", replaced("e 0 0 3f800000", "e 0 0 3f80")},
        {"an end before the inputs", replaced("end 40", "end 11")},
        {"something after the end", good + "e 50 0 00000000\n"},
        {"an unknown line", replaced("grade 3\n", "grade 3\ngold 99999\n")},
        {"a number with a tail", replaced("games 7", "games 7x")},
        {"too large", good + std::string(MatchRecord::kMaxBytes, '\n')},
    };
    for (const Case& c : cases) {
        // Declared anew for each case, so an earlier reason cannot stand in for a missing one.
        std::string why;
        EXPECT_FALSE(MatchRecord::Decode(c.text, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(MatchRecordTest, TheFingerprintSeesEveryBit) {
    BitHash a, b, c;
    a.Add(1.0f);
    b.Add(1.0f);
    // The nearest float above 1, which differs in the last bit alone.
    c.Add(std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(a.value, b.value);
    EXPECT_NE(a.value, c.value);
    BitHash zero, negativeZero;
    zero.Add(0.0f);
    negativeZero.Add(-0.0f);
    // The two zeros compare equal as floats but differ in the sign bit, so the hash has to work on
    // the bits.
    EXPECT_NE(zero.value, negativeZero.value);
}

}  // namespace
