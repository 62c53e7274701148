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

}  // namespace
