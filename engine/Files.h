#pragma once
// The one way the game opens a file it reads or appends to. Only a regular
// file (or a link to one) is opened: a folder, a FIFO, a device or a socket at
// the path is refused before anything can block on it (a FIFO's open waits for
// a writer for ever) or throw while reading it (a folder). A path that is
// checked is also opened without blocking and checked again on the open file,
// so swapping the file in between changes nothing.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

enum class Status {
    Ok,
    Absent,      // nothing at the path
    NotRegular,  // a folder, a FIFO, a device or a socket
    Failed,      // there, but it cannot be opened or read (permissions, I/O)
};

struct ReadResult {
    Status status = Status::Failed;
    std::string bytes;   // the whole file when Ok
    std::string reason;  // why not, without the path: "a folder, not a file", "Permission denied"
    explicit operator bool() const { return status == Status::Ok; }
};

// Reads the whole file.
ReadResult Read(const std::string& path);

// The whole file for a reader that says why it has none: the bytes, or nothing with `error`
// set to `lead` and the reason ("cannot read the file: " "a folder, not a file").
std::optional<std::string> ReadAll(const std::string& path, std::string& error,
                                   std::string_view lead = "cannot read the file: ");

// The whole file the game can do without (a settings file): the bytes; nothing, silently,
// when the path is empty or nothing is there; nothing with one warning for the process
// ("WHO: PATH: REASON; the game goes on without them") when the file is refused.
std::optional<std::string> ReadOptional(const std::string& path, std::string_view who);

// A file opened for appending, created (mode 0644 less the umask) when absent.
class AppendFile {
  public:
    // Null with `status` and `reason` set when the path is not a regular file or cannot be opened.
    static std::unique_ptr<AppendFile> Open(const std::string& path, Status& status, std::string& reason);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    // Writes all of `bytes` (one write call for a line, so lines of two writers do not mix);
    // false when the system refused some of it.
    bool Write(std::string_view bytes);

  private:
    explicit AppendFile(int fd) : fd_(fd) {}
    int fd_;
};

// "PATH: a FIFO, not a regular file": for a log line about a refused path.
std::string Describe(const std::string& path, const std::string& reason);
// Logs `message` as a warning the first time the process refuses `path`: two readers of one
// file (the settings) give one line between them.
void WarnOnce(const std::string& path, const std::string& message);

}  // namespace engine::files
