#pragma once
// One program per data folder: an advisory lock on a file inside it, held for
// as long as the object lives. The system drops it when the process ends,
// however it ends (a kill -9 too), so a stale lock never blocks a start.
#include <optional>
#include <string>

namespace engine {

class DirLock {
  public:
    static constexpr const char* kFileName = "game.lock";

    enum class Result { Locked, HeldElsewhere, Unavailable };
    // Takes the lock of `dir` (which must exist). HeldElsewhere: another process has it, and
    // `holder` names it ("process 1234") when it said so. Unavailable: no lock file could be made
    // (a read-only folder); `holder` then says why.
    static Result Acquire(const std::string& dir, std::optional<DirLock>& out, std::string& holder);

    DirLock(DirLock&& other) noexcept;
    DirLock& operator=(DirLock&& other) noexcept;
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;
    ~DirLock();

  private:
    explicit DirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace engine
