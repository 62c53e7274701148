/*
 * Loads assets by path and type over the engine's asset functions and wraps each result in a
 * handle. A direct load returns a finished handle, while an asynchronous one returns a pending
 * handle that a callback completes later. In both cases an object of the wrong type is dropped and
 * reported through the handle's error. Creating a loader also makes .xml files loadable as text.
 */
#include "core/AssetLoader.h"

#include "engine/Files.h"

namespace KwBasic::Common {

namespace {

// XML files are text to the loader; their reader is XmlTool.
std::shared_ptr<engine::Asset> ReadXmlText(const std::string& file, std::string& error) {
    std::optional<std::string> read = engine::files::ReadAll(file, error, "cannot read " + file + ": ");
    if (!read) return nullptr;
    auto text = std::make_shared<engine::TextAsset>();
    text->text = std::move(*read);
    return text;
}

}  // namespace

AssetLoader::AssetLoader() {
    // Registers the reader once, however many loaders are created.
    static const bool registered = [] {
        engine::Assets::RegisterLoader(".xml", ReadXmlText);
        return true;
    }();
    (void)registered;
}

std::shared_ptr<AssetHandle> AssetLoader::LoadAsset(const std::string& path, const AssetType& type) {
    auto h = std::make_shared<AssetHandle>();
    h->path = path;
    h->isDone = true;
    std::shared_ptr<engine::Asset> a = engine::detail::LoadAsset(path, type.want, h->error);
    if (a && !type.is(*a)) {
        h->error = "'" + path + "' is not of type " + type.name;
        a.reset();
    }
    h->asset = std::move(a);
    return h;
}

std::shared_ptr<AssetHandle> AssetLoader::LoadAssetAsync(const std::string& path, const AssetType& type) {
    auto h = std::make_shared<AssetHandle>();
    h->path = path;
    // Held weakly, so a pending load does not keep an abandoned handle alive.
    std::weak_ptr<AssetHandle> weak = h;
    // Copied because the caller's type may be gone when the callback runs.
    auto is = type.is;
    std::string name = type.name;
    engine::detail::LoadAssetAsync(path, type.want, [weak, is, name, path](std::shared_ptr<engine::Asset> a) {
        auto handle = weak.lock();
        if (!handle) return;  // nobody waits for it any more
        if (!a)
            handle->error = "cannot load '" + path + "'";
        else if (!is(*a))
            handle->error = "'" + path + "' is not of type " + name;
        else
            handle->asset = std::move(a);
        handle->isDone = true;
    });
    return h;
}

void AssetLoader::UnloadAsset(const std::shared_ptr<AssetHandle>& handle) {
    if (handle) handle->asset.reset();
}

}  // namespace KwBasic::Common
