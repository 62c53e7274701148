#pragma once
// The platform log: three levels, printed to standard error, plus a threaded
// notification that any thread's log line is delivered to.
#include <functional>
#include <string>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

namespace Debug {
void Log(const std::string& message);
void LogWarning(const std::string& message);
void LogError(const std::string& message);
void Write(LogType type, const std::string& message);

// Handlers are called on the thread that logs, under no lock of ours, so they
// must guard their own state. Returns a token for RemoveLogHandler.
using LogHandler = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;
int AddLogHandler(LogHandler handler);
void RemoveLogHandler(int token);

// Standard error printing can be muted (tests, benchmarks); handlers still run.
void SetConsoleEnabled(bool enabled);
bool ConsoleEnabled();
}  // namespace Debug

}  // namespace engine
