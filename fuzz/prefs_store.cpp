// The preference store file as found on disk: whatever is there, the game
// must open a usable store (a damaged one moved aside), never crash.
#include <filesystem>

#include "engine/Prefs.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    using engine::PlayerPrefs;
    fuzz::EnsureRuntime();
    const fs::path dir = fs::path(fuzz::ScratchDir()) / "data";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    fuzz::WriteFile((dir / "prefs.db").string(), data, size);

    if (!PlayerPrefs::Open(dir.string())) fuzz::Fail("no store at all, not even a fresh one");
    if (!PlayerPrefs::ReadAll()) fuzz::Fail("an open store that cannot be read");
    const bool saved = PlayerPrefs::SetInt("fuzz.probe", 7);
    if (PlayerPrefs::GetInt("fuzz.probe") != 7) fuzz::Fail("a set that does not read back");
    PlayerPrefs::Close();

    // What was saved is there at the next start.
    if (!PlayerPrefs::Open(dir.string())) fuzz::Fail("the store cannot be opened again");
    if (saved && PlayerPrefs::GetInt("fuzz.probe") != 7) fuzz::Fail("a saved value lost at the next open");
    PlayerPrefs::Close();
    return 0;
}
