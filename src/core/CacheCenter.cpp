/*
 * Loads queued records strictly one at a time. StartDown begins the first through GoNext; OnUpdate
 * then polls the current record, files it under its key, tells the listeners and moves on. A
 * record that finishes with an error is logged and filed too, so it does not stop the queue. Clear
 * must come before another start.
 */
#include "core/CacheCenter.h"

#include "core/Tracelet.h"

namespace KwBasic::Common {

namespace {
constexpr const char* kNoAsset = "no asset";
}

void CacheAsset::OnLoad() {
    if (!assets) {
        SetError(kNoAsset);
        return;
    }
    _ass = assets->LoadAsset(Path, Type);
    if (!_ass->asset)
        SetError(kNoAsset);
    else
        asset = _ass->asset;
}

void CacheAsset::OnUnload() {
    // A record that was queued but never loaded has no handle, so Clear can call this on it too.
    if (_ass && assets) assets->UnloadAsset(_ass);
    _ass.reset();
    asset.reset();
}

void CacheAssetAsync::OnLoad() {
    if (!assets) {
        SetError(kNoAsset);
        // Counts as finished, so the queue moves past a record that has no loader.
        state = 2;
        return;
    }
    _ass = assets->LoadAssetAsync(Path, Type);
}

bool CacheAssetAsync::IsDone() {
    if (state == 2) return true;
    if (!_ass || !_ass->isDone) return false;
    state = 2;
    if (!_ass->asset) SetError(kNoAsset);
    asset = _ass->asset;
    return true;
}

void CacheCenter::AddReadyCache(std::shared_ptr<CacheBase> record) {
    if (record) _readCache.push_back(std::move(record));
}

void CacheCenter::StartDown() {
    if (haveData) {
        Tracelet::LogError("CacheCenter Have Data", LogHelper::SYS);
        return;
    }
    haveData = true;
    GoNext();
}

void CacheCenter::GoNext() {
    if (readIndex >= static_cast<int>(_readCache.size())) {
        // Without a current record OnUpdate does nothing; haveData stays set until Clear.
        curcache.reset();
        _onDownOver.Invoke();
        return;
    }
    curcache = _readCache[static_cast<size_t>(readIndex)];
    ++readIndex;
    curcache->OnLoad();
}

void CacheCenter::OnUpdate() {
    if (!curcache || !curcache->IsDone()) return;
    // Keeps the record alive if a handler clears the center.
    std::shared_ptr<CacheBase> done = curcache;
    if (_cacheDic.count(done->Key)) Tracelet::LogError("CacheCenter Have Data:" + done->Key, LogHelper::SYS);
    if (!done->Error().empty()) Tracelet::LogError(done->Error() + ":" + done->Key, LogHelper::SYS);
    // A duplicate key replaces the earlier record here, but both stay in _readCache, where Clear
    // finds them.
    _cacheDic[done->Key] = done;
    _onCacheDownOver.Invoke(done.get());
    // A handler may have cleared the center.
    if (curcache == done) GoNext();
}

CacheBase* CacheCenter::Get(const std::string& key) const {
    auto it = _cacheDic.find(key);
    return it == _cacheDic.end() ? nullptr : it->second.get();
}

void CacheCenter::Clear(const std::function<void()>& over) {
    std::vector<std::shared_ptr<CacheBase>> records = std::move(_readCache);
    _readCache.clear();
    _readCache.reserve(30);
    for (auto& r : records)
        if (r->Error().empty()) r->OnUnload();
    _cacheDic.clear();
    curcache.reset();
    readIndex = 0;
    haveData = false;
    // Called last, when the center is already empty, so the callback can queue and start a new
    // list.
    if (over) over();
}

}  // namespace KwBasic::Common
