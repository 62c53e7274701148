// A kill while a player action is being written leaves all of it or none of
// it in the store: a purchase, a dial award, a match result. Each kind is first
// rehearsed on a copy of one record: the commands up to the action, the record
// just before and just after it, and how long the command that writes it takes.
// Then the same commands play again on fresh copies (a seeded game given the
// same commands plays the same) and the game is killed at a random moment
// within that command. After every kill the watched keys must read as before or
// as after the action, never a mix.
//
// A fourth kind holds the store from another process while the game changes
// values (each refused and kept), lets go, and kills the game right after one
// more frame: every change must have landed in that frame.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "durability/kill_harness.h"

using Json = nlohmann::json;
using namespace killtest;
using Clock = std::chrono::steady_clock;

namespace {

using Values = std::map<std::string, std::string>;

// One command and its answer; none when the game is gone.
std::optional<Json> Ask(Child& child, const Json& cmd) {
    if (!child.Send(cmd.dump())) return std::nullopt;
    auto line = child.ReadLine();
    if (!line) return std::nullopt;
    Json a = Json::parse(*line, nullptr, false);
    if (a.is_discarded()) return std::nullopt;
    return a;
}

// The record every round starts from: played before (no first-match lock), a
// streak running, gold for the 800 skin.
void SeedStore(const fs::path& dir) {
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
        "INSERT INTO prefs VALUES('Gold','int',1000),('NumGames','int',3),('winNum','int',2),"
        "('choosePlayerSkin','int',1001),('chooseBrickSkin','int',2001);";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// What a kind of action is: the keys it changes, which of them compare by presence only (a
// time of day differs from run to run), and how to drive the game up to it.
struct Action {
    const char* name;
    std::vector<std::string> keys;
    std::set<std::string> presenceOnly;
    // Plays up to the action, sending each command through `send` (which records it), and
    // returns the command that writes it; `trim`: how many of the last commands sent were the
    // action already (frames stepped one at a time until it showed).
    struct Lead {
        Json action;
        int trim = 0;
    };
    std::function<std::optional<Lead>(Child&, const std::function<std::optional<Json>(const Json&)>&)> lead;
};

Values Watched(const Action& a, const StoreCheck& s) {
    Values v;
    for (const std::string& k : a.keys) {
        auto it = s.values.find(k);
        std::string text = it == s.values.end() ? "" : it->second;
        if (a.presenceOnly.count(k)) text = text.empty() ? "" : "set";
        v[k] = text;
    }
    return v;
}

std::string Show(const Values& v) {
    std::string out;
    for (const auto& [k, x] : v) out += k + "=" + (x.empty() ? "-" : x) + " ";
    return out;
}

// A rehearsal: the commands before the action, the action's own command and its length, and the
// watched keys before and after.
struct Rehearsal {
    std::vector<Json> lead;
    Json action;
    Clock::duration length{};
    Values before, after;
};

class ActionKill : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(root_.empty()) << "no scratch folder"; }
    fs::path FreshDir() {
        fs::path dir = root_ / std::to_string(++dirs_);
        SeedStore(dir);
        return dir;
    }
    static std::vector<std::string> Game(const fs::path& dir, int seed) {
        return {STACKGAME_BINARY,    "--headless", "--quiet",    "--automation", "--assets",
                STACKGAME_ASSET_DIR, "--data-dir", dir.string(), "--seed",       std::to_string(seed)};
    }

    // Two runs: one finds the commands up to the action, one plays them again and measures it
    // (so it also shows that the replay reaches the action where the first run did).
    std::optional<Rehearsal> Rehearse(const Action& a, int seed) {
        Rehearsal r;
        {
            Child child(Game(FreshDir(), seed));
            if (!child.started()) return std::nullopt;
            auto send = [&](const Json& cmd) {
                r.lead.push_back(cmd);
                return Ask(child, cmd);
            };
            auto found = a.lead(child, send);
            if (!found || found->trim > static_cast<int>(r.lead.size())) return std::nullopt;
            r.lead.resize(r.lead.size() - static_cast<size_t>(found->trim));
            r.action = found->action;
        }
        const fs::path dir = FreshDir();
        {
            Child child(Game(dir, seed));
            if (!child.started()) return std::nullopt;
            for (const Json& cmd : r.lead)
                if (!Ask(child, cmd)) return std::nullopt;
            // Quiet between commands: nothing is being written now.
            r.before = Watched(a, ReadStore(dir / "prefs.db"));
            const auto start = Clock::now();
            auto answer = Ask(child, r.action);
            r.length = Clock::now() - start;
            if (!answer || !answer->value("ok", false)) return std::nullopt;
            // What the action leaves once it has played out: a part written later (the reward
            // of a result whose window opens a moment after the decision) would show as a mix.
            if (!Ask(child, {{"cmd", "frames"}, {"n", 300}})) return std::nullopt;
            r.after = Watched(a, ReadStore(dir / "prefs.db"));
            Ask(child, {{"cmd", "quit"}});
            child.Reap();
        }
        if (r.before == r.after) return std::nullopt;  // the action wrote nothing: no test
        return r;
    }

    // Rounds of kills: `seeds` rehearsals, `killsPerSeed` kills each. A seed whose game never
    // reaches the action, or whose action changes none of the watched keys (a dial's props land
    // later, with the hall's flight), is passed over.
    void Run(const Action& a, int seeds, int killsPerSeed) {
        std::mt19937 rng(20270104);
        int kills = 0, before = 0, after = 0, mixed = 0, damaged = 0, used = 0;
        for (int seed = 100; used < seeds; ++seed) {
            ASSERT_LT(seed, 100 + 4 * seeds) << a.name << ": too few seeds reach the action";
            auto r = Rehearse(a, seed);
            if (!r) continue;
            ++used;
            for (int k = 0; k < killsPerSeed; ++k) {
                const fs::path dir = FreshDir();
                {
                    Child child(Game(dir, seed));
                    ASSERT_TRUE(child.started());
                    for (const Json& cmd : r->lead) ASSERT_TRUE(Ask(child, cmd).has_value()) << cmd.dump();
                    // Anywhere within the action's command, a little past it too.
                    const auto span =
                        std::chrono::duration_cast<std::chrono::microseconds>(r->length) * 3 / 2;
                    std::uniform_int_distribution<long long> at(0, std::max<long long>(span.count(), 1));
                    Killer killer(child, std::chrono::microseconds(at(rng)));
                    if (child.Send(r->action.dump())) child.ReadLine();
                    killer.Strike();  // the answer may come first; the kill lands all the same
                    child.Reap();
                    ++kills;
                }
                StoreCheck st = ReadStore(dir / "prefs.db");
                if (!st.opened || st.integrity != "ok" || MovedAside(dir)) {
                    ++damaged;
                    ADD_FAILURE() << a.name << ": store damaged: " << st.integrity;
                    continue;
                }
                const Values now = Watched(a, st);
                if (now == r->before) {
                    ++before;
                } else if (now == r->after) {
                    ++after;
                } else {
                    ++mixed;
                    ADD_FAILURE() << a.name << " (seed " << seed
                                  << "): half of it stored\n  before: " << Show(r->before)
                                  << "\n  after:  " << Show(r->after) << "\n  stored: " << Show(now);
                }
            }
        }
        std::printf("%s: %d kills, %d before it, %d after it, %d half stored, %d damaged stores\n", a.name,
                    kills, before, after, mixed, damaged);
        RecordProperty("kills", kills);
        EXPECT_EQ(kills, seeds * killsPerSeed);
        EXPECT_EQ(mixed, 0);
        EXPECT_EQ(damaged, 0);
        // The kills straddle the write: some land before it, some after.
        EXPECT_GT(before, 0);
        EXPECT_GT(after, 0);
    }

    ScratchDir scratch_{"stackgame-action-kill"};
    const fs::path root_ = scratch_.path();
    int dirs_ = 0;
};

using Send = std::function<std::optional<Json>(const Json&)>;

// The action of a frame found by stepping: four frames from two before the one it showed in,
// the last three single steps taken back out of the lead.
Action::Lead AroundTheLastFrame() {
    return {Json{{"cmd", "frames"}, {"n", 4}}, 3};
}

// Single frames until `done` holds, at most `limit`.
std::optional<Action::Lead> FramesUntil(const Send& send, Child& child,
                                        const std::function<bool(Child&)>& done, int limit) {
    for (int stepped = 0; stepped < limit; ++stepped) {
        if (done(child)) return stepped >= 3 ? std::optional(AroundTheLastFrame()) : std::nullopt;
        if (!send({{"cmd", "frames"}, {"n", 1}})) return std::nullopt;
    }
    return std::nullopt;
}

// The status read without recording (state changes nothing).
std::string Status(Child& child) {
    auto s = Ask(child, {{"cmd", "state"}});
    return s ? s->value("status", "") : "";
}

bool PlayersTurn(Child& child) {
    auto s = Ask(child, {{"cmd", "state"}});
    if (!s) return false;
    for (const Json& c : (*s)["competitors"])
        if (c.value("isPlayer", false)) return c.value("status", "") == "TurnOn";
    return false;
}

bool Shown(Child& child, const std::string& name) {
    auto f = Ask(child, {{"cmd", "find"}, {"name", name}});
    return f && f->value("found", false) && f->value("active", false);
}

}  // namespace

TEST_F(ActionKill, APurchaseIsStoredWholeOrNotAtAll) {
    Action purchase{
        "purchase",
        {"Gold", "choosePlayerSkin", "ZelmoraPlayerSkin1005"},
        {},
        [](Child& child, const Send& send) -> std::optional<Action::Lead> {
            send({{"cmd", "click"}, {"name", "UIHall/skin"}});
            send({{"cmd", "frames"}, {"n", 30}});
            send({{"cmd", "click"}, {"name", "UISkin/Panel/Tabs/PlayerTab"}});
            send({{"cmd", "frames"}, {"n", 10}});
            // The cell that shows the 800-gold skin (1005 in the shipped configuration).
            auto texts = Ask(child, {{"cmd", "texts"}});
            if (!texts) return std::nullopt;
            for (const Json& item : (*texts)["items"]) {
                const std::string path = item.value("path", "");
                if (item.value("text", "") != "800" || path.find("/Content/Cell") == std::string::npos)
                    continue;
                const std::string cell = path.substr(0, path.find("/Plate/"));
                send({{"cmd", "click"}, {"name", cell.substr(0, cell.find("/UnLock/"))}});
                return Action::Lead{{{"cmd", "click"}, {"name", "UISkin/Panel/BuyWrap/buyBtn"}}, 0};
            }
            return std::nullopt;
        }};
    Run(purchase, 10, 5);
}

TEST_F(ActionKill, ADialAwardIsStoredWholeOrNotAtAll) {
    Action dial{"dial award",
                {"Gold", "todayTurnPanNum", "doubleGoldAllTime", "StartDoubleGoldTime",
                 "ZelmoraPlayerSkin1002", "ZelmoraPlayerSkin1003", "ZelmoraPlayerSkin1004"},
                {"StartDoubleGoldTime"},
                [](Child& child, const Send& send) -> std::optional<Action::Lead> {
                    send({{"cmd", "click"}, {"name", "dial"}});
                    send({{"cmd", "frames"}, {"n", 5}});
                    send({{"cmd", "click"}, {"name", "UIDial/Panel/turn"}});
                    // The award is paid as the dial closes.
                    return FramesUntil(
                        send, child, [](Child& c) { return !Shown(c, "UIDial"); }, 1200);
                }};
    Run(dial, 10, 5);
}

TEST_F(ActionKill, AMatchResultIsStoredWholeOrNotAtAll) {
    Action result{
        "match result",
        {"NumGames", "Gold", "Experience", "winNum", "Grade"},
        {},
        [](Child& child, const Send& send) -> std::optional<Action::Lead> {
            send({{"cmd", "click"}, {"name", "StartBtn"}});
            // The player drops far to the side until the match is decided.
            for (int frame = 0, sinceDrop = 0; frame < 6000; ++frame, ++sinceDrop) {
                if (Status(child) != "Play")
                    return sinceDrop >= 3 ? std::optional(AroundTheLastFrame()) : std::nullopt;
                if (PlayersTurn(child)) {
                    auto joy = Ask(child, {{"cmd", "find"}, {"name", "UIPlay/JoystickArea/JoyStick"}});
                    if (!joy || !(*joy)["rect"].is_array()) return std::nullopt;
                    const Json& rc = (*joy)["rect"];
                    const int cx = rc[0].get<int>() + rc[2].get<int>() / 2;
                    const int cy = rc[1].get<int>() + rc[3].get<int>() / 2;
                    send({{"cmd", "pointer"}, {"phase", "down"}, {"x", cx}, {"y", cy}});
                    for (int i = 1; i <= 10; ++i) {
                        send({{"cmd", "frames"}, {"n", 2}});
                        send({{"cmd", "pointer"}, {"phase", "move"}, {"x", cx + 25 * i}, {"y", cy}});
                    }
                    send({{"cmd", "frames"}, {"n", 2}});
                    send({{"cmd", "pointer"}, {"phase", "up"}, {"x", cx + 250}, {"y", cy}});
                    sinceDrop = 0;
                }
                send({{"cmd", "frames"}, {"n", 1}});
            }
            return std::nullopt;
        }};
    Run(result, 10, 5);
}

// Another process holds the store while the game changes values: each change is refused and
// kept. Once it lets go, one frame writes them all: a kill right after that frame loses none.
TEST_F(ActionKill, ChangesRefusedWhileAnotherProcessHeldTheStoreLandInTheNextFrame) {
    constexpr int kKills = 50;
    std::mt19937 rng(20270105);
    int kills = 0, lost = 0, refused = 0;
    for (int round = 0; round < kKills; ++round) {
        const fs::path dir = FreshDir();
        std::map<std::string, int> set;
        {
            Child child(Game(dir, round));
            ASSERT_TRUE(child.started());
            ASSERT_TRUE(Ask(child, {{"cmd", "frames"}, {"n", 2}}).has_value());
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            const int changes = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int i = 0; i < changes; ++i) {
                const std::string key = "held." + std::to_string(i);
                const int value = round * 10 + i;
                auto a = Ask(child, {{"cmd", "prefs"}, {"set", key}, {"int", value}});
                ASSERT_TRUE(a.has_value());
                if (!a->value("ok", true)) ++refused;
                set[key] = value;
                Ask(child, {{"cmd", "frames"}, {"n", std::uniform_int_distribution<int>(0, 3)(rng)}});
            }
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            ASSERT_TRUE(Ask(child, {{"cmd", "frames"}, {"n", 1}}).has_value());
            Killer killer(child, std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
            Ask(child, {{"cmd", "frames"}, {"n", 1}});
            killer.Strike();
            child.Reap();
            ++kills;
        }
        StoreCheck st = ReadStore(dir / "prefs.db");
        ASSERT_TRUE(st.opened && st.integrity == "ok") << st.integrity;
        for (const auto& [key, value] : set)
            if (st.values[key] != std::to_string(value)) {
                ++lost;
                ADD_FAILURE() << "round " << round << ": " << key << " lost: set " << value << ", stored '"
                              << st.values[key] << "'";
            }
    }
    std::printf("store held by another process: %d kills, %d changes refused while held, %d lost\n", kills,
                refused, lost);
    EXPECT_EQ(kills, kKills);
    EXPECT_GT(refused, kKills) << "the other process's lock must refuse the changes";
    EXPECT_EQ(lost, 0);
}
