#pragma once
// The preference store: integers, floats and strings by key, in one SQLite
// table. Every set is committed before it returns, so there is nothing to save;
// a set another process's lock refuses is kept and tried again every frame.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Every key of the store at one moment, changes not yet written included. Gets follow the
// store's rules: a missing key, or one stored with another type, gives the default.
class PrefsSnapshot {
  public:
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    std::optional<std::string> TypeOf(const std::string& key) const;

  private:
    friend class PlayerPrefs;
    // monostate: the key exists but holds something unreadable.
    std::map<std::string, std::variant<std::monostate, int, float, std::string>> values_;
};

class PlayerPrefs {
  public:
    static constexpr const char* kFileName = "prefs.db";  // inside the data dir
    static constexpr const char* kTable = "prefs";        // one row per key

    // Opens (creating the folder and file as needed) DIR/prefs.db. Returns false only if even a
    // fresh store cannot be made; the in-memory store is used then. A store that cannot be opened
    // or is damaged is moved aside to prefs.db.broken-<n>, a fresh one is created and the error is
    // logged, so the game still starts.
    static bool Open(const std::string& dataDir);
    // Writes anything still pending, closes the file and goes back to the in-memory store.
    static void Close();
    static bool IsOpen();
    static std::string Path();  // full path of the open file, "" for the in-memory store
    // False while the open file refuses writes (read-only): sets are then kept in memory only.
    static bool IsWritable();

    // Where the platform keeps nothing past the run (a page whose browser gives it no storage),
    // the store still works and reads see every set until the program ends; `why` says so ("" when
    // what is written is kept again). The platform layer sets it; until then it is kept.
    static void SetUnkept(const std::string& why);
    static std::string Unkept();  // "" while what is written outlives the run

    struct Options {
        // How long a read or write in play waits for another process's lock: a try, so no frame
        // stalls on the store. A refused write stays pending and is tried again every frame.
        int busyTimeoutMs = 5;
        // How long opening the store and the first read of the whole table wait: the start, not
        // a frame of play.
        int startWaitMs = 2000;
        bool readOnly = false;  // open the file read-only (tools, tests)
    };
    // Takes effect at the next Open (the busy time-out at once).
    static void SetOptions(const Options& options);

    // The whole table in one read, so a store locked by another process costs one busy wait.
    // None when the store cannot be read (logged): a caller must then keep what it has rather
    // than take defaults for the player's values.
    // `atStart` waits as long as opening does (startWaitMs): the first read of the player's record.
    static std::optional<PrefsSnapshot> ReadAll(bool atStart = false);

    // Before Open (tests, tools) the store is an in-memory database, created on first use.
    // A Get of a missing key, or of a key stored with another type, returns the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // Each set is one committed transaction (inside a Transaction, part of that one). A set the
    // store refuses is logged as an error once, kept in memory (reads see it) and written again
    // at the end of every frame (RetryPending), with the next change or on Close. True when the
    // value is written (or the store is the in-memory one, or a Transaction holds it).
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    // "int", "float" or "string"; none for an absent or unreadable key.
    static std::optional<std::string> TypeOf(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static std::vector<std::string> Keys();  // sorted
    static void Save() {}                    // every set is already committed

    // Writes what earlier refused writes left pending: one try, no wait. The runtime calls it
    // once a frame. True when nothing is left pending.
    static bool RetryPending();
    // Changes refused so far and not yet written (0 when all is on disk).
    static size_t PendingCount();

    // Sets and deletes made while one is alive are written together when the outermost one
    // ends: one SQLite transaction, so a kill leaves all of them or none. Reads see them at once.
    // For a player action that changes several keys (a purchase: the skin, the selection, the
    // gold). Main thread; nests.
    class Transaction {
      public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    };
};

}  // namespace engine
