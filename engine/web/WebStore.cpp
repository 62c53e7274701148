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
    // whenIdle(fn): fn runs once no write is under way (at once when none is). `kept` is false
    // while the browser keeps nothing of what is written (`why` says what it refused).
    var s = Module.stackgameStore = { path: path, busy: false, again: false, written: 0, failed: 0, idle: [],
        mounted: false, kept: false, why: "",
        whenIdle: function(fn) { if (this.busy) this.idle.push(fn); else fn(); } };
    var unkept = function(why) {
        s.kept = false;
        s.why = why;
        console.warn('stackgame: ' + why + '; the game plays without saving');
    };
    try {
        FS.mkdirTree(path);
        // Without IndexedDB (some private modes, some embedded views) IDBFS would abort the runtime.
        if (typeof indexedDB === 'undefined' || !indexedDB) {
            unkept('the browser gives this page no storage (no IndexedDB)');
            done();
            return 0;
        }
        FS.mount(IDBFS, {}, path);
        s.mounted = true;
        FS.syncfs(true, function(err) {
            if (err) {
                // Storage blocked (cookies off, a denied permission): the files live for the visit only.
                s.mounted = false;
                unkept("the browser's storage refused this page: " + (err.message || err));
            } else {
                s.kept = true;
            }
            done();
        });
    } catch (e) {
        unkept("the browser's storage cannot be used: " + (e.message || e));
        done();
        return 0;
    }
    return 1;
});

EM_JS(void, web_persist, (), {
    var s = Module.stackgameStore;
    if (!s || !s.mounted) return;
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    var run = function() {
        s.again = false;
        FS.syncfs(false, function(err) {
            if (err) {
                s.failed++;
                s.kept = false;
                s.why = "the browser's storage refused a write: " + (err.message || err);
                console.warn('stackgame: ' + s.why);
            } else {
                s.written++;
                s.kept = true;
                s.why = "";
            }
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
EM_JS(void, web_unkept, (char* out, int size), {
    var s = Module.stackgameStore;
    stringToUTF8(!s ? 'the saved files were never read' : s.kept ? "" : s.why, out, size);
});
// clang-format on

}  // namespace

namespace engine::web {

void MountPersistent(const std::string& dir, void (*ready)(void*), void* arg) {
    g_ready = ready;
    g_readyArg = arg;
    if (!web_mount_persistent(dir.c_str()))
        Debug::LogWarning("the browser keeps no files for this page: nothing is saved past the visit");
    // A refusal found by the read is said by the console line the page writes.
}

void Persist() {
    web_persist();
}

std::string Unkept() {
    char why[512];
    web_unkept(why, sizeof why);
    return why;
}

int PersistedCount() {
    return web_persist_count(0);
}
int PersistFailures() {
    return web_persist_count(1);
}

}  // namespace engine::web
