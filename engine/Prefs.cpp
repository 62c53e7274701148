#include "engine/Prefs.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/WebStore.h"
#endif

namespace engine {
namespace {
namespace fs = std::filesystem;

// The alternative index is the type column: 0 "int", 1 "float", 2 "string".
using Value = std::variant<int, float, std::string>;
constexpr const char* kTypeNames[] = {"int", "float", "string"};

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
struct DbDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
using Db = std::unique_ptr<sqlite3, DbDeleter>;

// Resets a cached statement when one use ends, so no lock outlives the call.
class Use {
  public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* operator*() const { return s_; }

  private:
    sqlite3_stmt* s_;
};

struct Connection {
    Db db;                  // declared first so the statements are finalized before it closes
    std::string path;       // "" for the in-memory store
    bool readOnly = false;  // the file refuses writes: changes stay pending, in memory
    Stmt get, all, upsert, erase, eraseAll, keys, begin, commit, rollback;
};

}  // namespace

struct detail::PrefsState {
    std::mutex mutex;
    std::unique_ptr<Connection> conn;
    // Changes the database has refused so far, newest per key (nullopt: deleted). Reads see them
    // and every later write tries them again, so a full disk loses nothing while the game runs.
    std::map<std::string, std::optional<Value>> pending;
    bool pendingClearAll = false;
    int transactionDepth = 0;           // open Transactions: changes wait for the outermost to end
    bool changedInTransaction = false;  // so an end with nothing of its own only waits for the retry
    bool refused = false;               // a write was refused since the last one that landed
    std::string unkept;                 // why nothing written outlives the run ("" when it does)
    PlayerPrefs::Options options;
};

namespace {
using State = detail::PrefsState;

State& GetState() {
    return Runtime::Current().prefs().get();
}

// One public call: holds the lock and sends its log lines after releasing it, so a log handler
// may use the store itself.
class Session {
  public:
    Session() : st(GetState()), lock_(st.mutex) {}
    ~Session() {
        lock_.unlock();
        for (const auto& m : warnings_) Debug::LogWarning(m);
        for (const auto& m : errors_) Debug::LogError(m);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    void Error(const std::string& m) { errors_.push_back("PlayerPrefs: " + m); }
    void Warning(const std::string& m) { warnings_.push_back("PlayerPrefs: " + m); }

    State& st;

  private:
    std::unique_lock<std::mutex> lock_;
    std::vector<std::string> errors_, warnings_;
};

// The handle's message only while it is still about `rc`: once the failed statement is finalised
// the handle says "not an error", so the code's own text is used.
std::string ErrorText(sqlite3* db, int rc) {
    const bool handleKnows = db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
    std::string text = handleKnows ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (" + std::to_string(rc) + ")";
}

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// Steps a statement that returns no rows. On failure the message is taken before the reset can
// replace it.
int Run(Connection& c, sqlite3_stmt* s, std::string* why) {
    Use use(s);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return SQLITE_OK;
    if (why) *why = ErrorText(c.db.get(), rc);
    return rc;
}

// ---- opening -------------------------------------------------------------------------------

enum class Outcome { Ok, Damaged, Transient };

struct Attempt {
    std::unique_ptr<Connection> conn;
    Outcome outcome = Outcome::Ok;
    std::string why;
    int rc = SQLITE_OK;  // SQLite's code for a failed attempt
};

// Errors that say nothing about the file itself: moving a store aside for these would throw a
// good store away (a locked file, a full disk, no memory, no right to write).
bool IsTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

Attempt Failed(int rc, std::string why) {
    return Attempt{nullptr, IsTransient(rc) ? Outcome::Transient : Outcome::Damaged, std::move(why), rc};
}

// SQLite answers "out of memory" for some damaged files too (a header or schema asking for a
// huge allocation). The shortage is real only if a database in memory cannot work either.
bool MemoryShort() {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(65536)); SELECT * FROM t",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return !ok;
}
Attempt Damaged(std::string why) {
    return Attempt{nullptr, Outcome::Damaged, std::move(why)};
}

int Prepare(sqlite3* db, const char* sql, Stmt& out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    out.reset(s);
    return rc;
}

// First line of PRAGMA quick_check: "ok" for a sound file.
int QuickCheck(sqlite3* db, std::string& result) {
    Stmt s;
    int rc = Prepare(db, "PRAGMA quick_check", s);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (result.empty()) result = ColumnText(s.get(), 0);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Accepts our table, or makes it in an empty database. `mismatch` is set when the file is some
// other database. `created` tells whether the table was made here.
int PrepareSchema(sqlite3* db, std::string& mismatch, bool& created) {
    created = false;
    Stmt info;
    int rc = Prepare(db, "PRAGMA table_info(prefs)", info);
    if (rc != SQLITE_OK) return rc;
    // Exactly key (the primary key), type and value, in any order: an extra column could refuse
    // our inserts, a missing one our reads.
    int columns = 0, ours = 0;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        const std::string name = ColumnText(info.get(), 1);
        const bool primary = sqlite3_column_int(info.get(), 5) != 0;
        if (primary == (name == "key") && (name == "key" || name == "type" || name == "value")) ++ours;
        ++columns;
    }
    if (rc != SQLITE_DONE) return rc;
    if (columns > 0) {
        if (columns != 3 || ours != 3) mismatch = "its prefs table is not (key primary key, type, value)";
        return SQLITE_OK;
    }
    // No table yet: only an empty database may become the store; anything else is another file.
    Stmt count;
    rc = Prepare(db, "SELECT count(*) FROM sqlite_master", count);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(count.get());
    if (rc != SQLITE_ROW) return rc;
    if (sqlite3_column_int(count.get(), 0) > 0) {
        mismatch = "it is a database without a prefs table";
        return SQLITE_OK;
    }
    rc = sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)", nullptr,
                      nullptr, nullptr);
    created = rc == SQLITE_OK;
    return rc;
}

// Copies a whole database into a freshly made one.
int CopyInto(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return sqlite3_errcode(to);
    sqlite3_backup_step(b, -1);
    return sqlite3_backup_finish(b);
}

// Opens the store at `path` ("" for the in-memory one) and checks that it is a sound preference
// store. When the table had to be made and `seed` is given, the seed's content is copied in.
Attempt Connect(const std::string& path, sqlite3* seed) {
    auto c = std::make_unique<Connection>();
    c->path = path;
    const bool memory = path.empty();
    sqlite3* raw = nullptr;
    const PlayerPrefs::Options& options = GetState().options;  // the caller holds the state's lock
    const int flags =
        !memory && options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(memory ? ":memory:" : path.c_str(), &raw, flags, nullptr);
    c->db.reset(raw);
    if (rc != SQLITE_OK) return Failed(rc, ErrorText(raw, rc));
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    // Opening may wait for another process; play afterwards only tries.
    sqlite3_busy_timeout(db, options.startWaitMs);
    // A file without write permission opens read-only: still the player's record, so it is read
    // and never moved aside.
    c->readOnly = sqlite3_db_readonly(db, "main") == 1;

    // Reading the first page is where a file that is not a database shows up.
    std::string check;
    rc = QuickCheck(db, check);
    if (rc != SQLITE_OK) return Failed(rc, ErrorText(db, rc));
    if (check != "ok") return Damaged("integrity check failed: " + check);

    std::string mismatch;
    bool created = false;
    rc = PrepareSchema(db, mismatch, created);
    if (rc != SQLITE_OK) return Failed(rc, ErrorText(db, rc));
    if (!mismatch.empty()) return Damaged(mismatch);

    if (!memory && !c->readOnly) {
        // A rollback journal with full syncs: a set that has returned survives a kill or a power
        // cut, a killed write is rolled back on the next open, and the store is one file at rest.
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                          nullptr);
        if (rc != SQLITE_OK) return Failed(rc, ErrorText(db, rc));
    }
    if (created && seed) {
        rc = CopyInto(seed, db);
        if (rc != SQLITE_OK) return Failed(rc, ErrorText(db, rc));
    }

    const std::pair<Stmt*, const char*> statements[] = {
        {&c->get, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&c->all, "SELECT key, type, value FROM prefs"},
        {&c->upsert,
         "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&c->erase, "DELETE FROM prefs WHERE key = ?1"},
        {&c->eraseAll, "DELETE FROM prefs"},
        {&c->keys, "SELECT key FROM prefs ORDER BY key"},
        {&c->begin, "BEGIN IMMEDIATE"},
        {&c->commit, "COMMIT"},
        {&c->rollback, "ROLLBACK"},
    };
    for (const auto& [stmt, sql] : statements) {
        rc = Prepare(db, sql, *stmt);
        if (rc != SQLITE_OK) return Failed(rc, ErrorText(db, rc));
    }
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    return Attempt{std::move(c), Outcome::Ok, {}};
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames a damaged store (and any journal of it) to <path>.broken-<n>, taking the first n whose
// names are all free so an earlier one is never overwritten. Returns the new name, "" on failure.
std::string MoveAside(const std::string& path, std::error_code& ec) {
    static constexpr const char* kSuffixes[] = {"", "-journal", "-wal", "-shm"};
    for (int n = 1; n < 100000; ++n) {
        const std::string base = path + ".broken-" + std::to_string(n);
        bool taken = false;
        for (const char* suffix : kSuffixes) taken = taken || Exists(base + suffix);
        if (taken) continue;
        fs::rename(path, base, ec);
        if (ec) return "";
        // A journal left beside the damaged file must not be played back into the fresh one.
        for (const char* suffix : kSuffixes) {
            if (*suffix == '\0' || !Exists(path + suffix)) continue;
            std::error_code ignored;
            fs::rename(path + suffix, base + suffix, ignored);
            if (ignored) fs::remove(path + suffix, ignored);
        }
        return base;
    }
    ec = std::make_error_code(std::errc::file_exists);
    return "";
}

// Opens the store at `path`; one that cannot be opened or is damaged is moved aside and a fresh
// one made in its place.
std::unique_ptr<Connection> OpenStore(Session& s, const std::string& path, sqlite3* seed) {
    Attempt a = Connect(path, seed);
    if (a.conn && a.conn->readOnly) {
        s.Warning(
            "the store " + path +
            " cannot be written; playing from what it holds, and changes last only until the game ends");
    }
    if (a.conn) return std::move(a.conn);
    if (a.outcome == Outcome::Transient && (a.rc & 0xff) == SQLITE_NOMEM && !MemoryShort())
        a.outcome = Outcome::Damaged;
    if (a.outcome == Outcome::Transient || !Exists(path)) {
        s.Error("cannot open " + path + ": " + a.why);
        return nullptr;
    }
    std::error_code ec;
    const std::string aside = MoveAside(path, ec);
    if (aside.empty()) {
        s.Error("cannot open " + path + " (" + a.why + ") nor move it aside: " + ec.message());
        return nullptr;
    }
    s.Error("the store " + path + " is unusable (" + a.why + "); moved it to " + aside +
            " and started a fresh one");
    a = Connect(path, seed);
    if (!a.conn) s.Error("cannot create a fresh store at " + path + ": " + a.why);
    return std::move(a.conn);
}

Connection* Current(Session& s) {
    if (!s.st.conn) {
        Attempt a = Connect("", nullptr);
        if (!a.conn) {
            s.Error("cannot create the in-memory store: " + a.why);
            return nullptr;
        }
        s.st.conn = std::move(a.conn);
    }
    return s.st.conn.get();
}

// How long the open connection waits for another process's lock, for one scope; then the play
// wait again, on that same connection (a store reopened meanwhile keeps its own).
class LockWait {
  public:
    LockWait(State& st, int ms) : st_(st), db_(st.conn ? st.conn->db.get() : nullptr) {
        if (db_) sqlite3_busy_timeout(db_, ms);
    }
    ~LockWait() {
        if (db_ && st_.conn && st_.conn->db.get() == db_)
            sqlite3_busy_timeout(db_, st_.options.busyTimeoutMs);
    }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

  private:
    State& st_;
    sqlite3* db_;
};

// ---- writing -------------------------------------------------------------------------------

bool HasMoved(sqlite3* db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// The file was deleted or replaced while open. Writing on would go to a file nobody will read
// again, so a store is put back at the path: a deleted one is rebuilt from what this connection
// still holds, a replacement is used as it is.
bool Rehome(Session& s) {
    Connection& old = *s.st.conn;
    const std::string path = old.path;
    s.Error(path + " was deleted or replaced while open; reopening it");
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    auto fresh = OpenStore(s, path, old.db.get());
    if (!fresh) return false;
    s.st.conn = std::move(fresh);
    return true;
}

int Upsert(Connection& c, const std::string& key, const Value& v, std::string& why) {
    sqlite3_stmt* s = c.upsert.get();
    BindText(s, 1, key);
    sqlite3_bind_text(s, 2, kTypeNames[v.index()], -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&v)) sqlite3_bind_int(s, 3, *i);
    if (const float* f = std::get_if<float>(&v)) sqlite3_bind_double(s, 3, *f);
    if (const std::string* t = std::get_if<std::string>(&v)) BindText(s, 3, *t);
    return Run(c, s, &why);
}

// Every pending change in one transaction; all or nothing.
int WritePending(Connection& c, const State& st, std::string& why) {
    int rc = Run(c, c.begin.get(), &why);
    if (rc == SQLITE_OK && st.pendingClearAll) rc = Run(c, c.eraseAll.get(), &why);
    for (auto it = st.pending.begin(); rc == SQLITE_OK && it != st.pending.end(); ++it) {
        if (it->second) {
            rc = Upsert(c, it->first, *it->second, why);
        } else {
            BindText(c.erase.get(), 1, it->first);
            rc = Run(c, c.erase.get(), &why);
        }
    }
    if (rc == SQLITE_OK) rc = Run(c, c.commit.get(), &why);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(c.db.get())) Run(c, c.rollback.get(), nullptr);
    return rc;
}

size_t PendingChanges(const State& st) {
    return st.pending.size() + (st.pendingClearAll ? 1 : 0);
}

// Writes what is pending. On failure it stays pending (and visible to reads) for the next try.
// Each refused change is reported; the frame's retries are not, and the end of the refusals is.
bool Flush(Session& s, const std::string& what, bool retry = false) {
    State& st = s.st;
    if (st.pending.empty() && !st.pendingClearAll) return true;
    const size_t count = PendingChanges(st);
    Connection* c = Current(s);
    std::string why = "no store";
    int rc = SQLITE_ERROR;
    if (c && !c->path.empty() && HasMoved(c->db.get())) {
        c = Rehome(s) ? st.conn.get() : nullptr;
        why = "the file is gone and could not be made again";
    }
    // Said once at open; the changes live in memory.
    if (c && c->readOnly) return false;
    if (c) rc = WritePending(*c, st, why);
    if (rc == SQLITE_OK) {
        st.pending.clear();
        st.pendingClearAll = false;
        if (st.refused) {
            st.refused = false;
            s.Warning("the store takes writes again; wrote " + std::to_string(count) +
                      " change(s) kept in memory");
        }
#ifdef __EMSCRIPTEN__
        // The file lives in the page's memory until the browser's storage has it.
        if (!c->path.empty()) web::Persist();
#endif
        return true;
    }
    st.refused = true;
    if (!retry) {
        const std::string where = c && !c->path.empty() ? c->path : "the store";
        s.Error("could not save " + what + " to " + where + ": " + why +
                "; kept in memory, will retry every frame");
    }
    return false;
}

std::string Describe(const State& st, const std::string& change) {
    const size_t others = PendingChanges(st) - 1;
    return others == 0 ? change : change + " (with " + std::to_string(others) + " earlier unsaved changes)";
}

// A set (T given) or a delete (no T) of one key, queued and written at once.
template <typename... T>
bool Change(const std::string& key, const T&... value) {
    Session s;
    auto& slot = s.st.pending[key];
    if constexpr (sizeof...(T) == 0) {
        slot.reset();
    } else {
        slot.emplace(std::in_place_type<T...>, value...);
    }
    if (s.st.transactionDepth > 0) {
        s.st.changedInTransaction = true;
        return true;  // written with the rest when it ends
    }
    return Flush(s, Describe(s.st, "'" + key + "'"));
}

void CloseLocked(Session& s) {
    State& st = s.st;
    if (st.conn && !Flush(s, "the unsaved changes") && !st.conn->readOnly) {
        s.Error(std::to_string(PendingChanges(st)) + " change(s) could not be written and are lost");
    }
    st.conn.reset();
    st.pending.clear();
    st.pendingClearAll = false;
    st.refused = false;
}

// ---- reading -------------------------------------------------------------------------------

// `present` with no value: the key exists but holds something unreadable.
struct Found {
    bool present = false;
    std::optional<Value> value;
};

// A row's value from its type column and the value column after it; none when they disagree.
std::optional<Value> Decode(sqlite3_stmt* q, int typeColumn) {
    const std::string type = ColumnText(q, typeColumn);
    const int column = typeColumn + 1;
    const int stored = sqlite3_column_type(q, column);
    if (type == kTypeNames[0] && stored == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(q, column);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    } else if (type == kTypeNames[1] && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
        return static_cast<float>(sqlite3_column_double(q, column));
    } else if (type == kTypeNames[1] && stored == SQLITE_NULL) {
        return std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
    } else if (type == kTypeNames[2] && stored == SQLITE_TEXT) {
        return ColumnText(q, column);
    }
    return std::nullopt;
}

Found Lookup(Session& s, const std::string& key) {
    const State& st = s.st;
    if (auto it = st.pending.find(key); it != st.pending.end()) {
        return Found{it->second.has_value(), it->second};
    }
    if (st.pendingClearAll) return {};
    Connection* c = Current(s);
    if (!c) return {};
    Use q(c->get.get());
    BindText(*q, 1, key);
    int rc = sqlite3_step(*q);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) {
        s.Error("cannot read '" + key + "': " + ErrorText(c->db.get(), rc));
        return {};
    }
    return Found{true, Decode(*q, 0)};
}

template <typename T>
T Get(const std::string& key, const T& defaultValue) {
    Session s;
    Found f = Lookup(s, key);
    if (f.value) {
        if (const T* v = std::get_if<T>(&*f.value)) return *v;
    }
    return defaultValue;
}

template <typename T>
T FromSnapshot(const std::map<std::string, std::variant<std::monostate, int, float, std::string>>& values,
               const std::string& key, const T& defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

}  // namespace

int PrefsSnapshot::GetInt(const std::string& key, int defaultValue) const {
    return FromSnapshot(values_, key, defaultValue);
}
float PrefsSnapshot::GetFloat(const std::string& key, float defaultValue) const {
    return FromSnapshot(values_, key, defaultValue);
}
std::string PrefsSnapshot::GetString(const std::string& key, const std::string& defaultValue) const {
    return FromSnapshot(values_, key, defaultValue);
}
bool PrefsSnapshot::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}
std::optional<std::string> PrefsSnapshot::TypeOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.index() == 0) return std::nullopt;
    return std::string(kTypeNames[it->second.index() - 1]);
}

std::optional<PrefsSnapshot> PlayerPrefs::ReadAll(bool atStart) {
    Session s;
    const State& st = s.st;
    PrefsSnapshot snap;
    Connection* c = st.pendingClearAll ? nullptr : Current(s);
    if (!st.pendingClearAll && !c) return std::nullopt;
    if (c) {
        // The start may wait for another process as opening does; play only tries.
        std::optional<LockWait> wait;
        if (atStart) wait.emplace(s.st, st.options.startWaitMs);
        Use q(c->all.get());
        int rc;
        while ((rc = sqlite3_step(*q)) == SQLITE_ROW) {
            std::optional<Value> v = Decode(*q, 1);
            auto& slot = snap.values_[ColumnText(*q, 0)];
            if (v) std::visit([&slot](const auto& x) { slot = x; }, *v);
        }
        if (rc != SQLITE_DONE) {
            const std::string where = c->path.empty() ? "the store" : c->path;
            s.Error("cannot read " + where + ": " + ErrorText(c->db.get(), rc));
            return std::nullopt;
        }
    }
    for (const auto& [key, value] : st.pending) {
        if (value) {
            auto& slot = snap.values_[key];
            std::visit([&slot](const auto& x) { slot = x; }, *value);
        } else {
            snap.values_.erase(key);
        }
    }
    return snap;
}

bool PlayerPrefs::IsWritable() {
    Session s;
    return !s.st.conn || !s.st.conn->readOnly;
}

void PlayerPrefs::SetUnkept(const std::string& why) {
    Session s;
    s.st.unkept = why;
}

std::string PlayerPrefs::Unkept() {
    Session s;
    return s.st.unkept;
}

void PlayerPrefs::SetOptions(const Options& options) {
    Session s;
    s.st.options = options;
    if (s.st.conn) sqlite3_busy_timeout(s.st.conn->db.get(), options.busyTimeoutMs);
}

bool PlayerPrefs::Open(const std::string& dataDir) {
    Session s;
    CloseLocked(s);
    if (dataDir.empty()) {
        s.Error("no data directory given; using the in-memory store");
        return false;
    }
    std::error_code ec;
    fs::path dir = fs::absolute(fs::path(dataDir), ec);
    if (!ec) fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        s.Error("cannot use the data directory " + dataDir + ": " +
                (ec ? ec.message() : std::string("not a directory")) + "; using the in-memory store");
        return false;
    }
    const std::string path = (dir / kFileName).lexically_normal().string();
    auto conn = OpenStore(s, path, nullptr);
    if (!conn) {
        s.Error("using the in-memory store; nothing set now will be kept");
        return false;
    }
    s.st.conn = std::move(conn);
    return true;
}

void PlayerPrefs::Close() {
    Session s;
    CloseLocked(s);
}

bool PlayerPrefs::IsOpen() {
    Session s;
    return s.st.conn && !s.st.conn->path.empty();
}

std::string PlayerPrefs::Path() {
    Session s;
    return s.st.conn ? s.st.conn->path : std::string();
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Get<int>(key, defaultValue);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Get<float>(key, defaultValue);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}

bool PlayerPrefs::SetInt(const std::string& key, int value) {
    return Change(key, value);
}

bool PlayerPrefs::SetFloat(const std::string& key, float value) {
    return Change(key, value);
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    return Change(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    Session s;
    return Lookup(s, key).present;
}

std::optional<std::string> PlayerPrefs::TypeOf(const std::string& key) {
    Session s;
    Found f = Lookup(s, key);
    if (!f.present || !f.value) return std::nullopt;
    return std::string(kTypeNames[f.value->index()]);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Change(key);
}

void PlayerPrefs::DeleteAll() {
    Session s;
    s.st.pending.clear();
    s.st.pendingClearAll = true;
    if (s.st.transactionDepth > 0)
        s.st.changedInTransaction = true;
    else
        Flush(s, "the removal of every key");
}

bool PlayerPrefs::RetryPending() {
    Session s;
    if (s.st.transactionDepth > 0) return PendingChanges(s.st) == 0;
    // A try with no wait at all: while the lock lasts, every frame would lose the wait.
    LockWait wait(s.st, 0);
    return Flush(s, "the changes kept in memory", true);
}

size_t PlayerPrefs::PendingCount() {
    Session s;
    return PendingChanges(s.st);
}

PlayerPrefs::Transaction::Transaction() {
    Session s;
    ++s.st.transactionDepth;
}

PlayerPrefs::Transaction::~Transaction() {
    Session s;
    if (s.st.transactionDepth == 0 || --s.st.transactionDepth > 0) return;
    // One that changed nothing leaves what earlier refusals left to the frame's retry.
    if (!std::exchange(s.st.changedInTransaction, false)) return;
    Flush(s, std::to_string(PendingChanges(s.st)) + " changes made together");
}

std::vector<std::string> PlayerPrefs::Keys() {
    Session s;
    const State& st = s.st;
    std::set<std::string> keys;
    Connection* c = st.pendingClearAll ? nullptr : Current(s);
    if (c) {
        Use q(c->keys.get());
        int rc;
        while ((rc = sqlite3_step(*q)) == SQLITE_ROW) keys.insert(ColumnText(*q, 0));
        if (rc != SQLITE_DONE) s.Error("cannot list the keys: " + ErrorText(c->db.get(), rc));
    }
    for (const auto& [key, value] : st.pending) {
        if (value) {
            keys.insert(key);
        } else {
            keys.erase(key);
        }
    }
    return {keys.begin(), keys.end()};
}

void hooks::ClosePrefs() {
    PlayerPrefs::Close();
}

void hooks::RetryPrefs() {
    State* st = Runtime::Current().prefs().find();
    if (!st) return;
    {
        std::lock_guard lock(st->mutex);
        if (st->pending.empty() && !st->pendingClearAll) return;
    }
    PlayerPrefs::RetryPending();
}

}  // namespace engine
