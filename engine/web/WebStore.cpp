#include "engine/web/WebStore.h"

#include <emscripten.h>

#include "engine/Log.h"

namespace {

void (*g_ready)(void*) = nullptr;
void* g_readyArg = nullptr;

}  // namespace

// Called by the page once the browser has handed over the saved files.
extern "C" EMSCRIPTEN_KEEPALIVE void stackgame_store_loaded() {
    if (auto ready = g_ready) {
        g_ready = nullptr;
        ready(g_readyArg);
    }
}

namespace {

// clang-format off
EM_JS(int, web_mount_persistent, (const char* dir), {
    var path = UTF8ToString(dir);
    var done = function() { _stackgame_store_loaded(); };
    // whenIdle(fn): fn runs once no write is under way (at once when none is).
    Module.stackgameStore = { path: path, busy: false, again: false, written: 0, failed: 0, idle: [],
        whenIdle: function(fn) { if (this.busy) this.idle.push(fn); else fn(); } };
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.warn('persistent storage unavailable: ' + e);
        done();
        return 0;
    }
    FS.syncfs(true, function(err) {
        if (err) console.warn('persistent storage could not be read: ' + err);
        done();
    });
    return 1;
});

EM_JS(void, web_persist, (), {
    var s = Module.stackgameStore;
    if (!s) return;
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    var run = function() {
        s.again = false;
        FS.syncfs(false, function(err) {
            if (err) { s.failed++; console.warn('persistent storage could not be written: ' + err); }
            else s.written++;
            if (s.again) { run(); return; }
            s.busy = false;
            s.idle.splice(0).forEach(function(fn) { fn(); });
        });
    };
    run();
});

EM_JS(int, web_persist_count, (int failures), {
    var s = Module.stackgameStore;
    return s ? (failures ? s.failed : s.written) : 0;
});
// clang-format on

}  // namespace

namespace engine::web {

void MountPersistent(const std::string& dir, void (*ready)(void*), void* arg) {
    g_ready = ready;
    g_readyArg = arg;
    if (!web_mount_persistent(dir.c_str()))
        Debug::LogWarning("the browser keeps no files for this page: nothing is saved past the visit");
}

void Persist() {
    web_persist();
}

int PersistedCount() {
    return web_persist_count(0);
}
int PersistFailures() {
    return web_persist_count(1);
}

}  // namespace engine::web
