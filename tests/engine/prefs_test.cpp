/*
 * Checks the PlayerPrefs store through its public calls, then confirms the outcome from outside:
 * over a separate SQLite connection, by reopening the store, or after a forked child has died on
 * purpose. The fixture supplies a scratch folder and a log handler that sorts messages into errors
 * and warnings, because what the store reports is checked along with what it saves. PlayerPrefs is
 * one store for the whole process, so loops that need a fresh one close it and wipe its folder
 * between rounds. Tests that lower the file size limit do it in a child, which keeps the limit out
 * of the test process.
 */
#include "engine/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using engine::LogType;
using engine::PlayerPrefs;
namespace Debug = engine::Debug;

namespace {

// Binary mode and stream iterators bring NULs and newlines through unchanged, which the
// byte-for-byte comparisons need. A file that cannot be opened reads as an empty string, not as a
// failure.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, and the stream closes on return, so the next opener sees all the
// bytes. The folder must exist already, since the stream does not create it.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a database file with a connection of its own, the way an outside tool would.
// Returns the rows, one "a|b|c" line each.
std::vector<std::string> Sql(const fs::path& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open(db.c_str(), &raw) != SQLITE_OK) {
        // sqlite3_open usually hands back a handle even when it fails, so that handle has to be
        // closed on this path too.
        sqlite3_close(raw);
        ADD_FAILURE() << "cannot open " << db;
        return rows;
    }
    char* error = nullptr;
    // The lambda captures nothing, so it converts to the plain C callback sqlite3_exec takes; the
    // row list travels through the void pointer instead.
    auto collect = [](void* out, int n, char** values, char**) {
        std::string row;
        // SQL NULL arrives as a null pointer and becomes the text NULL. Numbers arrive as text
        // already, so a row reads like Gold|int|130.
        for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        // Zero asks for the next row; any other value would make sqlite3_exec stop with an error.
        return 0;
    };
    if (sqlite3_exec(raw, sql.c_str(), collect, &rows, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error ? error : "?");
        // The message is allocated by SQLite and has to go back through its own free function,
        // which accepts null.
        sqlite3_free(error);
    }
    sqlite3_close(raw);
    return rows;
}

// Runs `body` in a forked child and returns its wait status. The child ends with _exit, so no
// destructor or atexit handler of this process runs there.
int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    // The raw status is handed on because a child killed by a signal has no exit code. Callers
    // test WIFEXITED or WIFSIGNALED before they take the value out.
    waitpid(pid, &status, 0);
    return status;
}

// Gives each test a scratch folder and a record of what was logged during it. GoogleTest builds a
// new fixture object per test, so both message lists start empty.
class PrefsTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(root_.empty()) << "no scratch folder";
        token_ = Debug::AddLogHandler([this](const std::string& message, const std::string&, LogType type) {
            // Both lists are filled under the lock, since a message logged on a worker thread
            // could arrive while the test thread is copying the errors.
            std::lock_guard lock(mutex_);
            if (type == LogType::Error) errors_.push_back(message);
            if (type == LogType::Warning) warnings_.push_back(message);
        });
    }

    // The handler captures this fixture, so it has to be gone before the object is destroyed, or a
    // later message would write into freed lists.
    void TearDown() override { Debug::RemoveLogHandler(token_); }

    // Returns a copy made under the lock, so callers can loop over it or index it without holding
    // the mutex.
    std::vector<std::string> Errors() {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    // Forgets errors only. A test that counts warnings has to clear that list itself.
    void ClearErrors() {
        std::lock_guard lock(mutex_);
        errors_.clear();
    }
    // Looks for a piece of text in the errors collected so far; warnings are not searched.
    bool ErrorMentions(const std::string& text) {
        for (const auto& e : Errors()) {
            if (e.find(text) != std::string::npos) return true;
        }
        return false;
    }

    fs::path StoreFile() const { return dir_ / PlayerPrefs::kFileName; }
    // The name a rejected store is moved to. Numbers start at 1 and the first free one is taken,
    // so Broken(2) is prefs.db.broken-2 in the same folder.
    fs::path Broken(int n) const { return dir_ / ("prefs.db.broken-" + std::to_string(n)); }

    // Declared before the two paths because members are initialised in order of declaration and
    // both paths derive from it.
    testsupport::ScratchDir scratch_{"prefs-test"};
    const fs::path root_ = scratch_.path();
    // Nothing creates this subfolder in advance, so a test that passes it straight to Open also
    // checks that Open makes it. Sitting below the root leaves room beside it for other folders
    // and files.
    const fs::path dir_ = root_ / "data";
    int token_ = 0;
    std::mutex mutex_;
    std::vector<std::string> errors_, warnings_;
};

// Another connection holding the store's file, the way `sqlite3 prefs.db 'begin exclusive'` does.
class OtherLock {
  public:
    // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first access.
    // In rollback-journal mode it shuts out readers as well as writers.
    explicit OtherLock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~OtherLock() { Release(); }
    void Release() {
        // The handle is cleared after the first release, so the destructor does nothing if a test
        // has already let go.
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

  private:
    sqlite3* db_ = nullptr;
};

// ---- values --------------------------------------------------------------------------------

TEST_F(PrefsTest, EveryTypeRoundTripsInMemoryOnFileAndAfterReopen) {
    const int ints[] = {
        0, 1, -1, 123456789, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    // Values that a careless conversion would bend: signed zero, the smallest denormal, the
    // largest finite value and both infinities.
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            -3.5e30f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // The string with a NUL inside is built with its length of 10, since construction from a bare
    // char pointer would stop after three characters.
    const std::string strings[] = {"",
                                   "plain",
                                   "金币 100",
                                   std::string("nul\0inside", 10),
                                   std::string(100000, 'x'),
                                   "line\nbreak\ttab"};

    auto write = [&] {
        for (size_t i = 0; i < std::size(ints); ++i) PlayerPrefs::SetInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(floats); ++i)
            PlayerPrefs::SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(strings); ++i)
            PlayerPrefs::SetString("s" + std::to_string(i), strings[i]);
        // Kept out of the array because NaN does not compare equal to itself and needs a check of
        // its own.
        PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    };
    // The defaults passed here, 7 and "default", occur in none of the arrays, so a key that went
    // missing cannot pass for one that was read back.
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        for (size_t i = 0; i < std::size(ints); ++i)
            EXPECT_EQ(PlayerPrefs::GetInt("i" + std::to_string(i), 7), ints[i]);
        for (size_t i = 0; i < std::size(floats); ++i) {
            float got = PlayerPrefs::GetFloat("f" + std::to_string(i), 7.0f);
            EXPECT_EQ(got, floats[i]) << i;
            // -0.0f equals 0.0f under ==, so only the sign bit tells whether the minus survived.
            EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
        }
        for (size_t i = 0; i < std::size(strings); ++i) {
            EXPECT_EQ(PlayerPrefs::GetString("s" + std::to_string(i), "default"), strings[i]) << i;
        }
        EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan", 1.0f)));
    };

    // Before the first Open the store works from memory, and the same calls must behave alike
    // there.
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_EQ(PlayerPrefs::Path(), "");
    write();
    check("in memory");

    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    // Values set in memory are not carried into the file when it is opened, so the round that
    // follows has to write them again.
    EXPECT_FALSE(PlayerPrefs::HasKey("i0")) << "the file store starts empty";
    write();
    check("on file");
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    check("after reopen");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PrefsTest, AbsentAndWrongTypedKeysGiveTheDefault) {
    PlayerPrefs::SetInt("int", 5);
    PlayerPrefs::SetFloat("float", 2.5f);
    PlayerPrefs::SetString("string", "text");

    EXPECT_EQ(PlayerPrefs::GetInt("absent", 42), 42);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent", 4.5f), 4.5f);
    EXPECT_EQ(PlayerPrefs::GetString("absent", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));

    // A getter of another type treats the key as absent and converts nothing: the int 5 read as a
    // float gives the default 1.5, not 5.0.
    EXPECT_EQ(PlayerPrefs::GetString("int", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("int", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("float", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetString("float", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("string", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetFloat("string", 1.5f), 1.5f);
    // HasKey asks only whether the key is there, whatever its type, so it can be true while a
    // getter still returns its default.
    EXPECT_TRUE(PlayerPrefs::HasKey("int"));

    // Setting another type replaces the key's type too.
    PlayerPrefs::SetString("int", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("int", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetString("int"), "now text");
}

TEST_F(PrefsTest, StoreFileIsOneRowPerKeyWithItsType) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    // The path is reported in absolute, normalised form, whatever form the folder was given in.
    EXPECT_EQ(PlayerPrefs::Path(), fs::absolute(StoreFile()).lexically_normal().string());
    PlayerPrefs::SetInt("Gold", 120);
    // 0.5 is exact in binary, so SQLite prints it back as 0.5 with no rounding digits to allow
    // for.
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("todayData", "2024-05-01");
    // The second set of the same key must replace its row: one Gold row with 130, not a second one
    // beside 120.
    PlayerPrefs::SetInt("Gold", 130);

    // Read by another connection while the game still has it open: every set is committed.
    EXPECT_EQ(Sql(StoreFile(), "SELECT key, type, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"Gold|int|130", "todayData|string|2024-05-01", "volume|float|0.5"}));
    // The type column is only a label the store writes. typeof shows how SQLite really holds each
    // value, here in key order Gold, todayData, volume.
    EXPECT_EQ(Sql(StoreFile(), "SELECT typeof(value) FROM prefs ORDER BY key"),
              (std::vector<std::string>{"integer", "text", "real"}));
}

// Rows written by an outside tool with a type that does not match the value are not trusted.
TEST_F(PrefsTest, RowsWhoseValueDoesNotMatchTheirTypeGiveTheDefault) {
    // Opening and closing once creates the file and its table, so the foreign rows have somewhere
    // to go.
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::Close();
    // Four mismatches: text labelled int, 9000000000 which is above the int maximum of 2147483647,
    // a type name the getters do not know, and a blob labelled string.
    Sql(StoreFile(),
        "INSERT INTO prefs VALUES ('textInt', 'int', 'abc'), ('huge', 'int', 9000000000),"
        " ('odd', 'bool', 1), ('blob', 'string', x'00ff')");
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("textInt", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("huge", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("odd", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("blob", "d"), "d");
    // The row exists even though its value cannot be read, so the key still counts as present.
    EXPECT_TRUE(PlayerPrefs::HasKey("odd"));
}

TEST_F(PrefsTest, KeysWithQuotesAndSqlTextRoundTrip) {
    // Texts that would change a statement if pasted into it, plus wildcards that would match too
    // much under LIKE or GLOB. The NUL key carries its length of 7 so that it is not cut at the
    // NUL.
    const std::string keys[] = {"a'); DROP TABLE prefs;--",
                                "\"double\" 'single'",
                                "x' OR '1'='1",
                                "%_*?[]",
                                "; DELETE FROM prefs; --",
                                "键 with\nnewline",
                                std::string("nul\0key", 7),
                                ""};
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::SetInt("plain", 1);
    // The value holds SQL as well, so keys and values are both tried.
    for (const auto& key : keys) PlayerPrefs::SetString(key, key + "'); DROP TABLE prefs;--");
    // Pasted into a DELETE, this key would make the condition true for all rows and take "plain"
    // with it. As a bound value it removes only its own row.
    PlayerPrefs::DeleteKey("x' OR '1'='1");
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));

    EXPECT_EQ(PlayerPrefs::GetInt("plain"), 1);
    for (const auto& key : keys) {
        if (key == "x' OR '1'='1") {
            EXPECT_FALSE(PlayerPrefs::HasKey(key));
        } else {
            EXPECT_EQ(PlayerPrefs::GetString(key), key + "'); DROP TABLE prefs;--");
        }
    }
    EXPECT_EQ(PlayerPrefs::Keys().size(), std::size(keys));  // the seven left plus "plain"
    EXPECT_EQ(Sql(StoreFile(), "SELECT count(*) FROM prefs"), std::vector<std::string>{"8"});
}

// ---- lifecycle -----------------------------------------------------------------------------

TEST_F(PrefsTest, ValuesDeletionsAndKeyOrderPersistAcrossCloseAndOpen) {
    // Two levels below a folder that does not exist yet, so Open has to create the whole chain.
    const fs::path nested = dir_ / "deeper" / "still";
    ASSERT_TRUE(PlayerPrefs::Open(nested.string()));
    EXPECT_TRUE(PlayerPrefs::IsOpen());
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.db"));
    PlayerPrefs::SetInt("winNum", 3);
    PlayerPrefs::SetString("MyNickName", "玩家");
    PlayerPrefs::SetFloat("Music", 0.25f);
    PlayerPrefs::SetInt("Gold", 10);
    PlayerPrefs::DeleteKey("Gold");
    // Deleting a key that was never set is no error; the empty error list at the end of the test
    // depends on that.
    PlayerPrefs::DeleteKey("never there");
    PlayerPrefs::Close();

    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_EQ(PlayerPrefs::Path(), "");
    // Close also drops the values from memory, so the -1 here is the default and not a stale 3.
    EXPECT_EQ(PlayerPrefs::GetInt("winNum", -1), -1) << "closed: back to an empty in-memory store";

    ASSERT_TRUE(PlayerPrefs::Open(nested.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("winNum"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("MyNickName"), "玩家");
    EXPECT_EQ(PlayerPrefs::GetFloat("Music"), 0.25f);
    EXPECT_FALSE(PlayerPrefs::HasKey("Gold"));
    // Keys come back sorted by bytes, not in the order they were set: "Music" precedes
    // "MyNickName" because u sorts before y, and capitals precede the lower-case w.
    EXPECT_EQ(PlayerPrefs::Keys(), (std::vector<std::string>{"Music", "MyNickName", "winNum"}));

    // The set that follows must outlive the wipe, so after reopening exactly one key is left.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("after", 1);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(nested.string()));
    EXPECT_EQ(PlayerPrefs::Keys(), std::vector<std::string>{"after"});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PrefsTest, OpeningAgainOrClosingTwiceIsHarmless) {
    // Closing a store that was never opened must do nothing.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::SetInt("a", 1);
    // Opening the folder that is already open must keep its values.
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    const fs::path other = root_ / "other";
    // Opening another folder switches the store without a Close in between, and nothing from the
    // first one shows through.
    ASSERT_TRUE(PlayerPrefs::Open(other.string()));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::Path(), fs::absolute(other / "prefs.db").lexically_normal().string());
    PlayerPrefs::Close();
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetInt("a", 5), 5);
    EXPECT_TRUE(Errors().empty());
}

// Meant for the main thread only; calls from several threads must still neither crash nor lose
// a value.
TEST_F(PrefsTest, CallsFromSeveralThreadsAreSerialised) {
    // The threads use separate keys, 4 * 300 = 1200 in all, so a lost update shows as a lower key
    // count and no thread can overwrite another's value.
    constexpr int kThreads = 4, kEach = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                PlayerPrefs::SetInt(key, i);
                if (PlayerPrefs::GetInt(key, -1) != i) ADD_FAILURE() << key;
                if (!PlayerPrefs::HasKey(key)) ADD_FAILURE() << key;
            }
        });
    }
    // All workers must be done before the count is taken; a std::thread destroyed while still
    // joinable would also end the process.
    for (auto& th : threads) th.join();
    EXPECT_EQ(PlayerPrefs::Keys().size(), static_cast<size_t>(kThreads * kEach));
}

// ---- crash safety --------------------------------------------------------------------------

enum class ChildEnd { ExitWithoutClose, KilledRightAfterSet };

TEST_F(PrefsTest, SetSurvivesTheProcessEndingRightAfterIt) {
    for (ChildEnd end : {ChildEnd::ExitWithoutClose, ChildEnd::KilledRightAfterSet}) {
        SCOPED_TRACE(static_cast<int>(end));
        // The store is closed here, at first because nothing has opened it and later by the end of
        // the previous round. An SQLite connection must not be carried over a fork, so the child
        // opens its own.
        fs::remove_all(dir_);
        const std::string dir = dir_.string();
        int status = InChild([&] {
            if (!PlayerPrefs::Open(dir)) return 10;
            PlayerPrefs::SetInt("Gold", 4321);
            PlayerPrefs::SetString("toUnLockBrickSkin", "7");
            // SIGKILL cannot be caught, so the process gets no chance to flush or close anything
            // after the last set returned.
            if (end == ChildEnd::KilledRightAfterSet) raise(SIGKILL);
            return 0;
        });
        if (end == ChildEnd::KilledRightAfterSet) {
            // Confirms that the child ended the intended way. Had it returned 10 because Open
            // failed, the checks below would describe a store it never wrote.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        ASSERT_TRUE(PlayerPrefs::Open(dir));
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 4321);
        EXPECT_EQ(PlayerPrefs::GetString("toUnLockBrickSkin"), "7");
        PlayerPrefs::Close();
        // SQLite answers with the single row "ok" when it finds no damage, so a half-written file
        // would show here even if the two values could still be read.
        EXPECT_EQ(Sql(StoreFile(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    }
    EXPECT_TRUE(Errors().empty());
}

// The child counts up and reports each value once its set has returned; it is killed at an
// arbitrary point, often in the middle of a write.
TEST_F(PrefsTest, KillDuringAStreamOfSetsKeepsEveryAcknowledgedValue) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string dir = dir_.string();
    pid_t pid = fork();
    if (pid == 0) {
        // The child keeps only the writing end of the pipe.
        close(fds[0]);
        if (!PlayerPrefs::Open(dir)) _exit(10);
        for (int i = 1;; ++i) {
            PlayerPrefs::SetInt("counter", i);
            PlayerPrefs::SetString("echo", std::to_string(i));
            // A number is sent only after both sets have returned, which is what makes it an
            // acknowledgement. Writes this small are atomic on a pipe, so the parent cannot read
            // half a number.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(11);
        }
    }
    // The parent must give up its copy of the writing end. While any copy stays open, the draining
    // loop below would wait for more data instead of seeing the end of the pipe.
    close(fds[1]);
    int acknowledged = 0, v = 0;
    while (acknowledged < 40 && read(fds[0], &v, sizeof v) == sizeof v) acknowledged = v;
    // Killing comes before draining, so the child can add nothing more. Numbers it had already
    // written stay readable and still count as acknowledged.
    kill(pid, SIGKILL);
    while (read(fds[0], &v, sizeof v) == sizeof v) acknowledged = v;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_GE(acknowledged, 40);

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    const int counter = PlayerPrefs::GetInt("counter");
    // The child may die after setting the next number but before reporting it, so the counter can
    // be one ahead: with 57 acknowledged, 57 and 58 are both right and 56 would be a lost value.
    EXPECT_GE(counter, acknowledged);
    EXPECT_LE(counter, acknowledged + 1);
    const std::string echo = PlayerPrefs::GetString("echo");
    // The echo is set after the counter, so it can lag by one: with the counter at 58 it is "58"
    // or "57".
    EXPECT_TRUE(echo == std::to_string(counter) || echo == std::to_string(counter - 1)) << echo;
    EXPECT_TRUE(Errors().empty());
}

// ---- damaged stores ------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // Puts the damaged thing at the given path. The folder exists and the path is free when this
    // is called.
    std::function<void(const fs::path& file)> damage;
};

// Builds a database with plain SQL and without PlayerPrefs, so the table can have a shape the
// store would not create. One string may hold several statements; sqlite3_exec runs them in turn.
void MakeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Makes a valid store with two rows, then overwrites the start of one page. Pages are counted from
// 1, as SQLite counts them.
void CorruptPage(const fs::path& file, int page) {
    MakeDatabase(file,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                 "INSERT INTO prefs VALUES ('Gold', 'int', 5), ('Grade', 'int', 2)");
    std::string bytes = ReadFile(file);
    // Relies on SQLite's default page size of 4096 bytes: page 2 starts at byte 4096 and page 3 at
    // 8192.
    const size_t start = static_cast<size_t>(page - 1) * 4096;
    ASSERT_GE(bytes.size(), start + 4096);
    // Past page 1 a b-tree page begins with its header, so 64 bytes of 0xff are enough to make the
    // page unreadable while the rest of the file stays intact.
    for (size_t i = start; i < start + 64; ++i) bytes[i] = '\xff';
    WriteFile(file, bytes);
}

// Things Open has to reject: files that are not databases, sound databases of the wrong shape, a
// folder in the file's place, and real stores with a spoiled page. A new kind of damage needs only
// an entry here.
const DamageCase kDamage[] = {
    {"garbage bytes", [](const fs::path& f) { WriteFile(f, std::string(3000, '\x5a') + "not a database"); }},
    {"short garbage", [](const fs::path& f) { WriteFile(f, "junk"); }},
    {"another database",
     [](const fs::path& f) {
         // A sound SQLite file with no prefs table at all.
         MakeDatabase(f, "CREATE TABLE scores(name, points); INSERT INTO scores VALUES ('a', 1)");
     }},
    {"prefs table of another shape",
     [](const fs::path& f) {
         // The table has the right name but other columns, so looking for the name alone would
         // accept it.
         MakeDatabase(f,
                      "CREATE TABLE prefs(name TEXT, number INTEGER); INSERT INTO prefs VALUES ('Gold', 5)");
     }},
    {"a folder where the file should be", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
    {"prefs table with an extra required column",
     [](const fs::path& f) {
         // The three expected columns are there, but an insert that fills only those would fail on
         // owner, which has no default.
         MakeDatabase(
             f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value, owner TEXT NOT NULL)");
     }},
    {"prefs table keyed by another column",
     [](const fs::path& f) {
         // With type as the primary key there could be only one int row, so Gold and Grade could
         // not both be stored.
         MakeDatabase(f, "CREATE TABLE prefs(key TEXT, type TEXT PRIMARY KEY, value)");
     }},
    // Page 2 holds the table's rows, page 3 its key index: the first fails reads outright, the
    // second only shows up in the integrity check.
    {"corrupted table page", [](const fs::path& f) { CorruptPage(f, 2); }},
    {"corrupted index page", [](const fs::path& f) { CorruptPage(f, 3); }},
    // SQLite answers "out of memory" for this one (its schema asks for more than there is): the
    // file is at fault, not the machine.
    {"a file that reads as out of memory",
     [](const fs::path& f) {
         // The sample is located from the path of this source file at compile time, so the source
         // tree must still be there when the test runs.
         fs::copy_file(fs::path(__FILE__).parent_path() / "data/prefs/asks-for-too-much.db", f);
     }},
};

TEST_F(PrefsTest, DamagedStoreIsMovedAsideAndAFreshOneWorks) {
    for (const auto& c : kDamage) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::Close();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.damage(StoreFile());
        // The folder case has no bytes to compare, so for that one only the move itself is
        // checked.
        const bool wasFile = fs::is_regular_file(StoreFile());
        // Taken before Open, which moves the file away from this path.
        const std::string before = wasFile ? ReadFile(StoreFile()) : "";
        ClearErrors();

        ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
        EXPECT_TRUE(PlayerPrefs::IsOpen());
        EXPECT_TRUE(ErrorMentions("prefs.db.broken-1")) << (Errors().empty() ? "no error" : Errors()[0]);
        ASSERT_TRUE(fs::exists(Broken(1)));
        if (wasFile) {
            EXPECT_EQ(ReadFile(Broken(1)), before) << "the broken file is kept as it was";
        }
        // The fresh store starts empty. Rows are not rescued even where they are still intact, as
        // with the corrupted index page.
        EXPECT_TRUE(PlayerPrefs::Keys().empty());

        PlayerPrefs::SetInt("Gold", 77);
        PlayerPrefs::Close();
        ClearErrors();
        // A second Open shows that what the store created passes its own checks. If it did not,
        // this would move the new file aside as broken-2.
        ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 77);
        EXPECT_TRUE(Errors().empty()) << "the fresh store is accepted as it is";
        EXPECT_FALSE(fs::exists(Broken(2)));
    }
}

TEST_F(PrefsTest, EarlierBrokenFilesAreNeverOverwritten) {
    fs::create_directories(dir_);
    // Number 1 is taken in advance, so the two rejected stores must land on 2 and 3, in the order
    // they were rejected.
    WriteFile(Broken(1), "someone else's broken-1");
    WriteFile(StoreFile(), "first garbage");
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::Close();
    WriteFile(StoreFile(), "second garbage");
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));

    EXPECT_EQ(ReadFile(Broken(1)), "someone else's broken-1");
    EXPECT_EQ(ReadFile(Broken(2)), "first garbage");
    EXPECT_EQ(ReadFile(Broken(3)), "second garbage");
    PlayerPrefs::SetInt("ok", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("ok"), 1);
}

// A journal left beside a damaged file must not be played into the fresh store.
TEST_F(PrefsTest, LeftoverJournalDoesNotReachTheFreshStore) {
    fs::create_directories(dir_);
    WriteFile(StoreFile(), "garbage");
    // SQLite finds a journal by name, the database file plus "-journal", and may roll its pages
    // back into whatever database sits beside it. Moving only the main file would leave that trap
    // for the new one.
    WriteFile(dir_ / "prefs.db-journal", std::string(4096, '\x01'));
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.db-journal"));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Close();
    EXPECT_EQ(Sql(StoreFile(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(Sql(StoreFile(), "SELECT key, value FROM prefs"), std::vector<std::string>{"a|1"});
}

// A store another process holds locked is sound: it must be left alone, not moved aside.
TEST_F(PrefsTest, LockedStoreIsLeftInPlace) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::SetInt("Gold", 50);
    PlayerPrefs::Close();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // A short wait, so that the Open expected to fail does not hold the test up.
    PlayerPrefs::SetOptions({.startWaitMs = 20});
    EXPECT_FALSE(PlayerPrefs::Open(dir_.string()));
    EXPECT_FALSE(Errors().empty());
    // The reason is the lock, read before the failed statement was finalised ("not an error" once).
    EXPECT_TRUE(ErrorMentions("database is locked")) << Errors()[0];
    EXPECT_FALSE(ErrorMentions("not an error")) << Errors()[0];
    // Being locked is no sign of damage, so the file must not be renamed.
    EXPECT_FALSE(fs::exists(Broken(1)));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // With the lock gone the same file opens and still holds its value, so the failed attempt
    // neither emptied nor replaced it.
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 50);
}

// While another process holds the store, a read fails as a whole (never a record of defaults) and
// a set reports that it is not saved; everything comes through once the lock goes.
TEST_F(PrefsTest, StoreLockedWhileOpenFailsReadsAndKeepsSetsUntilItIsFree) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::SetInt("NumGames", 40);
    PlayerPrefs::SetInt("choosePlayerSkin", 1005);
    PlayerPrefs::SetOptions({.busyTimeoutMs = 20});
    ClearErrors();
    {
        OtherLock lock(StoreFile());
        EXPECT_FALSE(PlayerPrefs::ReadAll().has_value());
        // The read fails once as a whole. Going key by key would log an error for each one and mix
        // real values with defaults.
        EXPECT_EQ(Errors().size(), 1u) << "one read, one error";
        EXPECT_TRUE(ErrorMentions("locked"));
        // False means not saved to the file yet; the value is still kept in memory and seen by
        // later reads.
        EXPECT_FALSE(PlayerPrefs::SetInt("NumGames", 41));
        EXPECT_FALSE(PlayerPrefs::SetString("MyNickName", "k"));
        EXPECT_TRUE(ErrorMentions("will retry"));
    }
    // No frame runs between the release of the lock and this read, so nothing has been retried and
    // the file still holds 40.
    EXPECT_EQ(Sql(StoreFile(), "SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"NumGames|40", "choosePlayerSkin|1005"}))
        << "nothing written while locked";
    // The snapshot lays the waiting changes over the rows of the file: NumGames is 41 from memory,
    // choosePlayerSkin is 1005 from disk.
    auto snap = PlayerPrefs::ReadAll();
    ASSERT_TRUE(snap.has_value());
    EXPECT_EQ(snap->GetInt("NumGames"), 41) << "the refused set is still seen";
    EXPECT_EQ(snap->GetInt("choosePlayerSkin"), 1005);
    EXPECT_EQ(snap->GetString("MyNickName"), "k");
    EXPECT_EQ(snap->TypeOf("MyNickName"), "string");
    EXPECT_FALSE(snap->HasKey("Gold"));
    EXPECT_EQ(snap->GetInt("Gold", 7), 7);
    EXPECT_EQ(snap->GetFloat("NumGames", 2.5f), 2.5f) << "another type gives the default";
    // This set returns true because its commit goes through, and that commit also takes NumGames
    // and MyNickName along, giving four rows.
    EXPECT_TRUE(PlayerPrefs::SetInt("Gold", 3)) << "the next set carries the earlier ones";
    EXPECT_EQ(Sql(StoreFile(), "SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"Gold|3", "MyNickName|k", "NumGames|41", "choosePlayerSkin|1005"}));
}

// A sound store that only refuses writes is the player's record: read it, never move it aside,
// say so once, and keep changes in memory.
TEST_F(PrefsTest, ReadOnlyStoreIsReadAndLeftInPlace) {
    struct Case {
        const char* name;
        bool byMode;  // chmod 444, else the read-only open setting
    };
    for (const Case c : {Case{"file mode 444", true}, Case{"read-only open", false}}) {
        SCOPED_TRACE(c.name);
        if (c.byMode && geteuid() == 0) continue;  // root writes whatever the mode says
        // Each round first makes a normal store with Gold at 500, while it can still be written,
        // and only then takes the write access away.
        PlayerPrefs::Close();
        fs::remove_all(dir_);
        ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
        PlayerPrefs::SetInt("Gold", 500);
        PlayerPrefs::Close();
        const std::string before = ReadFile(StoreFile());
        if (c.byMode)
            fs::permissions(StoreFile(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        // For the file mode case the setting stays off, so the store has to find out for itself
        // that it cannot write.
        PlayerPrefs::SetOptions({.readOnly = !c.byMode});
        ClearErrors();
        warnings_.clear();

        EXPECT_TRUE(PlayerPrefs::Open(dir_.string()));
        EXPECT_FALSE(fs::exists(Broken(1)));
        EXPECT_FALSE(PlayerPrefs::IsWritable());
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 500);
        // Refused for good here, not waiting for a lock to go, which is why it is covered by one
        // warning and logs no error.
        EXPECT_FALSE(PlayerPrefs::SetInt("Gold", 600));
        EXPECT_FALSE(PlayerPrefs::SetInt("Grade", 2));
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 600) << "played from memory";
        EXPECT_EQ(PlayerPrefs::ReadAll()->GetInt("Grade"), 2);
        EXPECT_TRUE(Errors().empty()) << Errors()[0];
        // One message covers the opening and both refused sets.
        EXPECT_EQ(warnings_.size(), 1u) << "said once";
        PlayerPrefs::Close();
        // Close must not try to write the changes held in memory: the file has to match byte for
        // byte.
        EXPECT_EQ(ReadFile(StoreFile()), before);

        if (c.byMode) fs::permissions(StoreFile(), fs::perms::owner_read | fs::perms::owner_write);
        PlayerPrefs::SetOptions({});
        ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
        EXPECT_TRUE(PlayerPrefs::IsWritable());
        // 600 lived only in memory and ended with Close, so the stored 500 is back.
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 500);
    }
}

TEST_F(PrefsTest, UnusableDataDirFallsBackToMemoryWithAnError) {
    const fs::path notADir = root_ / "plain_file";
    WriteFile(notADir, "keep me");
    // One path is itself a file, the other lies below that file; a data folder can be created at
    // neither.
    for (const fs::path& dir : {notADir, notADir / "below"}) {
        SCOPED_TRACE(dir.string());
        ClearErrors();
        EXPECT_FALSE(PlayerPrefs::Open(dir.string()));
        EXPECT_FALSE(PlayerPrefs::IsOpen());
        EXPECT_EQ(PlayerPrefs::Path(), "");
        EXPECT_FALSE(Errors().empty());
        // After a failed Open the store must still take values, so the game can go on without
        // saving.
        PlayerPrefs::SetInt("Gold", 5);
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 5);
    }
    // The file in the way belongs to someone else and must be neither renamed nor replaced.
    EXPECT_EQ(ReadFile(notADir), "keep me");

    ClearErrors();
    EXPECT_FALSE(PlayerPrefs::Open(""));
    EXPECT_FALSE(Errors().empty());
}

// ---- failing writes ------------------------------------------------------------------------

// A file size limit of one byte makes every write fail the way a full disk does. The child
// reports the first failed check as its exit code.
TEST_F(PrefsTest, RefusedWritesStayVisibleAndAreWrittenLater) {
    const std::string dir = dir_.string();
    int status = InChild([&]() -> int {
        // This handler exists only in the child and refers to its locals, which is fine without
        // removal because the child leaves through _exit.
        std::atomic<int> errors{0};
        Debug::AddLogHandler([&](const std::string&, const std::string&, LogType t) {
            if (t == LogType::Error) ++errors;
        });
        // By default SIGXFSZ kills the process. Ignored, it lets the write return an error that
        // the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit normal{};
        getrlimit(RLIMIT_FSIZE, &normal);
        // Changes only the soft limit. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        auto diskFull = [&](bool full) {
            rlimit r = normal;
            if (full) r.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &r);
        };

        if (!PlayerPrefs::Open(dir)) return 10;
        PlayerPrefs::SetString("a", "saved");
        PlayerPrefs::SetInt("keep", 1);
        if (errors != 0) return 11;

        diskFull(true);
        PlayerPrefs::SetInt("b", 2);
        if (errors == 0) return 12;
        PlayerPrefs::DeleteKey("a");
        PlayerPrefs::SetFloat("keep", 1.5f);
        // Three changes were refused: setting b, deleting a and giving keep a new type. Each has
        // to be reported in its own right.
        if (errors < 3) return 13;  // each refused change is reported
        if (PlayerPrefs::GetInt("b") != 2 || !PlayerPrefs::HasKey("b")) return 14;
        if (PlayerPrefs::HasKey("a") || PlayerPrefs::GetString("a", "gone") != "gone") return 15;
        // The waiting change replaces the type as well: keep reads as the float 1.5, and as an int
        // it now gives the default.
        if (PlayerPrefs::GetFloat("keep") != 1.5f || PlayerPrefs::GetInt("keep", -1) != -1) return 16;
        if (PlayerPrefs::Keys() != std::vector<std::string>{"b", "keep"}) return 17;

        diskFull(false);
        PlayerPrefs::Close();  // writes what is pending

        if (!PlayerPrefs::Open(dir)) return 20;
        diskFull(true);
        // A wipe can be refused too. It has to wait together with the set after it and be applied
        // first, or c would be lost.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("c", 3);
        if (PlayerPrefs::Keys() != std::vector<std::string>{"c"}) return 21;
        diskFull(false);
        PlayerPrefs::SetInt("d", 4);  // the next change carries the earlier ones with it
        if (PlayerPrefs::Keys() != std::vector<std::string>{"c", "d"}) return 22;
        _exit(0);  // no Close: everything must be on disk already
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Between the two phases of the child the store held b and keep; the second phase cleared it.
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    // b and keep are gone, which shows that the refused DeleteAll reached the file along with c
    // and d.
    EXPECT_EQ(PlayerPrefs::Keys(), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(PlayerPrefs::GetInt("c"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("d"), 4);
}

TEST_F(PrefsTest, RefusedWritesAreWrittenByClose) {
    const std::string dir = dir_.string();
    int status = InChild([&]() -> int {
        signal(SIGXFSZ, SIG_IGN);
        rlimit normal{};
        getrlimit(RLIMIT_FSIZE, &normal);
        if (!PlayerPrefs::Open(dir)) return 10;
        PlayerPrefs::SetString("a", "saved");
        rlimit full = normal;
        full.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &full);
        PlayerPrefs::SetInt("b", 2);
        PlayerPrefs::DeleteKey("a");
        // The limit is lifted but no further change is made, so only Close is left to write b and
        // the deletion of a.
        setrlimit(RLIMIT_FSIZE, &normal);
        PlayerPrefs::Close();
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_EQ(PlayerPrefs::Keys(), std::vector<std::string>{"b"});
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
}

// A store that cannot be made on a full disk says why: the error of the failed step, not the
// handle's "not an error" once that step's statement is finalised.
TEST_F(PrefsTest, AStoreThatCannotBeMadeSaysWhy) {
    const std::string dir = dir_.string();
    int status = InChild([&]() -> int {
        std::vector<std::string> errors;
        Debug::AddLogHandler([&](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) errors.push_back(m);
        });
        signal(SIGXFSZ, SIG_IGN);
        rlimit full{};
        getrlimit(RLIMIT_FSIZE, &full);
        // The limit is lowered before Open, so it is the creation of the store that fails, not a
        // later set.
        full.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &full);
        if (PlayerPrefs::Open(dir)) return 10;
        if (errors.empty()) return 11;
        if (errors[0].find("not an error") != std::string::npos) return 12;
        // This is SQLite's own text for an I/O failure, so finding it shows that the cause was
        // read from the step that failed.
        if (errors[0].find("disk I/O error") == std::string::npos) return 13;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "12: the reason read \"not an error\"";
}

// Reads what is committed, as key|value lines in key order, over a connection of its own. Call it
// only while no OtherLock is held, since that lock would turn the read into a test failure.
std::vector<std::string> StoredRows(const fs::path& file) {
    return Sql(file, "SELECT key, value FROM prefs ORDER BY key");
}

// A write another process's lock refused is tried again every frame: it lands within a frame of
// the lock going, with no later change to carry it (a kill after that loses nothing), and the
// retries while the lock lasts write no log line of their own.
TEST_F(PrefsTest, RefusedWritesLandWithinAFrameOfTheLockGoing) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::SetInt("Gold", 100);
    ClearErrors();
    {
        OtherLock lock(StoreFile());
        EXPECT_FALSE(PlayerPrefs::SetInt("Gold", 500));
        {
            // An action refused as a whole stays whole.
            PlayerPrefs::Transaction purchase;
            PlayerPrefs::SetInt("ZelmoraPlayerSkin1003", 1);
            PlayerPrefs::SetInt("choosePlayerSkin", 1003);
        }
        // Counts changed keys, not calls: Gold plus the two skins from the transaction.
        EXPECT_EQ(PlayerPrefs::PendingCount(), 3u);
        Frames(10);
        // One error for the single set and one for the whole transaction. The ten frames retry
        // without adding any.
        EXPECT_EQ(Errors().size(), 2u) << "each refused change is said once, the frame's tries never";
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 500) << "the game plays on what it set";
    }
    // The lock is gone but no frame has run yet, so the file still holds the old value.
    EXPECT_EQ(StoredRows(StoreFile()), std::vector<std::string>{"Gold|100"});
    Frames(1);
    EXPECT_EQ(PlayerPrefs::PendingCount(), 0u);
    EXPECT_EQ(StoredRows(StoreFile()),
              (std::vector<std::string>{"Gold|500", "ZelmoraPlayerSkin1003|1", "choosePlayerSkin|1003"}));
    bool said = false;
    // The notice that writing works again is a warning, so it is looked up in that list and not
    // among the errors.
    for (const auto& w : warnings_) said = said || w.find("takes writes again") != std::string::npos;
    EXPECT_TRUE(said) << "the end of the refusals is said";
}

// What one player action changes lands as one: inside a transaction nothing reaches the file,
// reads see every change at once, and the outermost end writes them all in one commit.
TEST_F(PrefsTest, ATransactionWritesAllItsChangesAtItsEnd) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::SetInt("Gold", 900);
    PlayerPrefs::SetInt("old", 1);
    {
        PlayerPrefs::Transaction purchase;
        // Inside a transaction true means only that the change was taken in; the file is not
        // touched until the outermost scope ends.
        EXPECT_TRUE(PlayerPrefs::SetInt("choosePlayerSkin", 1003));
        {
            PlayerPrefs::Transaction inner;
            PlayerPrefs::SetInt("ZelmoraPlayerSkin1003", 1);
            PlayerPrefs::DeleteKey("old");
        }
        // A separate connection can still read the old rows here, so an open transaction does not
        // lock others out of reading.
        EXPECT_EQ(StoredRows(StoreFile()), (std::vector<std::string>{"Gold|900", "old|1"}))
            << "an inner end writes nothing";
        PlayerPrefs::SetInt("Gold", 100);
        EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 100);
        EXPECT_FALSE(PlayerPrefs::HasKey("old"));
        // The snapshot includes changes the transaction has not written yet, just as the single
        // getters do.
        EXPECT_EQ(PlayerPrefs::ReadAll()->GetInt("ZelmoraPlayerSkin1003"), 1);
        Frames(2);  // the frame's retry leaves an open transaction alone
        // Still the two old rows, Gold and old.
        EXPECT_EQ(StoredRows(StoreFile()).size(), 2u);
    }
    EXPECT_EQ(StoredRows(StoreFile()),
              (std::vector<std::string>{"Gold|100", "ZelmoraPlayerSkin1003|1", "choosePlayerSkin|1003"}));
}

// A kill in the middle of an action leaves none of it; a kill after its end, all of it.
TEST_F(PrefsTest, AKillLeavesAllOfATransactionOrNone) {
    const std::string dir = dir_.string();
    for (const bool killedInside : {true, false}) {
        SCOPED_TRACE(killedInside ? "killed inside" : "killed after the end");
        PlayerPrefs::Close();
        fs::remove_all(dir_);
        int status = InChild([&]() -> int {
            if (!PlayerPrefs::Open(dir)) return 10;
            // Set before the transaction, so it is committed by itself and must be there in both
            // rounds.
            PlayerPrefs::SetInt("Gold", 900);
            {
                PlayerPrefs::Transaction purchase;
                PlayerPrefs::SetInt("ZelmoraPlayerSkin1003", 1);
                PlayerPrefs::SetInt("choosePlayerSkin", 1003);
                PlayerPrefs::SetInt("Gold", 100);
                // Dies before the scope closes, so the destructor that would write the changes
                // never runs.
                if (killedInside) kill(getpid(), SIGKILL);
            }
            // Here the scope has closed and its changes are committed. No Close is called, so
            // nothing later can have saved them.
            kill(getpid(), SIGKILL);
            return 11;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        const std::vector<std::string> none = {"Gold|900"};
        const std::vector<std::string> all = {"Gold|100", "ZelmoraPlayerSkin1003|1", "choosePlayerSkin|1003"};
        EXPECT_EQ(StoredRows(StoreFile()), killedInside ? none : all);
    }
}

// Deleting the file (or its folder) while the game runs must not send later sets into a file
// nobody will read again.
TEST_F(PrefsTest, StoreDeletedWhileOpenIsRebuiltWithEverything) {
    for (bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "folder removed" : "file removed");
        PlayerPrefs::Close();
        fs::remove_all(dir_);
        ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
        PlayerPrefs::SetInt("a", 1);
        PlayerPrefs::SetString("s", "text");
        ClearErrors();
        if (wholeFolder) {
            fs::remove_all(dir_);
        } else {
            // On POSIX a removed file lives on for whoever has it open, so writes would go on
            // succeeding into a file that has no name. The store has to notice that its path is
            // gone.
            fs::remove(StoreFile());
        }

        PlayerPrefs::SetInt("b", 2);
        EXPECT_FALSE(Errors().empty()) << "the lost file is reported";
        EXPECT_TRUE(fs::exists(StoreFile()));
        // Only b was set after the loss, so a and s must have been written again from what the
        // store still knew.
        EXPECT_EQ(Sql(StoreFile(), "SELECT key FROM prefs ORDER BY key"),
                  (std::vector<std::string>{"a", "b", "s"}));

        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
        EXPECT_EQ(PlayerPrefs::GetString("s"), "text");
    }
}

// A store put in place of the open one (a restored backup) is used as it is.
TEST_F(PrefsTest, StoreReplacedWhileOpenIsUsedAsItIs) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_.string()));
    PlayerPrefs::SetInt("old", 1);
    const fs::path backup = root_ / "backup.db";
    // The table has the shape the store expects, so the file is accepted and not moved aside.
    MakeDatabase(backup,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                 "INSERT INTO prefs VALUES ('restored', 'int', 9)");
    // The rename swaps the file in one step while the store still has the old one open. Both lie
    // in the scratch folder, as a rename cannot cross file systems.
    fs::rename(backup, StoreFile());

    PlayerPrefs::SetInt("new", 2);
    // Unlike after a deletion, earlier values are not written back: "old" belonged to the replaced
    // file, and only the new set joins what the backup held.
    EXPECT_EQ(PlayerPrefs::Keys(), (std::vector<std::string>{"new", "restored"}));
    EXPECT_EQ(Sql(StoreFile(), "SELECT key FROM prefs ORDER BY key"),
              (std::vector<std::string>{"new", "restored"}));
}

}  // namespace
