#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace engine::Debug {
namespace {
std::mutex g_mutex;
std::map<int, LogHandler> g_handlers;
int g_nextToken = 1;
std::atomic<bool> g_console{true};

const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Error: return "E";
        case LogType::Assert: return "A";
        case LogType::Warning: return "W";
        case LogType::Exception: return "X";
        default: return "I";
    }
}
}  // namespace

void Write(LogType type, const std::string& message) {
    if (g_console.load()) {
        std::fprintf(stderr, "[%s] %s\n", Prefix(type), message.c_str());
    }
    std::vector<LogHandler> handlers;
    {
        std::lock_guard lock(g_mutex);
        for (auto& [_, h] : g_handlers) handlers.push_back(h);
    }
    for (auto& h : handlers) h(message, std::string(), type);
}

void Log(const std::string& message) { Write(LogType::Log, message); }
void LogWarning(const std::string& message) { Write(LogType::Warning, message); }
void LogError(const std::string& message) { Write(LogType::Error, message); }

int AddLogHandler(LogHandler handler) {
    std::lock_guard lock(g_mutex);
    int token = g_nextToken++;
    g_handlers[token] = std::move(handler);
    return token;
}

void RemoveLogHandler(int token) {
    std::lock_guard lock(g_mutex);
    g_handlers.erase(token);
}

void SetConsoleEnabled(bool enabled) { g_console = enabled; }
bool ConsoleEnabled() { return g_console.load(); }

}  // namespace engine::Debug
