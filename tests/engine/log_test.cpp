// What the console prints by default and when verbose; handlers see every line either way.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::LogType;
namespace Debug = engine::Debug;

namespace {

// Writes each pair of level and detail twice, first quiet and then verbose, while stderr is
// captured, so the console's output and the handler's copy are checked from the same call. The
// console switches are global, so every case in a pass runs under the setting made at its start.
TEST(LogConsole, ByDefaultOnlyProblemsOfNormalDetailArePrinted) {
    struct Case {
        LogType type;
        Debug::Detail detail;
        bool byDefault, verbose;
    };
    const Case cases[] = {
        {LogType::Log, Debug::Detail::Normal, false, true},
        {LogType::Log, Debug::Detail::Fine, false, true},
        {LogType::Warning, Debug::Detail::Normal, true, true},
        {LogType::Error, Debug::Detail::Normal, true, true},
        {LogType::Error, Debug::Detail::Fine, false, true},  // progress texts logged at error level
        {LogType::Exception, Debug::Detail::Normal, true, true},
    };
    std::vector<LogType> seen;
    // The lambda holds seen by reference, so it must be removed by this token before the vector
    // goes out of scope.
    const int token =
        Debug::AddLogHandler([&](const std::string&, const std::string&, LogType t) { seen.push_back(t); });
    const bool wasEnabled = Debug::ConsoleEnabled();
    Debug::SetConsoleEnabled(true);
    for (bool verbose : {false, true}) {
        Debug::SetConsoleVerbose(verbose);
        for (const Case& c : cases) {
            // Emptied for each case, so the comparison below proves exactly one delivery per
            // write.
            seen.clear();
            testing::internal::CaptureStderr();
            Debug::Write(c.type, "line", c.detail);
            const std::string out = testing::internal::GetCapturedStderr();
            EXPECT_EQ(!out.empty(), verbose ? c.verbose : c.byDefault)
                << "type " << static_cast<int>(c.type) << ", detail " << static_cast<int>(c.detail)
                << (verbose ? ", verbose" : "");
            EXPECT_EQ(seen, std::vector<LogType>{c.type}) << "the handler keeps the level";
        }
    }
    Debug::SetConsoleEnabled(false);
    // Verbose is still on from the last pass, so silence here shows that the disabled console wins
    // over verbosity.
    testing::internal::CaptureStderr();
    Debug::LogError("muted");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Debug::SetConsoleVerbose(false);
    Debug::SetConsoleEnabled(wasEnabled);
    Debug::RemoveLogHandler(token);
}

}  // namespace
