/*
 * Supplies two analytics adapters, one that keeps its calls as strings in memory and one that
 * appends JSON lines to a file, and registers both under the class names their configuration
 * records return. Registration has to come before an adapter can be made by name. In the file
 * adapter every event kind passes through one private writer, which works only after Init has
 * opened the file. After a refused name, a failed open, a failed write or Close, that writer drops
 * events without a further message.
 */
#include <fmt/format.h>

#include <chrono>
#include <ctime>

#include "analytics/ICMgr_JsonLines.h"
#include "analytics/ICMgr_Memory.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"

namespace Debug = engine::Debug;
using nlohmann::json;

namespace InformationCollection {

void RegisterBuiltInAdapters() {
    // Later calls return at once, so each record type and factory is registered a single time from
    // here.
    static bool done = false;
    if (done) return;
    done = true;
    engine::Assets::RegisterRecord<ICJsonLinesConfig>("ICJsonLinesConfig");
    engine::Assets::RegisterRecord<ICMemoryConfig>("ICMemoryConfig");
    // This string has to equal what ICJsonLinesConfig::IcMgrPath returns, since the adapter is
    // looked up by that name.
    RegisterAdapter("InformationCollection.ICMgr_JsonLines",
                    [] { return std::make_unique<ICMgr_JsonLines>(); });
    RegisterAdapter("InformationCollection.ICMgr_Memory", [] { return std::make_unique<ICMgr_Memory>(); });
}

// ---- memory --------------------------------------------------------------------

void ICMgr_Memory::Init(ICConfigBase& config) {
    // A record of another type leaves the flag at All; the "init" line is recorded either way.
    if (auto* c = dynamic_cast<ICMemoryConfig*>(&config)) flag = static_cast<IcSdkEnum>(c->flag);
    calls.push_back("init");
}

void ICMgr_Memory::SendEvent(const std::string& eventName, const EventDict& dict) {
    std::string line = "dict:" + eventName + "{";
    bool first = true;
    // EventDict is a std::map, so pairs come out sorted by key: event E with b=2 and then a=1
    // gives "dict:E{a=1,b=2}".
    for (auto& [k, v] : dict) {
        line += (first ? "" : ",") + k + "=" + v;
        first = false;
    }
    calls.push_back(line + "}");
}

void ICMgr_Memory::BuyEvent(const std::string& commodityName, float price, CurrencyEnum currencyEnum) {
    calls.push_back(fmt::format("buy:{} {} {}", commodityName, price, ToString(currencyEnum)));
}

// ---- JSON lines ----------------------------------------------------------------

std::string ICMgr_JsonLines::DataFolder() {
    std::string prefs = engine::PlayerPrefs::Path();
    if (prefs.empty()) return {};
    size_t slash = prefs.find_last_of('/');
    // "/data/prefs.json" gives "/data", and a bare "prefs.json" gives ".", the working directory.
    return slash == std::string::npos ? std::string(".") : prefs.substr(0, slash);
}

void ICMgr_JsonLines::Init(ICConfigBase& config) {
    std::string name = "analytics.jsonl";
    if (auto* c = dynamic_cast<ICJsonLinesConfig*>(&config)) {
        name = c->fileName;
        flag_ = static_cast<IcSdkEnum>(c->flag);
    }
    // The name comes from a resource file: it may only name a file in the data folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos) {
        Debug::LogError("analytics: refused file name \"" + name + "\"; events are not written");
        failed_ = true;
        return;
    }
    std::string folder = DataFolder();
    if (folder.empty()) {
        Debug::Log("analytics: no data folder (in-memory store); events are not written");
        failed_ = true;
        return;
    }
    path_ = folder + "/" + name;
    engine::files::Status status;
    std::string reason;
    out_ = engine::files::AppendFile::Open(path_, status, reason);
    if (!out_) {
        // A folder or a FIFO put there by someone is not the game's fault: a warning, not an error.
        const std::string line =
            "analytics: " + engine::files::Describe(path_, reason) + "; events are not written";
        if (status == engine::files::Status::NotRegular)
            Debug::LogWarning(line);
        else
            Debug::LogError(line);
        // Path() is documented to be empty when no file is being written, so the failed path is
        // cleared once it has been reported.
        path_.clear();
        failed_ = true;
    }
}

void ICMgr_JsonLines::Write(const std::string& kind, json fields) {
    if (!out_ || failed_) return;
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    // The milliseconds come from the same instant as the seconds, so the two parts of the stamp
    // cannot disagree.
    long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    json line;
    line["time"] = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                               tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    line["frame"] = engine::Time::frameCount.get();
    line["kind"] = kind;
    // Copied after the fixed members, so a field called "time", "frame" or "kind" would replace
    // one of them; the callers below use other names.
    for (auto& [k, v] : fields.items()) line[k] = v;
    // Replace bad UTF-8 rather than throw: an event must never stop the game.
    if (!out_->Write(line.dump(-1, ' ', false, json::error_handler_t::replace) + '\n')) {
        Debug::LogError("analytics: writing " + path_ + " failed; no more events are written");
        failed_ = true;
    }
}

void ICMgr_JsonLines::SendEvent(const std::string& key) {
    Write("key", {{"key", key}});
}

void ICMgr_JsonLines::SendEvent(const std::string& key, const std::string& value) {
    Write("value", {{"key", key}, {"value", value}});
}

void ICMgr_JsonLines::SendEvent(const std::string& eventName, const EventDict& dict) {
    // The dictionary is nested as its own object, so an event key such as "time" cannot clash with
    // the line's own members.
    Write("dict", {{"event", eventName}, {"dict", json(dict)}});
}

void ICMgr_JsonLines::BuyEvent(const std::string& commodityName, float price, CurrencyEnum currencyEnum) {
    Write("buy", {{"commodity", commodityName}, {"price", price}, {"currency", ToString(currencyEnum)}});
}

void ICMgr_JsonLines::Close() {
    // With the pointer null, Write returns early, and a second Close does nothing.
    out_.reset();
}

}  // namespace InformationCollection
