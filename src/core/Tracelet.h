#pragma once
// Keyed log channels over the platform log, and a collector that copies every
// platform log line to a background writer.
//
// A message on key k is printed when (k & state mask) != 0, as "[name]content".
// The mask starts at 0, so every channel is silent until the host opens them.
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/Log.h"

class LogWriteOut;

namespace tracelet_detail {
template <class T>
concept Streamable = requires(std::ostream& os, const T& v) {
    os << v;
};
template <class T>
concept ToStringable = requires(const T& v) {
    std::to_string(v);
};

template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (Streamable<T>) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else if constexpr (ToStringable<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else {
        static_assert(sizeof(T) == 0, "no text form for this type: give it operator<<");
    }
}

// fmt formats what it knows (so "{0:.2f}" works); anything else goes in as text.
template <class T>
decltype(auto) FormatArg(const T& value) {
    if constexpr (fmt::is_formattable<T>::value && !std::is_enum_v<T>) {
        return (value);
    } else {
        return ToText(value);
    }
}
}  // namespace tracelet_detail

class Tracelet {
  public:
    Tracelet() = delete;

    static void Log(const std::string& content, uint32_t key);
    static void LogWarning(const std::string& content, uint32_t key);
    static void LogError(const std::string& content, uint32_t key);
    static void Log(const char* content, uint32_t key) { Log(std::string(content ? content : ""), key); }
    static void LogWarning(const char* content, uint32_t key) {
        LogWarning(std::string(content ? content : ""), key);
    }
    static void LogError(const char* content, uint32_t key) {
        LogError(std::string(content ? content : ""), key);
    }
    template <class T>
    static void Log(const T& content, uint32_t key) {
        if (Active(key)) Log(tracelet_detail::ToText(content), key);
    }
    template <class T>
    static void LogWarning(const T& content, uint32_t key) {
        if (Active(key)) LogWarning(tracelet_detail::ToText(content), key);
    }
    template <class T>
    static void LogError(const T& content, uint32_t key) {
        if (Active(key)) LogError(tracelet_detail::ToText(content), key);
    }

    // Placeholders in `format` are numbered from 0 for `args`. A format that
    // does not fit its arguments is printed as it stands.
    template <class... Args>
    static void LogErrorFormat(uint32_t key, const std::string& format, const Args&... args) {
        if (!Active(key)) return;
        const std::string pattern = "[" + EscapeBraces(Key2Name(key)) + "]" + format;
        std::string line;
        try {
            line = fmt::format(fmt::runtime(pattern), tracelet_detail::FormatArg(args)...);
        } catch (const fmt::format_error&) {
            line = "[" + Key2Name(key) + "]" + format;
        }
        engine::Debug::LogError(line);
    }

    static bool Active(uint32_t key);
    static void SetLogActive(uint32_t state);
    static uint32_t LogActive();
    static void AddKeyInfo(uint32_t key, const std::string& name);
    // The registered name, or "NoName".
    static std::string Key2Name(uint32_t key);

    // The collector, if the host made one. Setting a new one releases the old.
    static void SetWriteOut(std::unique_ptr<LogWriteOut> collector);
    static LogWriteOut* WriteOut();
    static void SafeReleaseWriteOut();

  private:
    static std::string EscapeBraces(const std::string& text);
};

struct LogHelper {
    static constexpr uint32_t TMO = 1;
    static constexpr uint32_t KVE = 2;
    static constexpr uint32_t ZAD = 3;
    static constexpr uint32_t Net = 65536;
    static constexpr uint32_t CLIENT_HOT = 131072;
    static constexpr uint32_t SYS = 262144;
    static constexpr uint32_t NOLOG = 0;
    static constexpr uint32_t ALLLOG = 4294967295u;

    // Names the channels and opens all of them.
    static void Init();
    static void OnGameOver();
};

struct LogItem {
    std::string messageString;
    std::string stackTrace;
    engine::LogType logType = engine::LogType::Log;
    std::chrono::system_clock::time_point time;  // when it was queued
};

// An event that stays set until Reset, waking every waiter.
class ManualResetEvent {
  public:
    void Set();
    void Reset();
    void Wait();
    bool IsSet();

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};

// Collects the platform's log lines from any thread; a writer thread drains
// them to a sink without holding up the threads that log.
class LogWriteOut {
  public:
    // Receives the drained items on the writer thread, in queue order.
    using Sink = std::function<void(const LogItem&)>;

    // Starts the writer and subscribes to the platform log.
    static std::unique_ptr<LogWriteOut> Create(Sink sink);
    // Appends lines to a file; none (with an error logged) when it cannot be opened.
    static std::unique_ptr<LogWriteOut> CreateFile(const std::string& path);
    // "2024-05-01 12:30:05.123 [E] message", then the stack trace if there is one.
    static std::string FormatLine(const LogItem& item);

    ~LogWriteOut();
    LogWriteOut(const LogWriteOut&) = delete;
    LogWriteOut& operator=(const LogWriteOut&) = delete;

    // The platform's threaded log notification.
    void OnLogMessageThread(const std::string& condition, const std::string& stackTrace,
                            engine::LogType type);
    // Stops collecting and waits for the writer to write what was queued and end.
    // Safe to call more than once.
    void Release();

    bool WriterFinished() const { return m_writerDone.load(); }
    // Items the sink threw on; they are dropped so the writer keeps going.
    int FailedWrites() const { return m_failedWrites.load(); }

    std::atomic<bool> IsOpen{true};

  private:
    // What a subscribed handler reaches; closed before the collector goes away,
    // since the platform may still be calling a handler when it is removed.
    struct Gate {
        std::mutex mutex;
        LogWriteOut* target = nullptr;
    };

    explicit LogWriteOut(Sink sink);
    void Start();
    void WriterLoop();
    void WriteBatch(std::deque<LogItem>& batch);

    std::deque<LogItem> m_vLogs;
    ManualResetEvent m_writeEvent;
    std::mutex m_writeObject;

    Sink m_sink;
    std::shared_ptr<Gate> m_gate;
    int m_handlerToken = 0;
    std::thread m_writer;
    std::mutex m_releaseMutex;
    std::atomic<bool> m_writerDone{false};
    std::atomic<int> m_failedWrites{0};
};
