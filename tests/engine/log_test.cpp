// What the console prints by default and when verbose; handlers see every line either way.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::LogType;
namespace Debug = engine::Debug;

namespace {

// Runs the table twice, first with the console at its default detail and then verbose, capturing
// stderr around one write at a time. The console switches and the handler list outlive the test,
// so it puts them back at its end.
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
    const int token =
        Debug::AddLogHandler([&](const std::string&, const std::string&, LogType t) { seen.push_back(t); });
    const bool wasEnabled = Debug::ConsoleEnabled();
    Debug::SetConsoleEnabled(true);
    for (bool verbose : {false, true}) {
        Debug::SetConsoleVerbose(verbose);
        for (const Case& c : cases) {
            // Cleared before the write, so the comparison with a one-element list also proves that
            // the handler ran exactly once.
            seen.clear();
            testing::internal::CaptureStderr();
            Debug::Write(c.type, "line", c.detail);
            const std::string out = testing::internal::GetCapturedStderr();
            // Asks whether something was printed, not what. An Error of Fine detail expects
            // silence in the first pass and output in the second.
            EXPECT_EQ(!out.empty(), verbose ? c.verbose : c.byDefault)
                << "type " << static_cast<int>(c.type) << ", detail " << static_cast<int>(c.detail)
                << (verbose ? ", verbose" : "");
            EXPECT_EQ(seen, std::vector<LogType>{c.type}) << "the handler keeps the level";
        }
    }
    // Verbose is still on from the last pass, so the empty capture below shows that the enabled
    // switch outranks it.
    Debug::SetConsoleEnabled(false);
    testing::internal::CaptureStderr();
    Debug::LogError("muted");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Debug::SetConsoleVerbose(false);
    Debug::SetConsoleEnabled(wasEnabled);
    // The handler writes into a local vector by reference, so it has to be gone before the test
    // returns.
    Debug::RemoveLogHandler(token);
}

}  // namespace

namespace {

// Cut lines keep their start and end whole, fit the limit and never split a character.
TEST(LogShortLine, CutsLongMessagesInTheMiddleBetweenCharacters) {
    const std::string longAscii =
        "Game/UI/UIHall.prefab: object '" + std::string(5000, 'a') + "': field 'x': bad";
    std::string longChinese = "Game/UI/窗口.prefab: ";
    for (int i = 0; i < 2000; ++i) longChinese += "叠叠乐";
    longChinese += ": 坏了";
    struct Case {
        const char* what;
        std::string message;
        size_t limit;
    } cases[] = {
        {"short", "Game/Cfg/TaskCfg.asset: malformed JSON", Debug::kLineLimit},
        {"at the limit", std::string(Debug::kLineLimit, 'x'), Debug::kLineLimit},
        {"long", longAscii, Debug::kLineLimit},
        {"long, three-byte characters", longChinese, Debug::kLineLimit},
        {"long, a small limit", longChinese, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = Debug::ShortLine(c.message, c.limit);
        if (c.message.size() <= c.limit) {
            EXPECT_EQ(line, c.message);
            continue;
        }
        EXPECT_LE(line.size(), c.limit);
        // A cut inside a three-byte character gives up at most two bytes, so both sides together
        // lose at most four: with a limit of 40 the line has 36 to 40 bytes.
        EXPECT_GE(line.size(), c.limit - 4);  // at most one character short at each side of the cut
        const size_t gap = line.find(" \u2026 ");
        ASSERT_NE(gap, std::string::npos) << line;
        // The mark is five bytes long in UTF-8: a space, three bytes for the ellipsis and a space.
        const std::string head = line.substr(0, gap), tail = line.substr(gap + 5);
        EXPECT_EQ(c.message.rfind(head, 0), 0u) << line;
        EXPECT_EQ(c.message.compare(c.message.size() - tail.size(), tail.size(), tail), 0) << line;
        // Whole UTF-8 characters on both sides: neither part starts with a continuation byte,
        // and the head ends where a character does.
        auto continuation = [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; };
        EXPECT_FALSE(continuation(tail[0])) << line;
        // Looks at the byte that followed the head in the original message. A continuation byte
        // there would mean that the head stops in the middle of a character.
        EXPECT_FALSE(continuation(c.message[head.size()])) << line;
    }
}

}  // namespace
