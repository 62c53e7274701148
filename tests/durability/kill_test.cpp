// The player's record survives the game being killed at any moment. The game
// runs in a child process on one data folder and is killed with SIGKILL at
// random moments, again and again (a fixed seed, so a failure repeats):
//  - automation rounds play a match while setting values through the
//    automation's prefs command; a set whose answer came back on the pipe has
//    returned, so its value must be in the store after the kill;
//  - match rounds play whole headless matches; each match line on the pipe
//    comes after that match's record was saved, so the count of games played
//    must hold every reported match.
// After every kill the store passes SQLite's integrity check and was never
// moved aside as damaged, and the next start opens it and answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "durability/kill_harness.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

using namespace killtest;

namespace {

// The harness itself: a command that meets a child already killed fails as a
// send, so the round ends; it does not end the test program with SIGPIPE.
TEST(KillDurabilityHarness, ASendToAKilledChildIsAFailedSend) {
    Child child({"/bin/cat"});
    ASSERT_TRUE(child.started());
    child.Kill();
    child.Reap();
    EXPECT_FALSE(child.Send("{}"));
}

class KillDurability : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no scratch folder"; }
    std::vector<std::string> Game(std::vector<std::string> extra) const {
        std::vector<std::string> a = {STACKGAME_BINARY,    "--headless", "--quiet",    "--assets",
                                      STACKGAME_ASSET_DIR, "--data-dir", dir_.string()};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    ScratchDir scratch_{"stackgame-kill"};
    const fs::path dir_ = scratch_.path();
};

TEST_F(KillDurability, EveryReturnedSetSurvivesAKillAndTheNextStartSucceeds) {
    constexpr int kKills = 60;
    std::mt19937 rng(20261224);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    // key -> the value of its last set that returned; and one set that may be in flight.
    std::map<std::string, int> acked;
    int counter = 0;
    int kills = 0, setsChecked = 0, lost = 0, corrupt = 0, matchesReported = 0;
    long long gamesAtLeast = 0;

    for (int round = 0; round < kKills; ++round) {
        const bool matchRound = round % 2 == 1;
        std::optional<std::pair<std::string, int>> inFlight;
        {
            Child child(matchRound ? Game({"--matches", "1000", "--seed", std::to_string(round)})
                                   : Game({"--automation", "--seed", std::to_string(round)}));
            ASSERT_TRUE(child.started());
            // Most kills land in play, some while the game starts and opens its store.
            const bool early = uniform(0, 9) == 0;
            std::optional<Killer> killer;
            if (early) killer.emplace(child, std::chrono::milliseconds(uniform(0, 400)));
            if (matchRound) {
                if (!early) killer.emplace(child, std::chrono::milliseconds(uniform(300, 4000)));
                while (auto line = child.ReadLine()) {
                    if (line->rfind("match ", 0) == 0) {
                        ++matchesReported;
                        ++gamesAtLeast;
                    }
                }
            } else {
                // The first answer: the game is up, its store open.
                bool up = child.Send(R"({"cmd":"click","name":"StartBtn"})") && child.ReadLine().has_value();
                // The start after the previous kill must succeed.
                if (!early) {
                    EXPECT_TRUE(up) << "round " << round << ": the game did not start";
                }
                if (up && !early) killer.emplace(child, std::chrono::milliseconds(uniform(20, 1500)));
                while (up) {
                    std::string cmd;
                    std::optional<std::pair<std::string, int>> set;
                    const int pick = uniform(0, 9);
                    if (pick < 6) {
                        set.emplace("durable." + std::to_string(uniform(0, 15)), ++counter);
                        cmd = Json{{"cmd", "prefs"}, {"set", set->first}, {"int", set->second}}.dump();
                    } else if (pick < 9) {
                        cmd = Json{{"cmd", "frames"}, {"n", uniform(1, 20)}}.dump();
                    } else {
                        cmd = Json{
                            {"cmd", "pointer"},
                            {"phase", uniform(0, 1) ? "down" : "up"},
                            {"x", uniform(100, 440)},
                            {"y",
                             835}}.dump();
                    }
                    if (set) inFlight = set;
                    if (!child.Send(cmd)) break;
                    auto answer = child.ReadLine();
                    if (!answer) break;
                    if (set) {
                        Json a = Json::parse(*answer, nullptr, false);
                        ASSERT_TRUE(a.is_object() && a.value("ok", false)) << *answer;
                        acked[set->first] = set->second;
                        inFlight.reset();
                    }
                }
            }
            killer.reset();
            child.Kill();
            EXPECT_EQ(child.Reap(), -1) << "round " << round << ": the game ended by itself";
            ++kills;
        }

        const fs::path store = dir_ / "prefs.db";
        if (!fs::exists(store)) {
            // Killed before the store was first made: nothing can have been set yet.
            EXPECT_TRUE(acked.empty() && matchesReported == 0) << "round " << round << ": the store is gone";
            continue;
        }
        StoreCheck s = ReadStore(store);
        if (!s.opened || s.integrity != "ok" || MovedAside(dir_)) {
            ++corrupt;
            ADD_FAILURE() << "round " << round << ": store damaged: " << s.integrity;
        }
        for (const auto& [key, value] : acked) {
            ++setsChecked;
            auto it = s.values.find(key);
            const bool kept =
                it != s.values.end() &&
                (it->second == std::to_string(value) ||
                 (inFlight && inFlight->first == key && it->second == std::to_string(inFlight->second)));
            if (!kept) {
                ++lost;
                ADD_FAILURE() << "round " << round << ": " << key << " lost: had " << value << ", now "
                              << (it == s.values.end() ? std::string("nothing") : it->second);
            }
        }
        // The in-flight value, if it landed, is now the one to keep.
        if (inFlight && s.values[inFlight->first] == std::to_string(inFlight->second))
            acked[inFlight->first] = inFlight->second;
        if (gamesAtLeast > 0) {
            ++setsChecked;
            const long long games = s.values.count("NumGames") ? std::stoll(s.values["NumGames"]) : 0;
            if (games < gamesAtLeast) {
                ++lost;
                ADD_FAILURE() << "round " << round << ": " << gamesAtLeast << " matches reported, NumGames "
                              << games;
            }
            gamesAtLeast = games;
        }
    }

    // The start after the last kill opens the store as it is.
    Child last(Game({"--automation"}));
    ASSERT_TRUE(last.started());
    ASSERT_TRUE(last.Send(R"({"cmd":"prefs","get":"durable.0"})"));
    auto answer = last.ReadLine();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(Json::parse(*answer, nullptr, false).value("ok", false)) << *answer;
    ASSERT_TRUE(last.Send(R"({"cmd":"quit"})"));
    last.ReadLine();
    EXPECT_EQ(last.Reap(), 0);
    EXPECT_FALSE(MovedAside(dir_));

    std::printf(
        "kill durability: %d kills, %d sets checked, %d values lost, %d corrupt stores, %d matches "
        "reported\n",
        kills, setsChecked, lost, corrupt, matchesReported);
    RecordProperty("kills", kills);
    RecordProperty("sets_checked", setsChecked);
    EXPECT_EQ(kills, kKills);
    EXPECT_GT(setsChecked, kKills);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(corrupt, 0);
}

}  // namespace
