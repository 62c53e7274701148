/*
 * Reads whole files and opens files for appending, refusing anything that is not a regular file.
 * Both routes first look at the path, then open it without blocking, then confirm the type on the
 * descriptor itself, and only after that move data. Read reports a status and a reason; ReadAll
 * and ReadOptional turn these into an error text or a warning. The set of paths already warned
 * about is shared by the whole process and guarded by a mutex.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "engine/Log.h"

namespace engine::files {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

// What lies at the path: Ok for a regular file (or a link to one), Absent for nothing.
Status Look(const std::string& path, std::string& reason) {
    // stat follows links, so a link is judged by its target and a dangling one counts as Absent.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        reason = std::strerror(e);
        // ENOTDIR means that a parent in the path is itself a file, so nothing can exist below it.
        return e == ENOENT || e == ENOTDIR ? Status::Absent : Status::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = KindOf(st.st_mode);
        return Status::NotRegular;
    }
    return Status::Ok;
}

// The open file checked again (the path may have changed since it was looked at), then
// made blocking again for ordinary reads and writes.
Status Confirm(int fd, std::string& reason, off_t* size = nullptr) {
    struct stat st {};
    // Asks about the descriptor, not the path, so the answer holds for the file that will actually
    // be used.
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        return Status::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = KindOf(st.st_mode);
        return Status::NotRegular;
    }
    if (size) *size = st.st_size;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return Status::Ok;
}

}  // namespace

ReadResult Read(const std::string& path) {
    ReadResult r;
    r.status = Look(path, r.reason);
    if (r.status != Status::Ok) return r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved first, as later library calls may change errno.
        const int e = errno;
        r.reason = std::strerror(e);
        // The file can vanish between the look and the open; that still counts as Absent, which
        // keeps ReadOptional silent.
        r.status = e == ENOENT ? Status::Absent : Status::Failed;
        return r;
    }
    off_t size = 0;
    r.status = Confirm(fd, r.reason, &size);
    if (r.status == Status::Ok) {
        // The size only reserves memory. The loop reads until end of file, so a file that grows
        // meanwhile, or reports size 0 yet has content, is still read to its end.
        if (size > 0) r.bytes.reserve(static_cast<size_t>(size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                r.bytes.append(buf, static_cast<size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                r.reason = std::strerror(errno);
                r.status = Status::Failed;
                // Drops what was read before the error, so a caller never gets a partial file.
                r.bytes.clear();
                break;
            }
        }
    }
    ::close(fd);
    return r;
}

std::optional<std::string> ReadAll(const std::string& path, std::string& error, std::string_view lead) {
    ReadResult read = Read(path);
    if (!read) {
        error = std::string(lead) + read.reason;
        return std::nullopt;
    }
    return std::move(read.bytes);
}

std::optional<std::string> ReadOptional(const std::string& path, std::string_view who) {
    if (path.empty()) return std::nullopt;
    ReadResult read = Read(path);
    if (read) return std::move(read.bytes);
    if (read.status != Status::Absent)
        WarnOnce(path,
                 std::string(who) + ": " + Describe(path, read.reason) + "; the game goes on without them");
    return std::nullopt;
}

std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, Status& status, std::string& reason) {
    status = Look(path, reason);
    // Absent is allowed through because the open below creates the file.
    if (status != Status::Ok && status != Status::Absent) return nullptr;
    // Non-blocking: a FIFO put there after the look fails at once (no reader) instead of waiting.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        const int e = errno;
        // Opening a FIFO for writing without blocking fails with ENXIO when it has no reader, so
        // this gets the same status and wording as a FIFO found by Look.
        status = e == ENXIO ? Status::NotRegular : Status::Failed;
        reason = e == ENXIO ? KindOf(S_IFIFO) : std::strerror(e);
        return nullptr;
    }
    // Also replaces the Absent left by Look, so a newly created file is reported as Ok.
    status = Confirm(fd, reason);
    if (status != Status::Ok) {
        ::close(fd);
        return nullptr;
    }
    // Look may have left a "nothing there" reason for a file that has since been created.
    reason.clear();
    return std::unique_ptr<AppendFile>(new AppendFile(fd));
}

AppendFile::~AppendFile() {
    ::close(fd_);
}

bool AppendFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data: if 60 of 100 bytes go out, the next pass sends
        // the other 40. When a later pass fails, the earlier bytes stay in the file although the
        // result is false.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string Describe(const std::string& path, const std::string& reason) {
    return path + ": " + reason;
}

void WarnOnce(const std::string& path, const std::string& message) {
    static std::mutex m;
    static std::set<std::string> warned;
    {
        std::lock_guard lock(m);
        // The key is the path alone, so a second message about the same path is dropped even when
        // its text differs.
        if (!warned.insert(path).second) return;
    }
    // Logged after the lock is released, so other threads don't wait on the logging.
    Debug::LogWarning(message);
}

}  // namespace engine::files
