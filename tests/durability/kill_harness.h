#pragma once
// What the kill tests share: the game as a child process on pipes, a killer
// that strikes from a thread of its own, and a look at the store file the way
// the next start sees it.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

namespace killtest {

namespace fs = std::filesystem;

// The game as a child with its stdin and stdout on pipes.
class Child {
  public:
    explicit Child(const std::vector<std::string>& args) {
        // A command sent just as the killer strikes writes to a pipe with no
        // reader: that must be a failed Send, not SIGPIPE ending the test.
        static const bool ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        (void)ignored;
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            signal(SIGPIPE, SIG_DFL);  // the game as it is started anywhere else
            dup2(in[0], 0);
            dup2(out[1], 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            for (int fd : {in[0], in[1], out[0], out[1], null}) close(fd);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = fdopen(out[0], "r");
    }
    ~Child() {
        Kill();
        Reap();
        if (in_ >= 0) close(in_);
        if (out_) fclose(out_);
    }
    bool started() const { return pid_ > 0 && out_; }
    pid_t pid() const { return pid_; }

    bool Send(const std::string& line) {
        std::string l = line + "\n";
        return write(in_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
    }
    // One whole line, or nothing once the pipe has ended.
    std::optional<std::string> ReadLine() {
        std::string line;
        int c;
        while ((c = fgetc(out_)) != EOF) {
            if (c == '\n') return line;
            line += static_cast<char>(c);
        }
        return std::nullopt;  // a part line cut off by the kill is not an answer
    }
    void Kill() {
        if (pid_ > 0 && !reaped_) kill(pid_, SIGKILL);
    }
    // The exit status (-1 if killed by a signal).
    int Reap() {
        if (pid_ <= 0 || reaped_) return status_;
        int st = 0;
        waitpid(pid_, &st, 0);
        reaped_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
    bool reaped_ = false;
    int status_ = -1;
};

// Kills the child after a delay, from a thread of its own, so the kill lands
// wherever the child happens to be.
class Killer {
  public:
    Killer(Child& child, std::chrono::microseconds after)
        : thread_([&child, after, this] {
              const auto until = std::chrono::steady_clock::now() + after;
              for (auto now = std::chrono::steady_clock::now(); !cancelled_ && now < until;
                   now = std::chrono::steady_clock::now())
                  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                      until - now, std::chrono::microseconds(200)));
              if (!cancelled_) child.Kill();
          }) {}
    ~Killer() {
        cancelled_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Waits for the kill to land, however early the child finished what it was doing.
    void Strike() { thread_.join(); }

  private:
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

using testsupport::ScratchDir;

struct StoreCheck {
    bool opened = false;
    std::string integrity;
    std::map<std::string, std::string> values;  // key -> value as text
};

inline StoreCheck ReadStore(const fs::path& file) {
    StoreCheck r;
    sqlite3* db = nullptr;
    // Read-write, as the game opens it: a journal left by the kill is rolled back.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return r;
    }
    r.opened = true;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        r.integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* v = sqlite3_column_text(s, 1);
            r.values[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                v ? reinterpret_cast<const char*>(v) : "";
        }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return r;
}

inline bool MovedAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".broken-") != std::string::npos) return true;
    return false;
}

}  // namespace killtest
