#pragma once
// The asset loader. Resources live below <root>/Resources and are addressed by
// a resource key: the text after the first "Resources/" up to the first "."
// after it, so " Assets/Resources/Game/UI/UI_Tip.prefab" and
// "Assets/Velmaro/Resources/Game/UI/UI_Tip.prefab" both name "Game/UI/UI_Tip".
//
// Kinds by file extension:
//   .prefab               a template tree (PrefabAsset; format in engine/Prefab.h)
//   .asset                a configuration record: {"type": "PlayerCfg", "data": {...fields}}
//   .json .txt .bytes     the file as it is (TextAsset)
//   others                whatever loader a module registered for the extension
// A key resolves to the first existing file among those extensions; an
// extension written in the path is tried first, and built-in kinds that cannot
// give the requested type are skipped while another file fits.
//
// Loaded assets are shared: a Load of a key that someone still holds returns
// the same object; once the last holder lets go it is freed. Objects made from
// a prefab hold it, so it lives exactly as long as its instances (and any
// other holder).
//
// JSON files may carry // and /* */ comments.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {

class Asset : public Object {
  public:
    std::string path;  // the resource key it was loaded by
};

class TextAsset : public Asset {
  public:
    std::string text;  // the file's bytes, unchanged
};

// A loaded prefab: a detached template tree, never active and never updated.
// Instantiate it (Assets::InstantiatePrefab or engine::Instantiate(root.get())).
class PrefabAsset : public Asset {
  public:
    std::unique_ptr<GameObject> root;

    // Template objects do not own their children, so the asset owns every
    // object below the root.
    void Own(std::unique_ptr<GameObject> descendant) { parts_.push_back(std::move(descendant)); }

  private:
    std::vector<std::unique_ptr<GameObject>> parts_;
};

// Base of configuration records. A record type lists its fields with Reflect
// and is registered by name:
//   struct PlayerCfg : engine::ScriptableObject {
//       float speed = 1;
//       template <class F> static void Reflect(F& f) { f.Field("speed", &PlayerCfg::speed); }
//   };
//   engine::Assets::RegisterRecord<PlayerCfg>("PlayerCfg");
class ScriptableObject : public Asset {};

namespace detail {
// Which built-in kinds can give the requested type.
struct Want {
    bool prefab = true;
    bool record = true;
    bool text = true;
};
template <class K, class T>
inline constexpr bool kRelated = std::is_base_of_v<K, T> || std::is_base_of_v<T, K>;
template <class T>
Want WantOf() {
    return {kRelated<PrefabAsset, T>, kRelated<ScriptableObject, T>, kRelated<TextAsset, T>};
}

struct RecordType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<ScriptableObject>(const Json& data, LoadContext& ctx)> read;
};
void AddRecordType(RecordType type);

// The load itself: the asset, or nullptr with `error` set (nothing logged), cut to a readable line.
std::shared_ptr<Asset> LoadAsset(const std::string& path, const Want& want, std::string& error);
// The file whose own damage failed the last load on this thread, with its message: for a
// prefab that fails because a material it names is damaged, the material. Empty after a load
// that succeeded; a missing file is the fault of the file naming it.
struct LoadFault {
    std::string file;   // resource-relative, as in the messages ("Game/UI/UIHall.prefab")
    std::string error;  // that file's own message
};
LoadFault LastLoadFault();
void LoadAssetAsync(const std::string& path, const Want& want,
                    std::function<void(std::shared_ptr<Asset>)> done);
// "Assets: 'Game/Cfg/PlayerCfg' is of type PlayerCfg, not PlayerSkinCfg".
std::string MismatchMessage(const Asset& got, const std::type_info& wanted);
}  // namespace detail

class Assets {
  public:
    // The folder that holds Resources/. Changing it drops the cache.
    static void SetRoot(const std::string& assetDir);
    static const std::string& Root();
    // More folders holding Resources/ (the content the build generates),
    // searched after the main root in the order added: a file under an
    // earlier root wins over one of the same name under a later one, unless
    // only the later one can give the type asked for. Adding a folder twice
    // (or the main root) does nothing. SetRoot keeps them; ClearRoots forgets
    // them. Both drop the cache.
    static void AddRoot(const std::string& assetDir);
    static void ClearRoots();
    // The main root, then the added ones.
    static std::vector<std::string> Roots();

    // The resource key of a path (see the top of this file). A path without
    // "Resources/" is used whole, minus the extension of its last part.
    static std::string ResourceKey(const std::string& path);

    // Synchronous load: nullptr, with one error logged that names the file (and
    // inside it the object and field), when the resource is missing, malformed
    // or of another type than T.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path);

    // Reading and parsing (and registered loaders) run on a worker thread;
    // prefab and record objects are then built on the main thread, and `done`
    // runs there from Scene::Step, in request order, with nullptr on failure.
    // Two requests for one resource share one load. Call from the main thread.
    template <class T>
    static void LoadAsync(const std::string& path, std::function<void(std::shared_ptr<T>)> done);

    // A new scene object tree from a prefab, or nullptr (logged). The instance
    // keeps the prefab loaded through the PrefabLink component on its root
    // (engine/Prefab.h); so does any copy made of it with Instantiate.
    static GameObject* InstantiatePrefab(const std::string& path, Transform* parent = nullptr);

    // A loader for files ending in `extension` (".wav"): gets the full file
    // path, returns the asset or nullptr with `error` set. Runs on the worker
    // thread for asynchronous loads. Registering a built-in extension replaces
    // the built-in kind.
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& file, std::string& error)>;
    static void RegisterLoader(const std::string& extension, Loader loader);

    // A configuration record type, by the name ".asset" files give in "type".
    template <class T>
    static void RegisterRecord(const std::string& typeName);

    // While on, what the cache caches stays loaded, held by the cache itself
    // (what is cached when it is turned on too): a run that opens and closes
    // the same windows match after match with nobody watching reads and
    // decodes each file once, and resolves each asked path once (the files
    // are taken not to change meanwhile). Off (the default) lets go of them;
    // ClearCache turns it off too.
    static void KeepLoaded(bool keep);
    // Forgets cache entries nobody holds any more.
    static void UnloadUnused();
    // Forgets every cache entry and every pending asynchronous request (their
    // callbacks never run). For tests.
    static void ClearCache();
    // Cached assets still in use (tests: what a runtime holds).
    static size_t CachedCount();
    // Whether the path names a loadable file (logs nothing).
    static bool Exists(const std::string& path);
    // Blocks until the worker has read everything asked of it so far; the
    // callbacks still wait for the next frame.
    static void WaitForWorker();
};

// Asset references in fields: a resource path (or null), loaded with the
// object that holds the field. A reference that cannot be loaded fails that
// load.
namespace detail {
template <class T>
std::shared_ptr<T> LoadNested(const std::string& path) {
    std::string error;
    auto a = LoadAsset(path, WantOf<T>(), error);
    if (!a) throw LoadError(error);
    auto t = std::dynamic_pointer_cast<T>(a);
    if (!t) throw LoadError(MismatchMessage(*a, typeid(T)));
    return t;
}
}  // namespace detail

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Read(const Json& j, std::shared_ptr<T>& v, LoadContext&) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) throw LoadError("expected a resource path or null");
        v = detail::LoadNested<T>(j.get<std::string>());
    }
    static void Copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, CloneContext&) { d = s; }
    static Json Write(const std::shared_ptr<T>& v) { return v ? Json(v->path) : Json(); }
};

// ---- templates -------------------------------------------------------------

template <class T>
std::shared_ptr<T> Assets::Load(const std::string& path) {
    static_assert(std::is_base_of_v<Object, T>, "assets are engine objects");
    std::string error;
    std::shared_ptr<Asset> a = detail::LoadAsset(path, detail::WantOf<T>(), error);
    if (!a) {
        Debug::LogError(error);
        return nullptr;
    }
    auto t = std::dynamic_pointer_cast<T>(a);
    if (!t) Debug::LogError(detail::MismatchMessage(*a, typeid(T)));
    return t;
}

template <class T>
void Assets::LoadAsync(const std::string& path, std::function<void(std::shared_ptr<T>)> done) {
    static_assert(std::is_base_of_v<Object, T>, "assets are engine objects");
    detail::LoadAssetAsync(path, detail::WantOf<T>(), [done = std::move(done)](std::shared_ptr<Asset> a) {
        std::shared_ptr<T> t;
        if (a) {
            t = std::dynamic_pointer_cast<T>(a);
            if (!t) Debug::LogError(detail::MismatchMessage(*a, typeid(T)));
        }
        if (done) done(std::move(t));
    });
}

template <class T>
void Assets::RegisterRecord(const std::string& typeName) {
    static_assert(std::is_base_of_v<ScriptableObject, T>, "records derive from ScriptableObject");
    static_assert(HasReflect<T>::value, "records list their fields with Reflect");
    detail::RecordType r;
    r.name = typeName;
    r.type = typeid(T);
    r.read = [](const Json& data, LoadContext& ctx) -> std::shared_ptr<ScriptableObject> {
        auto obj = std::make_shared<T>();
        ReadObject(data, *obj, ctx);
        return obj;
    };
    detail::AddRecordType(std::move(r));
}

}  // namespace engine
