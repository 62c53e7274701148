// A FIFO for tests of code that must never block on one. Opening a FIFO waits
// for the other end; if the code under test does, the guard opens that end
// after a limit far above any normal run, so the test goes on and fails
// (`released()`) instead of hanging the suite.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class FifoGuard {
  public:
    explicit FifoGuard(std::string path, std::chrono::seconds limit = std::chrono::seconds(30))
        : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        // A writer released by the guard meets a closed pipe: an error, not the end of the test.
        ::signal(SIGPIPE, SIG_IGN);
        watchdog_ = std::thread([this, limit] {
            std::unique_lock lock(m_);
            if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
            released_ = true;
            // Both ends at once, without blocking: whichever side the code waits on opens.
            int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
    }
    ~FifoGuard() {
        Stop();
        ::unlink(path_.c_str());
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool made() const { return made_; }
    // Ends the watch; true when the code under test had to be let go.
    bool released() {
        Stop();
        return released_;
    }

  private:
    void Stop() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
    }
    std::string path_;
    bool made_ = false;
    bool released_ = false;
    bool done_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    std::thread watchdog_;
};

}  // namespace testsupport
