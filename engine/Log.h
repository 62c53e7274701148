#pragma once
// The platform log: three levels, printed to standard error, plus a threaded
// notification that any thread's log line is delivered to. Every line reaches the
// handlers; standard error shows warnings and errors unless asked for everything.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

namespace Debug {
// Detail: lines a developer reads only when looking for them (per-frame information,
// vibration requests, progress texts logged at error level): standard error shows them only
// when verbose. Handlers get every line whatever its detail.
enum class Detail { Normal, Fine };
void Log(const std::string& message, Detail detail = Detail::Normal);
void LogWarning(const std::string& message, Detail detail = Detail::Normal);
void LogError(const std::string& message, Detail detail = Detail::Normal);
void Write(LogType type, const std::string& message, Detail detail = Detail::Normal);

// Handlers are called on the thread that logs, under no lock of ours, so they
// must guard their own state. Returns a token for RemoveLogHandler.
using LogHandler =
    std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;
int AddLogHandler(LogHandler handler);
void RemoveLogHandler(int token);

// Standard error printing can be muted (tests, benchmarks); handlers still run.
void SetConsoleEnabled(bool enabled);
bool ConsoleEnabled();
// Verbose: standard error shows every line, information and fine detail included. Off by
// default: only warnings and errors of normal detail are printed.
void SetConsoleVerbose(bool verbose);
bool ConsoleVerbose();

// A message cut to a line a person reads: one at most `limit` bytes keeps its start (the file)
// and its end (what is wrong) with " … " between, cut between UTF-8 characters.
inline constexpr size_t kLineLimit = 320;
std::string ShortLine(const std::string& message, size_t limit = kLineLimit);
}  // namespace Debug

}  // namespace engine
