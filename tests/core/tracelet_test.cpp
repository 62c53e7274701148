/*
 * Tests a logger that filters by bitmask, and a collector that hands platform log lines to a
 * writer thread. The filter tests set a mask, log under various keys and compare what a handler on
 * engine::Debug received, prefix and level included. The collector tests send lines through
 * engine::Debug or straight into OnLogMessageThread, then read what the sink or the file got.
 * Writing happens on another thread, so they release the collector before reading. The mask, the
 * key names and the installed collector are static state of Tracelet, so the fixture sets names
 * and mask for itself.
 */
#include "core/Tracelet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/quiet_console.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"
#include "support/trace_channels.h"

namespace {

// The defaulted equality compares text and type together, so a whole vector of captures can be
// checked in one EXPECT_EQ, order included.
struct Captured {
    std::string text;
    engine::LogType type;
    bool operator==(const Captured&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print mismatches; the level
// shows as its number.
std::ostream& operator<<(std::ostream& os, const Captured& c) {
    return os << static_cast<int>(c.type) << ":" << c.text;
}

// Catches what reaches the platform log, with the console muted.
class LogCapture {
  public:
    // Registers in the constructor body, when the members already exist, so a line that arrives at
    // once finds a live mutex and vector. The handler holds this, so the object must stay where it
    // is until the destructor removes it.
    LogCapture() {
        token_ =
            engine::Debug::AddLogHandler([this](const std::string& c, const std::string&, engine::LogType t) {
                std::lock_guard lock(mutex_);
                lines_.push_back({c, t});
            });
    }
    // The destructor body runs before the members are destroyed, so the handler is gone before the
    // vector it writes to.
    ~LogCapture() { engine::Debug::RemoveLogHandler(token_); }
    std::vector<Captured> Take() {
        std::lock_guard lock(mutex_);
        // Leaves the list empty, so each call returns just the lines logged since the previous
        // one.
        return std::exchange(lines_, {});
    }

  private:
    // Declared first and so destroyed last: the console stays muted for as long as the handler is
    // registered.
    testsupport::QuietConsole quiet_;
    int token_;
    std::mutex mutex_;
    std::vector<Captured> lines_;
};

// Bit 31, the highest bit a uint32_t key can carry; the value does not fit a signed 32-bit int.
constexpr uint32_t kTopBit = 2147483648u;

class TraceletTest : public testsupport::RuntimeTest {
  protected:
    // Names the keys directly, so prefixes such as "[tmo]" do not depend on LogHelper::Init having
    // run.
    void SetUp() override {
        Tracelet::AddKeyInfo(LogHelper::TMO, "tmo");
        Tracelet::AddKeyInfo(LogHelper::KVE, "kve");
        Tracelet::AddKeyInfo(LogHelper::ZAD, "zad");
        Tracelet::AddKeyInfo(LogHelper::Net, "net");
    }
    // Starts with the mask at zero. A test that expects output has to open channels itself,
    // through SetLogActive or LogHelper::Init.
    testsupport::TraceChannels channels_{LogHelper::NOLOG};
    LogCapture capture;
};

TEST_F(TraceletTest, MaskZeroPrintsNothingWhateverTheKey) {
    // Anything ANDed with a zero mask is zero, so key 0, single bits, combined bits and all ones
    // must stay shut alike.
    for (uint32_t key : {0u, 1u, 2u, 3u, 65536u, 131072u, 262144u, kTopBit, 4294967295u}) {
        Tracelet::Log("a", key);
        Tracelet::LogWarning("b", key);
        Tracelet::LogError(std::string("c"), key);
        Tracelet::Log(12, key);
        Tracelet::LogErrorFormat(key, "{0}", 1);
        EXPECT_FALSE(Tracelet::Active(key)) << key;
    }
    EXPECT_TRUE(capture.Take().empty());
}

TEST_F(TraceletTest, KeysAreMatchedAgainstTheMaskBitwise) {
    Tracelet::SetLogActive(1);
    Tracelet::Log("one", LogHelper::TMO);
    Tracelet::Log("two", LogHelper::KVE);
    Tracelet::Log("three", LogHelper::ZAD);  // 3 shares bit 0 with the mask
    EXPECT_EQ(capture.Take(), (std::vector<Captured>{{"[tmo]one", engine::LogType::Log},
                                                     {"[zad]three", engine::LogType::Log}}));

    // Now ZAD passes on its other bit: 3 & 2 = 2, while TMO shares nothing with the mask. One
    // common bit is enough; the mask need not cover the whole key.
    Tracelet::SetLogActive(2);
    Tracelet::Log("one", LogHelper::TMO);
    Tracelet::Log("two", LogHelper::KVE);
    Tracelet::Log("three", LogHelper::ZAD);
    EXPECT_EQ(capture.Take(), (std::vector<Captured>{{"[kve]two", engine::LogType::Log},
                                                     {"[zad]three", engine::LogType::Log}}));
    EXPECT_EQ(Tracelet::LogActive(), 2u);
}

TEST_F(TraceletTest, LevelsAndLineFormat) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    Tracelet::Log("hello", LogHelper::Net);
    Tracelet::LogWarning("careful", LogHelper::Net);
    Tracelet::LogError("broken", LogHelper::Net);
    Tracelet::Log("hello", kTopBit);  // never named
    // The prefix sits directly before the text with no space, and the level is carried by the type
    // alone, not by the text.
    EXPECT_EQ(capture.Take(), (std::vector<Captured>{
                                  {"[net]hello", engine::LogType::Log},
                                  {"[net]careful", engine::LogType::Warning},
                                  {"[net]broken", engine::LogType::Error},
                                  {"[NoName]hello", engine::LogType::Log},
                              }));
    EXPECT_EQ(Tracelet::Key2Name(kTopBit), "NoName");
    EXPECT_EQ(Tracelet::Key2Name(LogHelper::Net), "net");
}

TEST_F(TraceletTest, AddKeyInfoReplacesTheName) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    Tracelet::AddKeyInfo(16, "first");
    // The second registration under key 16 overwrites the first instead of being ignored or
    // appended.
    Tracelet::AddKeyInfo(16, "second");
    Tracelet::Log("x", 16);
    EXPECT_EQ(capture.Take(), (std::vector<Captured>{{"[second]x", engine::LogType::Log}}));
}

struct Vec2 {
    int x, y;
};
// This stream operator is the only way to turn a Vec2 into text here, so the logger has to go
// through it.
std::ostream& operator<<(std::ostream& os, const Vec2& v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
// A scoped enum has neither an implicit conversion nor a stream operator here, so it must be
// logged by its underlying value: On gives "4".
enum class Mode { Off = 0, On = 4 };

TEST_F(TraceletTest, AnyContentIsConvertedToText) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    // A typed null pointer selects the C string path, where it must give empty text and leave just
    // the prefix.
    const char* nothing = nullptr;
    Tracelet::Log(42, LogHelper::Net);
    Tracelet::Log(0.5f, LogHelper::Net);
    Tracelet::Log(true, LogHelper::Net);
    Tracelet::Log(Vec2{1, -2}, LogHelper::Net);
    Tracelet::LogWarning(Mode::On, LogHelper::Net);
    Tracelet::LogError(std::string_view("view"), LogHelper::Net);
    Tracelet::Log(nothing, LogHelper::Net);
    std::vector<std::string> texts;
    for (auto& c : capture.Take()) texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"[net]42", "[net]0.5", "[net]true", "[net](1, -2)", "[net]4",
                                               "[net]view", "[net]"}));
}

TEST_F(TraceletTest, LogErrorFormatFillsNumberedPlaceholders) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    Tracelet::LogErrorFormat(LogHelper::Net, "listener {0} already on {1}", "hall", 7);
    Tracelet::LogErrorFormat(LogHelper::Net, "{1}-{0}-{1}", "a", "b");
    // The specification after the colon reaches the number, so 1/3 becomes 0.33, while Vec2 is
    // turned into text by its stream operator.
    Tracelet::LogErrorFormat(LogHelper::Net, "{0:.2f} and {1}", 1.0 / 3, Vec2{3, 4});
    Tracelet::LogErrorFormat(kTopBit, "plain");
    EXPECT_EQ(capture.Take(), (std::vector<Captured>{
                                  {"[net]listener hall already on 7", engine::LogType::Error},
                                  {"[net]b-a-b", engine::LogType::Error},
                                  {"[net]0.33 and (3, 4)", engine::LogType::Error},
                                  {"[NoName]plain", engine::LogType::Error},
                              }));
}

TEST_F(TraceletTest, LogErrorFormatThatDoesNotFitPrintsTheRawFormat) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    // Five ways to fail with two string arguments: an index past the last one, an unclosed brace,
    // a stray closing brace, a named field, and an integer specification for a string. The message
    // must still come out, as the unformatted text behind the usual prefix.
    for (const char* format : {"{0} {1} {2}", "open {", "close }", "{x}", "{0:d}"}) {
        SCOPED_TRACE(format);
        Tracelet::LogErrorFormat(LogHelper::Net, format, "a", "b");
        EXPECT_EQ(capture.Take(),
                  (std::vector<Captured>{{std::string("[net]") + format, engine::LogType::Error}}));
    }
}

TEST_F(TraceletTest, BracesInAChannelNameAreNotAFormat) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    // Shows that the prefix stays out of the formatting step. Were it joined to the format first,
    // the {0} in the name would be filled as well, giving "[odd5]v=5".
    Tracelet::AddKeyInfo(32, "odd{0}");
    Tracelet::LogErrorFormat(32, "v={0}", 5);
    EXPECT_EQ(capture.Take(), (std::vector<Captured>{{"[odd{0}]v=5", engine::LogType::Error}}));
}

TEST_F(TraceletTest, LogHelperInitNamesAndOpensEveryChannel) {
    // SetUp has already named four keys, so "[c_hot]" and "[sys]" are the prefixes that show Init
    // naming channels. The mask goes from NOLOG to ALLLOG, which also opens the top bit although
    // that key has no name.
    LogHelper::Init();
    EXPECT_EQ(Tracelet::LogActive(), LogHelper::ALLLOG);
    Tracelet::Log("hot", LogHelper::CLIENT_HOT);
    Tracelet::Log("sys", LogHelper::SYS);
    Tracelet::Log("t", LogHelper::TMO);
    Tracelet::Log("k", LogHelper::KVE);
    Tracelet::Log("z", LogHelper::ZAD);
    Tracelet::Log("n", LogHelper::Net);
    Tracelet::Log("top", kTopBit);
    std::vector<std::string> texts;
    for (auto& c : capture.Take()) texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"[c_hot]hot", "[sys]sys", "[tmo]t", "[kve]k", "[zad]z",
                                               "[net]n", "[NoName]top"}));

    Tracelet::SetLogActive(LogHelper::NOLOG);
    Tracelet::Log("quiet", LogHelper::SYS);
    EXPECT_TRUE(capture.Take().empty());
}

// The collector and its writer.

struct SinkRecord {
    // Guards items and threads, which the writer thread fills.
    std::mutex mutex;
    std::vector<LogItem> items;
    std::set<std::thread::id> threads;
    // The returned function holds this, so a record must outlive the collector that uses it; the
    // tests declare the record first.
    LogWriteOut::Sink Sink() {
        return [this](const LogItem& item) {
            std::lock_guard lock(mutex);
            items.push_back(item);
            threads.insert(std::this_thread::get_id());
        };
    }
};

TEST_F(TraceletTest, SafeReleaseWithoutCollectorDoesNothing) {
    // The test means something only if no collector is installed to begin with.
    ASSERT_EQ(Tracelet::WriteOut(), nullptr);
    Tracelet::SafeReleaseWriteOut();
    Tracelet::SafeReleaseWriteOut();
    EXPECT_EQ(Tracelet::WriteOut(), nullptr);
    EXPECT_TRUE(capture.Take().empty());
}

TEST_F(TraceletTest, SafeReleaseStopsTheCollectorOnce) {
    SinkRecord record;
    Tracelet::SetWriteOut(LogWriteOut::Create(record.Sink()));
    ASSERT_NE(Tracelet::WriteOut(), nullptr);
    engine::Debug::Log("kept");
    // Has to drain the queue before it returns: "kept" is checked below without any waiting.
    Tracelet::SafeReleaseWriteOut();
    EXPECT_EQ(Tracelet::WriteOut(), nullptr);
    Tracelet::SafeReleaseWriteOut();
    engine::Debug::Log("after");
    std::lock_guard lock(record.mutex);
    ASSERT_EQ(record.items.size(), 1u);
    EXPECT_EQ(record.items[0].messageString, "kept");
}

TEST_F(TraceletTest, ReplacingTheCollectorReleasesTheOldOne) {
    SinkRecord first, second;
    Tracelet::SetWriteOut(LogWriteOut::Create(first.Sink()));
    LogWriteOut* old = Tracelet::WriteOut();
    engine::Debug::Log("one");
    // Create runs before SetWriteOut lets go of the old collector, so both exist for a moment and
    // their addresses must differ. The old pointer is only compared afterwards, not followed.
    Tracelet::SetWriteOut(LogWriteOut::Create(second.Sink()));
    EXPECT_NE(Tracelet::WriteOut(), old);
    engine::Debug::Log("two");
    // Releases the installed collector as well, so the second record is complete when it is read
    // below.
    LogHelper::OnGameOver();
    EXPECT_EQ(Tracelet::WriteOut(), nullptr);
    ASSERT_EQ(first.items.size(), 1u);
    EXPECT_EQ(first.items[0].messageString, "one");
    ASSERT_EQ(second.items.size(), 1u);
    EXPECT_EQ(second.items[0].messageString, "two");
}

TEST_F(TraceletTest, WriterGetsEveryLineFromFourThreadsThenExits) {
    constexpr int kThreads = 4;
    constexpr int kLines = 250;
    SinkRecord record;
    auto collector = LogWriteOut::Create(record.Sink());
    EXPECT_TRUE(collector->IsOpen);

    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t) {
        // Captures t by value, because the loop changes it while the threads run.
        loggers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                if (i % 3 == 0)
                    engine::Debug::LogWarning("t" + std::to_string(t) + " " + std::to_string(i));
                else
                    engine::Debug::Log("t" + std::to_string(t) + " " + std::to_string(i));
            }
        });
    }
    // Joining before Release means all 1000 lines (4 x 250) were logged while the collector was
    // still open, so a short count is a lost line.
    for (auto& th : loggers) th.join();
    collector->Release();

    EXPECT_FALSE(collector->IsOpen);
    EXPECT_TRUE(collector->WriterFinished());
    EXPECT_EQ(collector->FailedWrites(), 0);
    std::lock_guard lock(record.mutex);
    ASSERT_EQ(record.items.size(), static_cast<size_t>(kThreads * kLines));
    // Each thread's lines arrive in the order it logged them.
    std::map<int, int> next;
    for (const LogItem& item : record.items) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(item.messageString.c_str(), "t%d %d", &t, &i), 2) << item.messageString;
        // The map starts each thread at 0, so its numbers must come as 0, 1, 2 and so on. Lines of
        // different threads may interleave freely.
        EXPECT_EQ(i, next[t]++) << "thread " << t;
        EXPECT_EQ(item.logType, i % 3 == 0 ? engine::LogType::Warning : engine::LogType::Log);
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
    ASSERT_EQ(record.threads.size(), 1u);
    EXPECT_NE(*record.threads.begin(), std::this_thread::get_id());  // written off the logging threads
}

TEST_F(TraceletTest, NothingIsCollectedAfterRelease) {
    SinkRecord record;
    auto collector = LogWriteOut::Create(record.Sink());
    collector->Release();
    collector->Release();  // twice is harmless
    engine::Debug::Log("late");
    collector.reset();
    // Logged after the collector is destroyed: a handler still registered would now call into a
    // freed object.
    engine::Debug::Log("later");
    EXPECT_TRUE(record.items.empty());
}

TEST_F(TraceletTest, ItemCarriesTypeStackAndQueueTime) {
    SinkRecord record;
    auto collector = LogWriteOut::Create(record.Sink());
    // The stamp must be taken when a line is queued, not when it is written. "after" is read
    // before Release drains the queue, so a stamp made by a late writer could fall beyond it.
    const auto before = std::chrono::system_clock::now();
    // Called directly so that the stack trace is a known text.
    collector->OnLogMessageThread("direct", "at Foo()\nat Bar()", engine::LogType::Exception);
    engine::Debug::LogError("via platform");
    const auto after = std::chrono::system_clock::now();
    collector->Release();
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_EQ(record.items[0].messageString, "direct");
    EXPECT_EQ(record.items[0].stackTrace, "at Foo()\nat Bar()");
    EXPECT_EQ(record.items[0].logType, engine::LogType::Exception);
    EXPECT_EQ(record.items[1].messageString, "via platform");
    EXPECT_EQ(record.items[1].logType, engine::LogType::Error);
    for (const LogItem& item : record.items) {
        EXPECT_GE(item.time, before);
        EXPECT_LE(item.time, after);
    }
}

TEST_F(TraceletTest, ThrowingSinkDropsThatItemAndKeepsWriting) {
    std::vector<std::string> written;
    auto collector = LogWriteOut::Create([&](const LogItem& item) {
        // Thrown on the writer thread, where an exception that escaped the thread function would
        // end the process. The collector must catch it, count it and go on to "b".
        if (item.messageString == "bad") throw std::runtime_error("disk full");
        written.push_back(item.messageString);
    });
    engine::Debug::Log("a");
    engine::Debug::Log("bad");
    engine::Debug::Log("b");
    collector->Release();
    EXPECT_EQ(written, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(collector->FailedWrites(), 1);
    EXPECT_TRUE(collector->WriterFinished());
}

class LogFileTest : public TraceletTest {
  protected:
    void SetUp() override {
        TraceletTest::SetUp();
        // A folder of its own: a name built from the seed and an address is the
        // same in two processes when addresses are not randomised.
        ASSERT_FALSE(scratch.path().empty());
        // Just a name at this point; the file appears when CreateFile opens it.
        path = scratch.path() / "tracelet.log";
    }
    // Call it after the collector is released, when its lines are on disk. A missing file gives an
    // empty list.
    std::vector<std::string> ReadLines() {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    testsupport::ScratchDir scratch{"tracelet_test"};
    std::filesystem::path path;
};

TEST_F(LogFileTest, FileWriterAppendsStampedLines) {
    auto collector = LogWriteOut::CreateFile(path.string());
    ASSERT_NE(collector, nullptr);
    engine::Debug::Log("first");
    engine::Debug::LogWarning("second");
    collector->OnLogMessageThread("third", "frame 1", engine::LogType::Error);
    collector->Release();

    // A second collector appends to what is there.
    collector = LogWriteOut::CreateFile(path.string());
    ASSERT_NE(collector, nullptr);
    engine::Debug::Log("fourth");
    collector.reset();  // destroying releases too

    const auto lines = ReadLines();
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    // Four messages make five lines, because the stack trace of "third" takes a line of its own.
    ASSERT_EQ(lines.size(), 5u) << all;
    const std::vector<std::string> tails = {" [I] first", " [W] second", " [E] third", "frame 1",
                                            " [I] fourth"};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_TRUE(lines[i].ends_with(tails[i]));
        if (i != 3) {
            // "YYYY-MM-DD HH:MM:SS.mmm [T] text"
            ASSERT_GE(lines[i].size(), 23u);
            EXPECT_EQ(lines[i][4], '-');
            EXPECT_EQ(lines[i][10], ' ');
            EXPECT_EQ(lines[i][19], '.');
        }
    }
}

TEST_F(LogFileTest, UnopenableFileGivesNoCollectorAndSaysWhy) {
    // The parent folders do not exist, so opening fails. The caller gets null, and the one error
    // logged must name the path.
    const std::string bad = (path / "no" / "such" / "dir.log").string();
    EXPECT_EQ(LogWriteOut::CreateFile(bad), nullptr);
    const auto lines = capture.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::LogType::Error);
    EXPECT_NE(lines[0].text.find(bad), std::string::npos);
}

}  // namespace
