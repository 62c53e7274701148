#pragma once
// The asset loader as the configuration and cache pieces see it: loads by
// path and type that hand back a handle, which keeps the asset loaded until
// it is unloaded. Over the engine's Assets (engine/Assets.h).
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/Assets.h"

namespace KwBasic::Common {

// The runtime type a load asks for.
struct AssetType {
    std::string name;
    engine::detail::Want want;
    std::function<bool(const engine::Asset&)> is;

    template <class T>
    static AssetType Of(std::string name) {
        return {std::move(name), engine::detail::WantOf<T>(), [](const engine::Asset& a) {
                    if constexpr (std::is_same_v<T, engine::Asset>) {
                        (void)a;
                        return true;
                    } else {
                        return dynamic_cast<const T*>(&a) != nullptr;
                    }
                }};
    }
    // Any engine object.
    static AssetType Any() { return Of<engine::Asset>("Object"); }
};

class AssetHandle {
  public:
    std::string path;
    // The loaded object; none when missing, of another type, or once unloaded.
    std::shared_ptr<engine::Asset> asset;
    bool isDone = false;
    std::string error;  // why there is no object
};

class AssetLoader {
  public:
    AssetLoader();
    virtual ~AssetLoader() = default;
    // A done handle, with the object or without it (missing: error set, nothing logged).
    virtual std::shared_ptr<AssetHandle> LoadAsset(const std::string& path, const AssetType& type);
    // A handle that is done once the load has finished (at a later frame).
    virtual std::shared_ptr<AssetHandle> LoadAssetAsync(const std::string& path, const AssetType& type);
    // Lets go of the object; the handle stays done and empty.
    virtual void UnloadAsset(const std::shared_ptr<AssetHandle>& handle);
};

}  // namespace KwBasic::Common
