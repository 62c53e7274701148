/*
 * Filters log text by channel and can copy the engine's log to a sink on a background thread.
 * Channels are bits in one mask: a message whose key shares a bit with the mask gets its channel
 * name in front and goes to the engine log. A collector hooks into that log, so it also receives
 * lines that did not come through a channel. The logging thread only queues an item and sets an
 * event; the writer thread takes the queue in batches and calls the sink. Release unhooks the
 * collector, lets the writer drain what is queued and joins it.
 */
#include "core/Tracelet.h"

#include <ctime>
#include <map>

#include "engine/Files.h"

namespace {
struct TraceletState {
    std::map<uint32_t, std::string> keyDic;
    uint32_t curState = 0;
    std::unique_ptr<LogWriteOut> writeout;
};

// Built on first use, so channels may be named from any static initialiser.
TraceletState& State() {
    static TraceletState state;
    return state;
}

// For a key named "sys" and the content "ready" this gives "[sys]ready".
std::string Line(uint32_t key, const std::string& content) {
    return "[" + Tracelet::Key2Name(key) + "]" + content;
}

const char* TypeTag(engine::LogType type) {
    switch (type) {
        case engine::LogType::Error:
            return "E";
        case engine::LogType::Assert:
            return "A";
        case engine::LogType::Warning:
            return "W";
        case engine::LogType::Exception:
            return "X";
        case engine::LogType::Log:
            return "I";
    }
    // Reached only by a value outside the listed enumerators.
    return "?";
}
}  // namespace

// The prefix is built only for an active channel, but the caller has already built the content.
// Callers with costly text can test Active first, as StateMachine does.
void Tracelet::Log(const std::string& content, uint32_t key) {
    if (Active(key)) engine::Debug::Log(Line(key, content));
}

void Tracelet::LogWarning(const std::string& content, uint32_t key) {
    if (Active(key)) engine::Debug::LogWarning(Line(key, content));
}

void Tracelet::LogError(const std::string& content, uint32_t key) {
    if (Active(key)) engine::Debug::LogError(Line(key, content));
}

bool Tracelet::Active(uint32_t key) {
    // One shared bit is enough: with mask 5, key 4 passes and key 2 does not. Key 0 never passes.
    return (key & State().curState) != 0;
}

void Tracelet::SetLogActive(uint32_t state) {
    // Replaces the whole mask, so channels left out of the new value are switched off.
    State().curState = state;
}

uint32_t Tracelet::LogActive() {
    return State().curState;
}

void Tracelet::AddKeyInfo(uint32_t key, const std::string& name) {
    State().keyDic[key] = name;
}

std::string Tracelet::Key2Name(uint32_t key) {
    auto& names = State().keyDic;
    auto it = names.find(key);
    // Looks for the exact key, so a combination of channel bits reads "NoName" unless that
    // combination was itself given a name.
    return it == names.end() ? std::string("NoName") : it->second;
}

// The old collector is released before the new one is stored; passing null just removes the
// current one.
void Tracelet::SetWriteOut(std::unique_ptr<LogWriteOut> collector) {
    SafeReleaseWriteOut();
    State().writeout = std::move(collector);
}

LogWriteOut* Tracelet::WriteOut() {
    return State().writeout.get();
}

void Tracelet::SafeReleaseWriteOut() {
    // Taken out of the shared state first, so WriteOut() already reads null while Release waits
    // for the writer.
    std::unique_ptr<LogWriteOut> collector = std::move(State().writeout);
    if (collector) collector->Release();
}

// A channel name is text, never part of the format.
std::string Tracelet::EscapeBraces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        // A doubled brace is a literal one in a format string: "a{b}" becomes "a{{b}}".
        if (c == '{' || c == '}') out += c;
    }
    return out;
}

// The mask starts at 0, so channel messages are dropped until this, or another SetLogActive call,
// turns channels on.
void LogHelper::Init() {
    Tracelet::AddKeyInfo(TMO, "tmo");
    Tracelet::AddKeyInfo(KVE, "kve");
    Tracelet::AddKeyInfo(ZAD, "zad");
    Tracelet::AddKeyInfo(Net, "net");
    Tracelet::AddKeyInfo(CLIENT_HOT, "c_hot");
    Tracelet::AddKeyInfo(SYS, "sys");
    Tracelet::SetLogActive(ALLLOG);
}

void LogHelper::OnGameOver() {
    Tracelet::SafeReleaseWriteOut();
}

void ManualResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // Notifying after the lock is dropped lets a woken thread take the mutex without first
    // blocking on this one.
    cv_.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

void ManualResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and an event set before the wait began. Waiting does
    // not clear the event; Reset does.
    cv_.wait(lock, [this] { return set_; });
}

bool ManualResetEvent::IsSet() {
    std::lock_guard lock(mutex_);
    return set_;
}

LogWriteOut::LogWriteOut(Sink sink) : m_sink(std::move(sink)), m_gate(std::make_shared<Gate>()) {}

std::unique_ptr<LogWriteOut> LogWriteOut::Create(Sink sink) {
    std::unique_ptr<LogWriteOut> collector(new LogWriteOut(std::move(sink)));
    // Started only after construction, because both the writer thread and the log handler use the
    // finished object.
    collector->Start();
    return collector;
}

std::unique_ptr<LogWriteOut> LogWriteOut::CreateFile(const std::string& path) {
    engine::files::Status status;
    std::string reason;
    std::shared_ptr<engine::files::AppendFile> file = engine::files::AppendFile::Open(path, status, reason);
    if (!file) {
        engine::Debug::LogError("log file cannot be opened for writing: " +
                                engine::files::Describe(path, reason));
        return nullptr;
    }
    // The sink shares ownership of the file, which therefore stays open as long as the sink
    // exists.
    return Create([file](const LogItem& item) { file->Write(FormatLine(item) + '\n'); });
}

std::string LogWriteOut::FormatLine(const LogItem& item) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(item.time);
    const auto millis = duration_cast<milliseconds>(item.time.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    // Milliseconds are padded to three digits, so 7 is written as ".007". A stack trace, if
    // present, follows on a new line.
    std::string line = fmt::format("{}.{:03d} [{}] {}", stamp, static_cast<int>(millis),
                                   TypeTag(item.logType), item.messageString);
    if (!item.stackTrace.empty()) line += "\n" + item.stackTrace;
    return line;
}

void LogWriteOut::Start() {
    // Set before the handler is registered, since the handler drops lines while the target is
    // null.
    m_gate->target = this;
    m_writer = std::thread([this] { WriterLoop(); });
    // The handler owns a share of the gate rather than a pointer to the collector, so a late call
    // finds a valid mutex and a null target.
    std::shared_ptr<Gate> gate = m_gate;
    m_handlerToken = engine::Debug::AddLogHandler(
        [gate](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
            std::lock_guard lock(gate->mutex);
            if (gate->target) gate->target->OnLogMessageThread(condition, stackTrace, type);
        });
}

LogWriteOut::~LogWriteOut() {
    Release();
}

void LogWriteOut::OnLogMessageThread(const std::string& condition, const std::string& stackTrace,
                                     engine::LogType type) {
    {
        std::lock_guard lock(m_writeObject);
        // The time is taken when the line is logged, so a slow sink does not shift it.
        m_vLogs.push_back(LogItem{condition, stackTrace, type, std::chrono::system_clock::now()});
    }
    m_writeEvent.Set();
}

// Can be called again, as the destructor does: a later call finds no handler token and no thread
// to join. The thread is moved out under the lock but joined outside it, so a sink that calls
// Release can take the mutex instead of blocking the join.
void LogWriteOut::Release() {
    std::thread writer;
    {
        std::lock_guard releaseLock(m_releaseMutex);
        // Stop collecting first, then close, then wake: a writer woken before
        // the flag fell could otherwise go back to sleep for good, and a line
        // logged in between would be queued after the last drain.
        if (m_handlerToken != 0) {
            engine::Debug::RemoveLogHandler(m_handlerToken);
            m_handlerToken = 0;
        }
        {
            std::lock_guard lock(m_gate->mutex);  // waits out a handler that is running now
            m_gate->target = nullptr;
        }
        IsOpen = false;
        m_writeEvent.Set();
        writer = std::move(m_writer);
    }
    if (writer.joinable()) {
        // A sink that releases its own collector cannot wait for itself.
        if (writer.get_id() == std::this_thread::get_id()) {
            writer.detach();
        } else {
            writer.join();
        }
    }
}

void LogWriteOut::WriterLoop() {
    std::deque<LogItem> batch;
    for (;;) {
        m_writeEvent.Wait();
        // Reset before taking the items: a line queued after this point sets
        // the event again and gets its own pass.
        m_writeEvent.Reset();
        // Read before the queue is taken. The flag falls only after the handler is cut off, so a
        // false value here means the swap below gets the last lines. Read after the swap, it could
        // end the loop with lines still queued.
        const bool open = IsOpen.load();
        {
            std::lock_guard lock(m_writeObject);
            // Swapping with the emptied batch keeps the lock short, so logging threads do not wait
            // for the sink.
            batch.swap(m_vLogs);
        }
        WriteBatch(batch);
        if (!open) break;
    }
    m_writerDone = true;
}

void LogWriteOut::WriteBatch(std::deque<LogItem>& batch) {
    for (const LogItem& item : batch) {
        // Caught per item, so one failed write does not cost the rest of the batch.
        try {
            if (m_sink) m_sink(item);
        } catch (...) {
            // Reporting it through the log would feed it straight back in here.
            ++m_failedWrites;
        }
    }
    // Needed before the next swap, which would otherwise put these items back in the queue to be
    // written twice.
    batch.clear();
}
