#pragma once
// The window manager. A window is a prefab loaded by its asset path,
// instantiated under the container of its layer (below "Canvas/Main") and
// tracked by a 64-bit id while it is open. Closed windows are destroyed, or
// hidden and kept for reuse under their path.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "ui/UIBase.h"
#include "ui/UIType.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace KwBasic::UI {

class UIMgr : public IWindowManager {
  public:
    // Where window templates come from. The default is the engine's loader;
    // tests count loads through their own.
    struct AssetLoader {
        std::function<std::shared_ptr<engine::PrefabAsset>(const std::string& path)> Load;
        std::function<void(const std::string& path,
                           std::function<void(std::shared_ptr<engine::PrefabAsset>)>)>
            LoadAsync;
        static AssetLoader Engine();
    };
    using ObjectCallback = std::function<void(engine::GameObject*)>;

    // Finds the UI root "Canvas" and builds the layer containers under its
    // child "Main". Without a root it logs "UIRoot not found" and opens no
    // windows at all (every open answers none).
    explicit UIMgr(AssetLoader assets = AssetLoader::Engine());
    ~UIMgr() override;
    UIMgr(const UIMgr&) = delete;
    UIMgr& operator=(const UIMgr&) = delete;

    engine::Ref<engine::Camera> UICamera;
    engine::Ref<engine::RectTransform> CanvasTrans;
    engine::Ref<engine::Canvas> Canvas;
    std::map<::KwBasic::UI::UIType, engine::Ref<engine::Transform>> m_UIParentCache;
    std::map<int64_t, engine::Ref<UIBase>> m_UIOpening;
    std::map<std::string, std::vector<engine::Ref<UIBase>>> m_UIClose;
    int64_t m_nextGUID = 0;
    AssetLoader assets;
    std::map<std::string, std::vector<ObjectCallback>> __loadActionDic;
    std::map<std::string, bool> __loadStateDic;

    // Whether the UI root was found, so windows can be opened.
    bool HasRoot() const { return static_cast<bool>(root_); }

    engine::Transform* GetUIParent(::KwBasic::UI::UIType type) const;
    // 1, 2, 3, ...; after 2^63 - 2 comes 0.
    int64_t GetNextGUID();

    engine::GameObject* CreateUIByPath(const std::string& uiPath, bool onlyOne);
    // The window component as T, or none when nothing was opened or the
    // window is not a T (it stays open all the same).
    template <class T>
    T* CreateUIByPath(const std::string& uiPath, bool onlyOne) {
        engine::GameObject* g = CreateUIByPath(uiPath, onlyOne);
        return g ? dynamic_cast<T*>(g->GetComponent<UIBase>()) : nullptr;
    }

    // The callback runs at once when an open or hidden window is reused, else
    // when the load completes (with none if it failed). Opens of one path
    // while its load is in flight share that load; their callbacks run in
    // request order with the same new window.
    void CreateUIByPathAsync(const std::string& uiPath, ObjectCallback callback, bool onlyOne);
    template <class T>
    void CreateUIByPathAsync(const std::string& uiPath, std::function<void(T*)> callback, bool onlyOne) {
        ObjectCallback wrapped;
        if (callback)
            wrapped = [callback = std::move(callback)](engine::GameObject* g) {
                callback(g ? dynamic_cast<T*>(g->GetComponent<UIBase>()) : nullptr);
            };
        CreateUIByPathAsyncEx(uiPath, std::move(wrapped), onlyOne);
    }

    // The first open window opened by exactly this path, or none.
    UIBase* GetUIByPath(const std::string& uiPath) const;

    // Closes an open window: OnClose, then destroyed (CloseType 0 or force)
    // or hidden for reuse (CloseType 1). An id that is not open changes nothing.
    void Close(int64_t uiGUID, bool force);
    // Closes the windows open when it is called, in id order; windows opened
    // meanwhile (by an OnClose) stay open.
    void CloseAll(bool force);

    // Puts a window under a container: scale 1, at the container's origin,
    // stretched to it when matchParent (windows are authored with stretching
    // anchors). A window root without a rect transform is only parented.
    static void SetUIParent(engine::Transform* uiRect, engine::Transform* parent, bool matchParent);

    // A screen wider than 16:9 makes the root scaler match height; otherwise
    // the scaler stays as authored. Done at construction with the screen size.
    void ApplyScreenShape(int width, int height);

    // IWindowManager, for the game root.
    engine::GameObject* OpenUI(const std::string& path, bool onlyOne) override;
    void CloseUI(engine::GameObject* window) override;
    // By window id: a window opened later is later.
    std::vector<engine::GameObject*> OpenWindows() const override;
    // The window's shape pictures made and every picture of it uploaded, so
    // its first open costs no more than a later one. Loads the template.
    void Prewarm(const std::string& path) override;

  private:
    void CreateUIByPathAsyncEx(const std::string& uiPath, ObjectCallback callback, bool onlyOne);
    // Reuses an open window (onlyOne) or a hidden one; none when neither exists.
    UIBase* __JudgeCacheAndShow(const std::string& uiPath, bool onlyOne);
    // Parents the window under its layer and gives it the next id.
    UIBase* Register(engine::GameObject* window);
    engine::GameObject* InstantiateWindow(const std::shared_ptr<engine::PrefabAsset>& asset,
                                          const std::string& uiPath);
    void OnAsyncLoaded(const std::string& uiPath, std::shared_ptr<engine::PrefabAsset> asset);
    void BuildLayers(engine::Transform* root);

    engine::Ref<engine::GameObject> root_;
    // Ids whose OnClose is running.
    std::set<int64_t> closing_;
    // Async completions run after the manager may be gone.
    std::shared_ptr<UIMgr*> self_ = std::make_shared<UIMgr*>(this);
};

}  // namespace KwBasic::UI
