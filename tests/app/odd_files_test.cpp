// What lies in the data folder beside the store may be anything: a folder, a
// FIFO or a device at settings.json or analytics.jsonl gives one warning and
// the game goes on without that file, never an abort or a start that waits
// for ever.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analytics/ICMgr_JsonLines.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/NetSettings.h"
#include "platform/OppoSDK.h"
#include "support/case_name.h"
#include "support/fifo_guard.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class OddDataFiles : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty()) << "no scratch folder";
        token_ = engine::Debug::AddLogHandler(
            [this](const std::string& msg, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Error && type != engine::LogType::Warning) return;
                std::lock_guard lock(m_);
                lines_.push_back(msg);
            });
    }
    void TearDown() override { engine::Debug::RemoveLogHandler(token_); }
    std::vector<std::string> TakeLines() {
        std::lock_guard lock(m_);
        return std::exchange(lines_, {});
    }
    testsupport::ScratchDir scratch_{"odd-data-files"};
    const std::string dir_ = scratch_.path().string();
    int token_ = 0;
    std::mutex m_;
    std::vector<std::string> lines_;
};

struct Oddity {
    const char* what;  // as the warning says it
    // Puts it at the path; a FIFO comes with a guard that lets a blocked open go.
    std::function<void(const std::string& path, std::optional<testsupport::FifoGuard>& fifo)> make;
};

const Oddity kOddities[] = {
    {"a folder", [](const std::string& p, auto&) { fs::create_directory(p); }},
    {"a FIFO", [](const std::string& p, auto& fifo) { fifo.emplace(p); }},
    {"a device", [](const std::string& p, auto&) { fs::create_symlink("/dev/null", p); }},
};

// Both readers of settings.json: the service addresses and the channel settings.
TEST_F(OddDataFiles, SettingsThatAreNotAFileGiveOneWarningAndTheDefaults) {
    for (const Oddity& o : kOddities) {
        SCOPED_TRACE(o.what);
        const std::string path = dir_ + "/" + CaseName(o.what) + "-settings.json";
        std::optional<testsupport::FifoGuard> fifo;
        o.make(path, fifo);
        std::optional<NetSettings> net;
        std::optional<OppoSDK::Settings> oppo;
        EXPECT_NO_THROW(net = NetSettings::Read(path));
        EXPECT_NO_THROW(oppo = OppoSDK::ReadSettings(path));
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "a reader waited on the FIFO until the guard opened it";
        }
        ASSERT_TRUE(net && oppo);
        EXPECT_EQ(net->GameDataHost, "");
        EXPECT_EQ(oppo->AppKey, "");
        EXPECT_EQ(oppo->UserInfoHost, "");
        auto lines = TakeLines();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_THAT(lines[0], HasSubstr(path + ": " + o.what));
    }
}

TEST_F(OddDataFiles, AnAnalyticsFileThatIsNotAFileGivesOneWarningAndNoEvents) {
    for (const Oddity& o : kOddities) {
        SCOPED_TRACE(o.what);
        const std::string data = dir_ + "/" + CaseName(o.what);
        fs::create_directories(data);
        ASSERT_TRUE(engine::PlayerPrefs::Open(data));
        std::optional<testsupport::FifoGuard> fifo;
        o.make(data + "/analytics.jsonl", fifo);
        InformationCollection::ICJsonLinesConfig cfg;
        InformationCollection::ICMgr_JsonLines adapter;
        adapter.Init(cfg);
        adapter.SendEvent("play");
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the adapter waited on the FIFO until the guard opened it";
        }
        EXPECT_EQ(adapter.Path(), "");
        auto lines = TakeLines();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_THAT(lines[0], HasSubstr(data + "/analytics.jsonl: " + o.what));
        engine::PlayerPrefs::Close();
    }
}

}  // namespace
