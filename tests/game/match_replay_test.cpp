// Recorded matches played again: the same inputs at the same frames give the
// same pile, bit for bit, and a replay touches nothing in the record.
#include <fmt/format.h>

#include "game/MatchRecord.h"
#include "match_fixture.h"

namespace match_test {
namespace {

class MatchReplayTest : public MatchTest {
  protected:
    // Plays the record from the hall to the frame its match ended at.
    bool Replay(const MatchRecord& record) {
        if (!gm->StartReplay(record)) return false;
        return Until([&] { return gm->Tape.ReplayEnded(); }, static_cast<float>(record.frames) * kFrame + 5);
    }
    std::map<std::string, int> Record() const {
        std::map<std::string, int> out;
        for (int i = 0; i < static_cast<int>(GameInfo::Count); ++i)
            out[KeyName(static_cast<GameInfo>(i))] = Stored(static_cast<GameInfo>(i));
        out["CurrentTaskIndex"] = engine::PlayerPrefs::GetInt("CurrentTaskIndex", 0);
        return out;
    }
};

TEST_F(MatchReplayTest, TwentySeededMatchesReplayToTheSamePile) {
    Start(1);
    MatchRunner runner(*gm, {});
    int differences = 0, inputs = 0;
    for (int i = 0; i < 20; ++i) {
        runner.PlayMatch();
        ASSERT_TRUE(gm->Tape.Last()) << "match " << i;
        const MatchRecord record = *gm->Tape.Last();
        EXPECT_GT(record.events.size(), 0u) << "the autoplay's joystick is on the tape";
        inputs += static_cast<int>(record.events.size());
        const auto before = Record();
        ASSERT_TRUE(Replay(record)) << "match " << i;
        if (!gm->Tape.ReplaySame()) ++differences;
        gm->ExitReplay();
        EXPECT_EQ(gm->GameStatus, Status::Hall);
        EXPECT_EQ(Record(), before) << "a replay pays and counts nothing";
    }
    std::printf("replayed 20 matches (%d inputs): %d differences\n", inputs, differences);
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace match_test
