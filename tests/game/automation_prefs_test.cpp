// The automation prefs command on the real store: a line that both gets and
// sets is refused whole (the set used to be dropped without a word), and
// nothing is written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/Automation.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/runtime_test.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

// A fresh runtime: its own in-memory store.
class AutomationPrefs : public testsupport::RuntimeTest {
  protected:
    Json Ask(const std::string& line) { return Json::parse(automation.HandleLine(line)); }
    Automation automation;
};

TEST_F(AutomationPrefs, GetAndSetTogetherIsAnErrorAndWritesNothing) {
    PlayerPrefs::SetInt("Gold", 5);
    for (const char* line : {
             R"({"cmd":"prefs","get":"Gold","set":"Gold","int":77})",
             R"({"cmd":"prefs","set":"Gold","get":"Gold","int":77})",
             R"({"cmd":"prefs","get":"Other","set":"Gold","string":"x"})",
             R"({"cmd":"prefs","get":"Gold","set":"Fresh","float":1.5})",
         }) {
        Json a = Ask(line);
        EXPECT_EQ(a, (Json{{"ok", false}, {"error", "prefs takes 'get' or 'set', not both"}})) << line;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 5);
    EXPECT_FALSE(PlayerPrefs::HasKey("Fresh"));

    // Each on its own still works.
    EXPECT_EQ(Ask(R"({"cmd":"prefs","set":"Gold","int":77})"), (Json{{"ok", true}, {"key", "Gold"}}));
    EXPECT_EQ(Ask(R"({"cmd":"prefs","get":"Gold"})"), (Json{{"ok", true}, {"key", "Gold"}, {"int", 77}}));
}

// Where the platform keeps nothing past the run (a browser with no storage for
// the page), a set takes effect for the run but its answer says it is not kept,
// of every type; once the platform keeps the files again, sets answer ok.
TEST_F(AutomationPrefs, ASetThePlatformDoesNotKeepSaysSo) {
    const std::string why = "the browser gives this page no storage (no IndexedDB)";
    PlayerPrefs::SetUnkept(why);
    struct Case {
        const char* line;
        const char* key;
    };
    for (const Case& c : {Case{R"({"cmd":"prefs","set":"Gold","int":400})", "Gold"},
                          Case{R"({"cmd":"prefs","set":"Volume","float":0.5})", "Volume"},
                          Case{R"({"cmd":"prefs","set":"Name","string":"x"})", "Name"}}) {
        EXPECT_EQ(
            Ask(c.line),
            (Json{{"ok", false}, {"error", std::string("'") + c.key + "' is set for this run only: " + why}}))
            << c.line;
        EXPECT_TRUE(PlayerPrefs::HasKey(c.key)) << "the run still sees " << c.key;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 400);
    // A refused line is refused as before, not answered as unkept.
    EXPECT_EQ(Ask(R"({"cmd":"prefs","set":"Gold"})")["error"],
              "a set needs one of 'int' (whole number), 'float' (number) or 'string'");

    PlayerPrefs::SetUnkept("");
    EXPECT_EQ(Ask(R"({"cmd":"prefs","set":"Gold","int":401})"), (Json{{"ok", true}, {"key", "Gold"}}));
}

}  // namespace
