#include "support.h"

#include <SDL.h>
#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/StartScene.h"
#include "data/GameConfigs.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {
struct Scratch {
    std::string dir;
    Scratch() {
        // In memory where there is such a folder: the store syncs every write.
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "stackgame-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) Fail("no scratch folder");
        fs::create_directories(fs::path(pattern) / "Resources");
        dir = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
}  // namespace

const std::string& ScratchDir() {
    static const Scratch scratch;
    return scratch.dir;
}

void EnsureRuntime() {
    // Kept to the end of the process: torn down at exit it would outlive the
    // registries its objects unregister from.
    static engine::Runtime* runtime = nullptr;
    if (runtime) return;
    // The user-info request of a login receiver must not leave the machine.
    setenv("STACKGAME_OPPO_USERINFOHOST", "127.0.0.1:9", 1);
    engine::Debug::SetConsoleEnabled(false);
    {
        // SDL keeps one error buffer per thread for the whole process; made here, it is no leak.
        __lsan::ScopedDisabler keep;
        SDL_SetError("%s", "");
    }
    RegisterGameComponents();
    RegisterConfigRecords();
    DefineGameLayers();
    engine::RuntimeOptions o;
    o.assetRoots = {ScratchDir(), STACKGAME_ASSET_DIR, STACKGAME_GENERATED_DIR};
    runtime = new engine::Runtime(o);
}

std::string WriteResource(const std::string& relative, const uint8_t* data, size_t size) {
    return WriteFile((fs::path(ScratchDir()) / "Resources" / relative).string(), data, size);
}

std::string WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    fs::path file = path;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write " + file.string());
    return file.string();
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
