#pragma once
// A list of resources brought in one after another, one per frame step, each
// kept under a key until the center is cleared.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/AssetLoader.h"
#include "engine/Delegate.h"

namespace KwBasic::Common {

// One record of the list. The base is done at once and loads nothing.
class CacheBase {
  public:
    CacheBase() = default;
    explicit CacheBase(std::string key) : Key(std::move(key)) {}
    virtual ~CacheBase() = default;

    std::string Key;
    AssetType Type = AssetType::Any();
    std::shared_ptr<engine::Asset> asset;

    virtual const std::string& Error() const { return error_; }
    virtual void SetError(const std::string& e) { error_ = e; }
    virtual bool IsDone() { return true; }
    virtual void OnLoad() {}
    virtual void OnUnload() {}
    // Frames an unload asks to wait.
    virtual int UnloadWait() const { return 0; }

  private:
    std::string error_;
};

// A synchronous load of Path.
class CacheAsset : public CacheBase {
  public:
    CacheAsset(std::string key, std::string path, std::shared_ptr<AssetLoader> loader)
        : CacheBase(std::move(key)), Path(std::move(path)), assets(std::move(loader)) {}

    std::string Path;
    std::shared_ptr<AssetHandle> _ass;
    std::shared_ptr<AssetLoader> assets;

    void OnLoad() override;
    void OnUnload() override;
};

// An asynchronous load: done once the loader has it.
class CacheAssetAsync : public CacheAsset {
  public:
    using CacheAsset::CacheAsset;
    int state = 1;  // 2 when finished

    void OnLoad() override;
    bool IsDone() override;
};

// Waits a number of frame steps.
class CacheWait : public CacheBase {
  public:
    CacheWait(std::string key, int frames) : CacheBase(std::move(key)), _frame(frames) {}
    int _frame = 0;
    int curframe = 0;

    // Counts its own calls: done from the _frame-th on.
    bool IsDone() override { return ++curframe >= _frame; }
    int UnloadWait() const override { return _frame; }
};

class CacheCenter {
  public:
    CacheCenter() { _readCache.reserve(30); }

    void AddReadyCache(std::shared_ptr<CacheBase> record);
    // Starts the first record; a second start before Clear is logged and ignored.
    void StartDown();
    // Once a frame while loading: finishes at most one record and starts the next.
    void OnUpdate();
    // The finished record under the key, or none.
    CacheBase* Get(const std::string& key) const;
    template <class T>
    T* Get(const std::string& key) const {
        return dynamic_cast<T*>(Get(key));
    }
    // Unloads every record that loaded, forgets them all and calls `over` at once.
    void Clear(const std::function<void()>& over = nullptr);

    bool HaveData() const { return haveData; }
    // Holds data: started and not cleared since, or records finished.
    engine::Delegate<void()>& OnDownOver() { return _onDownOver; }
    engine::Delegate<void(CacheBase*)>& OnCacheDownOver() { return _onCacheDownOver; }

    engine::Delegate<void()> _onDownOver;
    engine::Delegate<void(CacheBase*)> _onCacheDownOver;
    std::map<std::string, std::shared_ptr<CacheBase>> _cacheDic;
    std::vector<std::shared_ptr<CacheBase>> _readCache;
    int readIndex = 0;
    std::shared_ptr<CacheBase> curcache;
    bool haveData = false;

  private:
    void GoNext();
};

}  // namespace KwBasic::Common
