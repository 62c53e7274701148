#pragma once
// A preference store in a temporary folder, a store wrapper that counts what
// reaches the store, and a reader of the SQLite file that sees it from outside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "storage/SBase.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

namespace storagetest {

namespace fs = std::filesystem;

// Counts the writes (sets and deletes) that pass through to the real store.
class CountingStorage : public KwBasic::Common::PrefsStorage {
  public:
    void SetInt(const std::string& k, int v) override {
        ++writes;
        PrefsStorage::SetInt(k, v);
    }
    void SetFloat(const std::string& k, float v) override {
        ++writes;
        PrefsStorage::SetFloat(k, v);
    }
    void SetSrting(const std::string& k, const std::string& v) override {
        ++writes;
        PrefsStorage::SetSrting(k, v);
    }
    void Delete(const std::string& k) override {
        ++writes;
        PrefsStorage::Delete(k);
    }
    int writes = 0;
};

// Every row of the store file as key -> "type:value", read with a connection of its own.
inline std::map<std::string, std::string> StoredRows(const fs::path& db) {
    std::map<std::string, std::string> rows;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        ADD_FAILURE() << "cannot open " << db;
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, "select key, type, value from prefs", -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(raw);
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [&](int c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                return std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
            };
            rows[text(0)] = text(1) + ":" + text(2);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return rows;
}

class StoreTest : public testsupport::RuntimeTest {
  protected:
    StoreTest() {
        EXPECT_FALSE(dir_.empty()) << "no scratch folder";
        EXPECT_TRUE(engine::PlayerPrefs::Open(dir_.string()));
        store = std::make_shared<CountingStorage>();
    }
    ~StoreTest() override { engine::PlayerPrefs::Close(); }
    fs::path dir() const { return dir_; }
    fs::path db() const { return dir_ / engine::PlayerPrefs::kFileName; }
    std::map<std::string, std::string> Rows() const { return StoredRows(db()); }

    std::shared_ptr<CountingStorage> store;

  private:
    testsupport::ScratchDir scratch_{"storage"};
    const fs::path dir_ = scratch_.path();
};

// Error lines of the engine log while it lives.
class ErrorLog {
  public:
    ErrorLog() {
        token_ = engine::Debug::AddLogHandler(
            [this](const std::string& line, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Error) lines.push_back(line);
            });
    }
    ~ErrorLog() { engine::Debug::RemoveLogHandler(token_); }
    std::vector<std::string> lines;

  private:
    int token_ = 0;
};

}  // namespace storagetest
