#include "engine/Assets.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define ENGINE_HAS_CXXABI 1
#endif

#include "engine/Files.h"
#include "engine/Prefab.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Decides how a file is read: prefabs and records are parsed as JSON, text is kept raw, and custom
// files go to a registered loader.
enum class Kind { Prefab, Record, Text, Custom };

struct BuiltIn {
    const char* ext;
    Kind kind;
};
// The order matters: for a path without an extension, a fitting .prefab is taken before a .asset,
// and so on down the table.
constexpr BuiltIn kBuiltIns[] = {
    {".prefab", Kind::Prefab}, {".asset", Kind::Record}, {".json", Kind::Text},
    {".txt", Kind::Text},      {".bytes", Kind::Text},
};

// A resource path pinned to one file.
struct Resolved {
    std::string key;   // "Game/UI/UIHall"
    std::string file;  // below Resources/, for messages and the cache: "Game/UI/UIHall.prefab"
    std::string full;  // on disk
    Kind kind = Kind::Text;
    // A copy, so it can be called without holding the registry lock. Empty for built-in kinds.
    Assets::Loader loader;
};

// What the thread-neutral half of a load produces.
struct Parsed {
    // The kind decides which field is filled: json for prefabs and records, text for text files,
    // asset for custom ones. A non-empty error means the load failed.
    Json json;
    std::string text;
    std::shared_ptr<Asset> asset;
    std::string error;
};

// One asynchronous load, shared by every request for the same file.
struct Pending {
    Resolved res;
    Parsed parsed;
    std::shared_ptr<Asset> asset;
    std::string error;
    // Set once asset or error is final; Deliver stops at a request whose load is not done.
    bool done = false;
    bool reported = false;
};

struct Request {
    std::shared_ptr<Pending> pending;
    std::function<void(std::shared_ptr<Asset>)> done;
};

}  // namespace

struct detail::AssetsState {
    std::mutex m;
    std::string root;
    std::vector<std::string> extraRoots;                          // searched after root, in the order added
    std::unordered_map<std::string, std::weak_ptr<Asset>> cache;  // by Resolved::file
    std::unordered_map<std::string, std::shared_ptr<Pending>> pending;
    std::deque<Request> requests;  // in request order; delivered from the front
    unsigned generation = 0;       // bumped by ClearCache; older jobs are dropped
    bool keep = false;             // KeepLoaded: the cache holds what it caches
    std::vector<std::shared_ptr<Asset>> kept;
    // While kept: what each asked path (and wanted kinds) gave, so a repeated
    // load skips resolving the path against the disk.
    std::unordered_map<std::string, std::shared_ptr<Asset>> byAsked;
};

namespace {
using State = detail::AssetsState;

std::string AskedKey(const std::string& path, const detail::Want& want) {
    std::string k = path;
    k += '\0';
    k += static_cast<char>('0' + (want.prefab ? 1 : 0) + (want.record ? 2 : 0) + (want.text ? 4 : 0));
    return k;
}

// The runtime's: roots, cache and loads under way. Loads read and parse on
// the worker and finish on the main thread, in the scene they were asked in.
State& S() {
    return Runtime::Current().assets().get();
}

// Loaders and record types: configuration, made once for the process and
// read by the worker while it parses.
struct Registry {
    std::mutex m;
    std::vector<std::pair<std::string, Assets::Loader>> loaders;  // in registration order
    std::unordered_map<std::string, detail::RecordType> records;
    std::unordered_map<std::type_index, std::string> recordNames;
};

Registry& Reg() {
    static Registry* r = new Registry();  // the worker may still read it during exit
    return *r;
}

#ifdef __EMSCRIPTEN__
// The page has no threads: a job runs when it is queued. Its result still
// reaches the asker through the scene's posts, a frame later, as on a thread.
class Worker {
  public:
    void Enqueue(const std::function<void()>& job) { job(); }
    void WaitIdle() {}
};
#else
// One thread that reads and parses files in request order.
class Worker {
  public:
    ~Worker() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void Enqueue(std::function<void()> job) {
        std::lock_guard lock(m_);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        jobs_.push_back(std::move(job));
        cv_.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(m_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

  private:
    void Run() {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
    bool busy_ = false;
    bool stop_ = false;
};
#endif

Worker& TheWorker() {
    static Worker w;
    return w;
}

// ---- paths -------------------------------------------------------------------

const std::string kMarker = "Resources/";

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// The key and the extension written after it (".prefab", or "").
void SplitPath(const std::string& path, std::string& key, std::string& ext) {
    // "Assets/Game/Resources/UI/Hall.prefab" gives the key "UI/Hall" and the extension ".prefab";
    // what comes before the marker is dropped.
    size_t at = path.find(kMarker);
    if (at != std::string::npos) {
        std::string rest = path.substr(at + kMarker.size());
        size_t dot = rest.find('.');
        key = rest.substr(0, dot);
        ext = dot == std::string::npos ? "" : rest.substr(dot);
    } else {
        std::string p = Trim(path);
        size_t seg = p.find_last_of('/');
        seg = seg == std::string::npos ? 0 : seg + 1;
        // Dots that start a name ("..", ".hidden") are not an extension.
        size_t name = p.find_first_not_of('.', seg);
        // The first dot inside the name counts, so "UI/bar.atlas.json" gives the key "UI/bar" and
        // the extension ".atlas.json", which can have a loader of its own.
        size_t dot = name == std::string::npos ? std::string::npos : p.find('.', name);
        key = p.substr(0, dot);
        ext = dot == std::string::npos ? "" : p.substr(dot);
    }
    key = Trim(key);
    ext = Trim(ext);
    if (ext.find('/') != std::string::npos) ext.clear();  // a dotted folder, not an extension
}

// Keys are relative paths below Resources/; anything that could climb out is refused.
bool CheckKey(const std::string& key, const std::string& path, std::string& error) {
    if (key.empty()) {
        error = "Assets: empty resource path '" + path + "'";
        return false;
    }
    // An absolute path or a root name would make the path's / operator discard the resource
    // folder, and an embedded NUL would cut the name short in system calls.
    bool bad = key.find('\0') != std::string::npos || key[0] == '/' || key[0] == '\\' ||
               fs::path(key).is_absolute() || fs::path(key).has_root_name();
    size_t start = 0;
    // Compares whole segments, split at either slash: "a/../b" is refused even though it would end
    // up inside, while "a..b" passes.
    while (!bad && start <= key.size()) {
        size_t end = key.find_first_of("/\\", start);
        if (end == std::string::npos) end = key.size();
        if (key.compare(start, end - start, "..") == 0) bad = true;
        start = end + 1;
    }
    if (bad) {
        error = "Assets: refused resource path '" + path + "': it must stay inside the resource folder";
        return false;
    }
    return true;
}

std::string BaseName(const std::string& key) {
    size_t slash = key.find_last_of('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Tells whether a kind of file could give the wanted type; a null want accepts every kind. What a
// custom loader returns is unknown until it runs, so custom files pass here.
bool Fits(Kind kind, const detail::Want* want) {
    if (!want) return true;
    switch (kind) {
        case Kind::Prefab:
            return want->prefab;
        case Kind::Record:
            return want->record;
        case Kind::Text:
            return want->text;
        case Kind::Custom:
            return true;
    }
    return true;
}

// Probes the disk for the key plus a known extension. On failure it sets error and leaves out
// untouched.
bool Resolve(const std::string& path, const detail::Want* want, Resolved& out, std::string& error) {
    std::string key, hint;
    SplitPath(path, key, hint);
    if (!CheckKey(key, path, error)) return false;

    struct Candidate {
        std::string ext;
        Kind kind;
        Assets::Loader loader;
    };
    std::vector<Candidate> candidates;
    std::vector<std::string> roots;
    {
        auto& s = S();
        std::lock_guard lock(s.m);
        auto& reg = Reg();
        // Taken after the state lock; code that needs both must keep this order, or two threads
        // could deadlock. Both are released before the disk is probed.
        std::lock_guard regLock(reg.m);
        roots.push_back(s.root);
        // SetRoot may have named a folder that was added earlier as an extra root; skipping it
        // avoids searching it twice.
        for (auto& r : s.extraRoots)
            if (r != s.root) roots.push_back(r);
        // Adds an extension once and asks the registered loaders before the built-in table, so a
        // loader for ".json" replaces the built-in handling. An unknown extension adds nothing.
        auto add = [&](const std::string& ext) {
            for (auto& c : candidates)
                if (c.ext == ext) return;
            for (auto& [e, loader] : reg.loaders)
                if (e == ext) {
                    candidates.push_back({ext, Kind::Custom, loader});
                    return;
                }
            for (auto& b : kBuiltIns)
                if (ext == b.ext) {
                    candidates.push_back({ext, b.kind, nullptr});
                    return;
                }
        };
        // For "UI/Hall.txt" the order becomes .txt, .prefab, .asset, .json, .bytes, then the
        // registered extensions. A written extension is therefore a preference, not a demand.
        if (!hint.empty()) add(hint);
        for (auto& b : kBuiltIns) add(b.ext);
        for (auto& [e, _] : reg.loaders) add(e);
    }

    // Roots in order; inside each, the candidates in order. A file that fits
    // wins over one earlier that cannot give the type asked for.
    const Candidate* chosen = nullptr;
    const Candidate* other = nullptr;  // exists but cannot give the type asked for
    fs::path chosenBase, otherBase;
    for (auto& root : roots) {
        const fs::path base = fs::path(root) / "Resources";
        for (auto& c : candidates) {
            std::error_code ec;
            // With the error code overload a file that cannot be examined counts as absent instead
            // of throwing.
            if (!fs::is_regular_file(base / (key + c.ext), ec)) continue;
            if (Fits(c.kind, want)) {
                chosen = &c;
                chosenBase = base;
                break;
            }
            if (!other) {
                other = &c;
                otherBase = base;
            }
        }
        if (chosen) break;
    }
    if (!chosen) {  // loaded anyway, so the message says what it is
        chosen = other;
        chosenBase = otherBase;
    }
    if (!chosen) {
        error = "Assets: no resource '" + key + "' in ";
        for (size_t i = 0; i < roots.size(); ++i)
            error += (i ? " or " : "") + (fs::path(roots[i]) / "Resources").string();
        if (Trim(path) != key) error += " (asked for '" + path + "')";
        return false;
    }
    out.key = key;
    out.file = key + chosen->ext;
    out.full = (chosenBase / out.file).string();
    out.kind = chosen->kind;
    out.loader = chosen->loader;
    return true;
}

// ---- reading and building --------------------------------------------------------

// Files being loaded on this thread, to stop a prefab that refers to itself.
thread_local std::vector<std::string> t_loading;

class LoadingGuard {
  public:
    // If a.prefab loads b.prefab, which asks for a.prefab again, the message ends in "a.prefab ->
    // b.prefab -> a.prefab". ok then stays false, so the destructor does not pop an entry it did
    // not push.
    LoadingGuard(const std::string& file, std::string& error) {
        for (auto& f : t_loading)
            if (f == file) {
                std::string chain;
                for (auto& g : t_loading) chain += g + " -> ";
                error = "Assets: circular reference: " + chain + file;
                return;
            }
        t_loading.push_back(file);
        ok = true;
    }
    ~LoadingGuard() {
        if (ok) t_loading.pop_back();
    }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;
    bool ok = false;
};

// Safe on any thread: file I/O, JSON parsing and registered loaders.
Parsed ReadAndParse(const Resolved& r) {
    Parsed p;
    LoadingGuard guard(r.file, p.error);
    if (!guard.ok) return p;
    if (r.kind == Kind::Custom) {
        try {
            std::string error;
            p.asset = r.loader(r.full, error);
            if (!p.asset) p.error = r.file + ": " + (error.empty() ? "the loader gave no asset" : error);
        } catch (const std::exception& e) {
            p.error = r.file + ": " + e.what();
        }
        return p;
    }
    std::optional<std::string> read = files::ReadAll(r.full, p.error, r.file + ": cannot read the file: ");
    if (!read) return p;
    std::string text = std::move(*read);
    if (r.kind == Kind::Text) {
        p.text = std::move(text);
        return p;
    }
    if (std::string error; !ParseJson(text, p.json, error)) p.error = r.file + ": " + error;
    return p;
}

std::shared_ptr<Asset> BuildRecord(const Json& doc) {
    if (!doc.is_object()) throw LoadError("expected {\"type\": \"RecordType\", \"data\": {...}}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "type" && it.key() != "data") throw LoadError("unknown key '" + it.key() + "'");
    auto typeIt = doc.find("type");
    if (typeIt == doc.end()) throw LoadError("field 'type': missing (the record type name)");
    if (!typeIt->is_string()) throw LoadError("field 'type': expected a string");
    const std::string name = typeIt->get<std::string>();
    detail::RecordType type;
    {
        auto& reg = Reg();
        std::lock_guard lock(reg.m);
        auto it = reg.records.find(name);
        if (it == reg.records.end()) throw LoadError("field 'type': unknown record type '" + name + "'");
        type = it->second;
    }
    const std::string where = "record '" + name + "': ";
    auto dataIt = doc.find("data");
    if (dataIt != doc.end() && !dataIt->is_object())
        throw LoadError(where + "field 'data': expected an object");
    // Records get the prefabs' limit: the readers below walk the value by recursion.
    if (dataIt != doc.end() && NestingDepth(*dataIt, kMaxPrefabDepth) > kMaxPrefabDepth)
        throw LoadError(where + "field 'data': nested more than " + std::to_string(kMaxPrefabDepth) +
                        " levels deep");
    static const Json kNoData = Json::object();
    LoadContext ctx;
    std::shared_ptr<ScriptableObject> obj;
    try {
        obj = type.read(dataIt == doc.end() ? kNoData : *dataIt, ctx);
    } catch (const LoadError& e) {
        throw LoadError(where + e.what());
    }
    if (!ctx.fixups.empty()) throw LoadError(where + "object references belong in prefabs");
    return obj;
}

// On the thread that will own the result (the main thread for asynchronous
// loads): makes the asset from what was read. Game components are constructed here.
std::shared_ptr<Asset> Build(const Resolved& r, Parsed& p, std::string& error) {
    std::shared_ptr<Asset> a;
    try {
        switch (r.kind) {
            case Kind::Prefab:
                a = detail::BuildPrefab(p.json, r.file, BaseName(r.key));
                break;
            case Kind::Record:
                a = BuildRecord(p.json);
                break;
            case Kind::Text: {
                auto t = std::make_shared<TextAsset>();
                t->text = std::move(p.text);
                a = std::move(t);
                break;
            }
            case Kind::Custom:
                a = std::move(p.asset);
                break;
        }
    } catch (const std::exception& e) {
        error = r.file + ": " + e.what();
        return nullptr;
    }
    a->path = r.key;
    // A name already set by the builder or loader wins over the file's base name.
    if (a->name().empty()) a->SetName(BaseName(r.key));
    return a;
}

std::shared_ptr<Asset> CacheGet(const std::string& file) {
    auto& s = S();
    std::lock_guard lock(s.m);
    auto it = s.cache.find(file);
    return it == s.cache.end() ? nullptr : it->second.lock();
}

// Keeps the first of two loads that raced for one file.
std::shared_ptr<Asset> CachePut(const std::string& file, std::shared_ptr<Asset> a) {
    auto& s = S();
    std::lock_guard lock(s.m);
    auto& slot = s.cache[file];
    if (auto live = slot.lock()) return live;
    slot = a;
    if (s.keep) s.kept.push_back(a);
    return a;
}

// ---- asynchronous delivery ----------------------------------------------------------

void Deliver(unsigned generation) {
    auto& s = S();
    for (;;) {
        Request r;
        {
            std::lock_guard lock(s.m);
            if (generation != s.generation || s.requests.empty() || !s.requests.front().pending->done) return;
            r = std::move(s.requests.front());
            s.requests.pop_front();
        }
        Pending& p = *r.pending;
        if (!p.asset && !p.reported) {
            p.reported = true;  // one message per load, however many asked
            Debug::LogError(Debug::ShortLine(p.error));
        }
        if (r.done) r.done(p.asset);
    }
}

void Complete(const std::shared_ptr<Pending>& p, unsigned generation) {
    auto& s = S();
    {
        std::lock_guard lock(s.m);
        // ClearCache has already thrown the requests away, so the result is dropped without being
        // built.
        if (generation != s.generation) return;
    }
    if (!p->parsed.error.empty()) {
        p->error = p->parsed.error;
    } else if (auto hit = CacheGet(p->res.file)) {
        p->asset = hit;  // a synchronous load got there first
    } else {
        LoadingGuard guard(p->res.file, p->error);
        if (guard.ok)
            if (auto a = Build(p->res, p->parsed, p->error)) p->asset = CachePut(p->res.file, std::move(a));
    }
    // Frees the parsed data now, since requests waiting in the queue can hold p for longer.
    p->parsed = Parsed();
    {
        std::lock_guard lock(s.m);
        p->done = true;
        auto it = s.pending.find(p->res.file);
        // Removes the entry if it is still this load's own; one put there by a newer load for the
        // same file stays.
        if (it != s.pending.end() && it->second == p) s.pending.erase(it);
    }
    Deliver(generation);
}

std::string TypeLabel(const std::type_info& t) {
    {
        auto& reg = Reg();
        std::lock_guard lock(reg.m);
        auto it = reg.recordNames.find(std::type_index(t));
        if (it != reg.recordNames.end()) return it->second;
    }
    std::string name = t.name();
#ifdef ENGINE_HAS_CXXABI
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    if (d && status == 0) name = d;
    // The demangled text comes from malloc, so it is released with free, which also accepts the
    // null of a failed call.
    std::free(d);
#endif
    // "game::Item" becomes "Item". Template names stay whole, because the last "::" may lie inside
    // the arguments: "a::Box<a::Item>" would shrink to "Item>".
    if (name.find('<') == std::string::npos)
        if (size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace

// ---- detail --------------------------------------------------------------------

namespace detail {

void AddRecordType(RecordType type) {
    auto& reg = Reg();
    std::lock_guard lock(reg.m);
    // Must come before the next statement, which moves type and its name away. Registering a name
    // again replaces the earlier record type.
    reg.recordNames[type.type] = type.name;
    reg.records[type.name] = std::move(type);
}

namespace {
// Loads nest (a prefab loads its materials, a material its pictures): the innermost file that
// fails is the one at fault, and the loads around it keep it.
thread_local int t_loadDepth = 0;
thread_local LoadFault t_fault;

std::shared_ptr<Asset> LoadResolved(const std::string& path, const Want& want, std::string& error,
                                    std::string& file);

// With KeepLoaded on, a path asked before comes back without being resolved again.
std::shared_ptr<Asset> LoadAssetOnce(const std::string& path, const Want& want, std::string& error,
                                     std::string& file) {
    auto& s = S();
    std::string asked;
    {
        std::lock_guard lock(s.m);
        if (s.keep) {
            asked = AskedKey(path, want);
            auto it = s.byAsked.find(asked);
            if (it != s.byAsked.end()) return it->second;
        }
    }
    auto a = LoadResolved(path, want, error, file);
    if (a && !asked.empty()) {
        std::lock_guard lock(s.m);
        if (s.keep) s.byAsked.emplace(std::move(asked), a);
    }
    return a;
}

std::shared_ptr<Asset> LoadResolved(const std::string& path, const Want& want, std::string& error,
                                    std::string& file) {
    Resolved r;
    if (!Resolve(path, &want, r, error)) return nullptr;
    file = r.file;
    if (auto hit = CacheGet(r.file)) return hit;
    Parsed p = ReadAndParse(r);
    if (!p.error.empty()) {
        error = p.error;
        return nullptr;
    }
    LoadingGuard guard(r.file, error);
    if (!guard.ok) return nullptr;
    auto a = Build(r, p, error);
    if (!a) return nullptr;
    return CachePut(r.file, std::move(a));
}
}  // namespace

std::shared_ptr<Asset> LoadAsset(const std::string& path, const Want& want, std::string& error) {
    if (t_loadDepth == 0) t_fault = {};
    ++t_loadDepth;
    std::string file;
    std::shared_ptr<Asset> a;
    try {
        a = LoadAssetOnce(path, want, error, file);
    } catch (...) {
        --t_loadDepth;
        throw;
    }
    --t_loadDepth;
    if (!a) {
        error = Debug::ShortLine(error);
        if (t_fault.file.empty() && !file.empty()) t_fault = {file, error};
    }
    return a;
}

LoadFault LastLoadFault() {
    return t_fault;
}

void LoadAssetAsync(const std::string& path, const Want& want,
                    std::function<void(std::shared_ptr<Asset>)> done) {
    auto& s = S();
    std::shared_ptr<Pending> p;
    Resolved r;
    std::string error;
    // Failures and cache hits are queued as finished loads too, so their callbacks keep their
    // place in the request order.
    if (!Resolve(path, &want, r, error)) {
        p = std::make_shared<Pending>();
        p->error = error;
        p->done = true;
    } else if (auto hit = CacheGet(r.file)) {
        p = std::make_shared<Pending>();
        p->asset = std::move(hit);
        p->done = true;
    }
    bool start = false;
    unsigned generation;
    {
        std::lock_guard lock(s.m);
        // Read under the same lock as the push below, so the number matches the queue the request
        // goes into.
        generation = s.generation;
        if (!p) {
            auto it = s.pending.find(r.file);
            if (it != s.pending.end()) {
                p = it->second;  // already on its way: share it
            } else {
                p = std::make_shared<Pending>();
                p->res = r;
                s.pending[r.file] = p;
                start = true;
            }
        }
        s.requests.push_back({p, std::move(done)});
    }
    if (start) {
        // The pointer does not own the scene, which must outlive the job. WaitForWorker returns
        // after queued jobs have made their posts.
        Scene* scene = &Scene::Current();  // the worker finishes in the asking runtime
        TheWorker().Enqueue([p, generation, scene] {
            p->parsed = ReadAndParse(p->res);
            scene->Post([p, generation] { Complete(p, generation); });
        });
    } else if (p->done) {
        // A request that joined a load under way posts nothing, because that load's Complete
        // delivers it.
        Scene::Current().Post([generation] { Deliver(generation); });
    }
}

std::string MismatchMessage(const Asset& got, const std::type_info& wanted) {
    return "Assets: '" + got.path + "' is of type " + TypeLabel(typeid(got)) + ", not " + TypeLabel(wanted);
}

}  // namespace detail

// ---- Assets ----------------------------------------------------------------------

void Assets::SetRoot(const std::string& assetDir) {
    auto& s = S();
    std::lock_guard lock(s.m);
    if (s.root == assetDir) return;
    s.root = assetDir;
    s.cache.clear();    // the same keys name other files now
    s.byAsked.clear();  // still held by kept: nothing is destroyed under the lock
}

const std::string& Assets::Root() {
    return S().root;
}

void Assets::AddRoot(const std::string& assetDir) {
    auto& s = S();
    std::lock_guard lock(s.m);
    if (assetDir.empty() || assetDir == s.root) return;
    for (auto& r : s.extraRoots)
        if (r == assetDir) return;
    s.extraRoots.push_back(assetDir);
    s.cache.clear();    // keys may resolve to other files now
    s.byAsked.clear();  // still held by kept: nothing is destroyed under the lock
}

void Assets::ClearRoots() {
    auto& s = S();
    std::lock_guard lock(s.m);
    if (s.extraRoots.empty()) return;
    s.extraRoots.clear();
    s.cache.clear();
    s.byAsked.clear();
}

std::vector<std::string> Assets::Roots() {
    auto& s = S();
    std::lock_guard lock(s.m);
    std::vector<std::string> all{s.root};
    for (auto& r : s.extraRoots)
        if (r != s.root) all.push_back(r);
    return all;
}

// Works on the text alone, without looking at the disk: "Resources/UI/Hall.prefab" and "UI/Hall"
// both give "UI/Hall".
std::string Assets::ResourceKey(const std::string& path) {
    std::string key, ext;
    SplitPath(path, key, ext);
    return key;
}

GameObject* Assets::InstantiatePrefab(const std::string& path, Transform* parent) {
    // This local pointer keeps the asset alive while it is copied, since the cache holds no
    // ownership.
    auto prefab = Load<PrefabAsset>(path);
    if (!prefab || !prefab->root) return nullptr;
    // The copy of the root's PrefabLink holds the asset from here on.
    return Instantiate(prefab->root.get(), parent);
}

void Assets::RegisterLoader(const std::string& extension, Loader loader) {
    // "png" becomes ".png". An empty extension stays empty and matches files that have none.
    std::string ext = extension.empty() || extension[0] == '.' ? extension : "." + extension;
    auto& reg = Reg();
    std::lock_guard lock(reg.m);
    // Replacing a loader keeps its place in the search order; passing an empty loader removes the
    // entry.
    for (auto it = reg.loaders.begin(); it != reg.loaders.end(); ++it)
        if (it->first == ext) {
            if (loader)
                it->second = std::move(loader);
            else
                reg.loaders.erase(it);
            return;
        }
    if (loader) reg.loaders.emplace_back(ext, std::move(loader));
}

void Assets::KeepLoaded(bool keep) {
    auto& s = S();
    std::vector<std::shared_ptr<Asset>> released;  // let go outside the lock
    std::lock_guard lock(s.m);
    if (keep == s.keep) return;
    s.keep = keep;
    if (!keep) {
        released.swap(s.kept);
        for (auto& [k, a] : s.byAsked) released.push_back(std::move(a));
        s.byAsked.clear();
        return;
    }
    for (auto& [file, w] : s.cache)
        if (auto a = w.lock()) s.kept.push_back(std::move(a));
}

// Erases entries whose asset is already gone; assets still in use stay cached.
void Assets::UnloadUnused() {
    auto& s = S();
    std::lock_guard lock(s.m);
    for (auto it = s.cache.begin(); it != s.cache.end();)
        it = it->second.expired() ? s.cache.erase(it) : std::next(it);
}

void Assets::ClearCache() {
    WaitForWorker();
    auto& s = S();
    std::deque<Request> dropped;  // callbacks are destroyed outside the lock
    std::vector<std::shared_ptr<Asset>> released;
    std::lock_guard lock(s.m);
    ++s.generation;
    s.cache.clear();
    s.keep = false;
    released.swap(s.kept);
    for (auto& [k, a] : s.byAsked) released.push_back(std::move(a));
    s.byAsked.clear();
    s.pending.clear();
    dropped.swap(s.requests);
}

// Counts live assets, so it can be lower than the number of entries until UnloadUnused runs.
size_t Assets::CachedCount() {
    auto& s = S();
    std::lock_guard lock(s.m);
    size_t n = 0;
    for (auto& [k, w] : s.cache)
        if (!w.expired()) ++n;
    return n;
}

// Accepts a file of whatever known kind without reading it, so true does not mean that it will
// load.
bool Assets::Exists(const std::string& path) {
    Resolved r;
    std::string error;
    return Resolve(path, nullptr, r, error);
}

// Covers reading and parsing for the whole process. Building and callbacks still depend on the
// scene running what was posted to it.
void Assets::WaitForWorker() {
    TheWorker().WaitIdle();
}

void hooks::WaitForAssets() {
    Assets::WaitForWorker();
}

}  // namespace engine
