#pragma once
// The page's persistent files: a folder on IndexedDB (Emscripten's IDBFS),
// loaded before the game starts and written back after every committed change.
#include <string>

namespace engine::web {

// Mounts the persistent file system at `dir` and reads what the browser holds
// for it; `ready` runs (with `arg`) once it is there, or at once where there is
// no such storage (the files then live for the page only, and Unkept says why).
void MountPersistent(const std::string& dir, void (*ready)(void*), void* arg);

// Writes the persistent files back to the browser's storage. Returns at once;
// calls made while a write is under way are folded into one more write after it.
void Persist();

// Why what is written does not outlive the page ("" while the browser keeps it):
// no IndexedDB, storage blocked at the read, or the last write refused.
std::string Unkept();

// Writes finished and failed so far (the page's automation reads them too).
int PersistedCount();
int PersistFailures();

}  // namespace engine::web
