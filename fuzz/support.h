#pragma once
// What the fuzz targets share: one quiet engine runtime per process over a
// scratch asset root (searched before the game's assets), and a way to put
// an input where the loader will find it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Assets.h"

namespace fuzz {

// A scratch folder made on first use, removed when the process exits.
const std::string& ScratchDir();
// The process's runtime, made on first use: no window, no audio, the log
// silenced, the game's component and record types registered, outgoing
// requests pointed at a closed local port.
void EnsureRuntime();
// Writes the input to ScratchDir()/Resources/<relative> and returns the full path.
std::string WriteResource(const std::string& relative, const uint8_t* data, size_t size);
// Writes the input to `path`, making its folder.
std::string WriteFile(const std::string& path, const uint8_t* data, size_t size);
// Loads the input as the resource Fuzz/Input<ext> through the real loader
// (the cache emptied first, so every input is read afresh): the asset or null.
template <class T>
std::shared_ptr<T> LoadInput(const std::string& ext, const uint8_t* data, size_t size) {
    EnsureRuntime();
    engine::Assets::ClearCache();
    WriteResource("Fuzz/Input" + ext, data, size);
    return engine::Assets::Load<T>("Fuzz/Input" + ext);
}

// Ends the process with a message: a broken promise the sanitizers cannot see.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz
