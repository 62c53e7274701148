#include "engine/DirLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {

DirLock::DirLock(DirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirLock& DirLock::operator=(DirLock&& other) noexcept {
    DirLock taken(std::move(other));
    std::swap(fd_, taken.fd_);  // the lock held before goes with `taken`
    return *this;
}

#ifdef __EMSCRIPTEN__
// A page has one process; its tabs are told apart by the page itself.
DirLock::~DirLock() = default;
DirLock::Result DirLock::Acquire(const std::string&, std::optional<DirLock>& out, std::string&) {
    out.emplace(DirLock(-1));
    return Result::Locked;
}
#else
DirLock::~DirLock() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
}

DirLock::Result DirLock::Acquire(const std::string& dir, std::optional<DirLock>& out, std::string& holder) {
    const std::string path = (std::filesystem::path(dir) / kFileName).string();
    // No following a link planted in the folder, and never a FIFO's blocking open.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        holder = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        holder = path + " is not a regular file";
        return Result::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        char text[32] = {};
        const ssize_t n = pread(fd, text, sizeof text - 1, 0);
        close(fd);
        if (why != EWOULDBLOCK) {
            holder = path + ": " + std::strerror(why);
            return Result::Unavailable;
        }
        long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        holder = pid > 0 ? "process " + std::to_string(pid) : "another process";
        return Result::HeldElsewhere;
    }
    // Who holds it, for the message a second start gives.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;  // the lock holds whether or not the note was written
    }
    out.emplace(DirLock(fd));
    return Result::Locked;
}
#endif

}  // namespace engine
