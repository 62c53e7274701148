/*
 * Prints a log line to standard error if the console switches and its detail allow, then hands it
 * to the registered handlers either way. Log, LogWarning and LogError only pick the type; Write
 * does the work. A mutex guards the handler table and token counter, while the two switches are
 * atomics read without it.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace engine::Debug {
namespace {
std::mutex g_mutex;
std::map<int, LogHandler> g_handlers;
int g_nextToken = 1;
std::atomic<bool> g_console{true};
std::atomic<bool> g_verbose{false};

// Muting wins over verbose. With neither set, a Normal warning prints, but a Fine error or a
// Normal Log line doesn't.
bool Printed(LogType type, Detail detail) {
    if (!g_console.load()) return false;
    if (g_verbose.load()) return true;
    return detail == Detail::Normal && type != LogType::Log;
}

const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Error:
            return "E";
        case LogType::Assert:
            return "A";
        case LogType::Warning:
            return "W";
        case LogType::Exception:
            return "X";
        default:
            return "I";
    }
}
}  // namespace

// At limit 320 the gap takes 5 bytes, the start 315 * 2 / 3 = 210 and the end 105. A limit under
// 15 returns the message whole.
std::string ShortLine(const std::string& message, size_t limit) {
    static constexpr std::string_view kGap = " \u2026 ";
    if (message.size() <= limit || limit < 3 * kGap.size()) return message;
    auto continuation = [&](size_t i) { return (static_cast<unsigned char>(message[i]) & 0xC0) == 0x80; };
    size_t head = (limit - kGap.size()) * 2 / 3;
    while (head > 0 && continuation(head)) --head;
    // Computed after head moved back, so the bytes it gave up go to the end.
    size_t tail = message.size() - (limit - kGap.size() - head);
    while (tail < message.size() && continuation(tail)) ++tail;
    return message.substr(0, head) + std::string(kGap) + message.substr(tail);
}

void Write(LogType type, const std::string& message, Detail detail) {
    if (Printed(type, detail)) {
        std::fprintf(stderr, "[%s] %s\n", Prefix(type), message.c_str());
    }
    // Copied so that handlers run with the mutex free and may log, add or remove handlers; one
    // removed meanwhile can still get this line.
    std::vector<LogHandler> handlers;
    {
        std::lock_guard lock(g_mutex);
        for (auto& [_, h] : g_handlers) handlers.push_back(h);
    }
    for (auto& h : handlers) h(message, std::string(), type);
}

void Log(const std::string& message, Detail detail) {
    Write(LogType::Log, message, detail);
}
void LogWarning(const std::string& message, Detail detail) {
    Write(LogType::Warning, message, detail);
}
void LogError(const std::string& message, Detail detail) {
    Write(LogType::Error, message, detail);
}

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

void SetConsoleEnabled(bool enabled) {
    g_console = enabled;
}
bool ConsoleEnabled() {
    return g_console.load();
}
void SetConsoleVerbose(bool verbose) {
    g_verbose = verbose;
}
bool ConsoleVerbose() {
    return g_verbose.load();
}

}  // namespace engine::Debug
