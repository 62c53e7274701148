/*
 * Opens, tracks, hides and destroys windows under one canvas root, each in the layer its UIType
 * names. An open request first tries a window already open, if only one is wanted, then a hidden
 * one of the same path, and only then loads a prefab. Register is the common step for new and
 * reused windows: it parents them, gives them an id and enters them in m_UIOpening. Close takes
 * them out again and either destroys them or files them in m_UIClose for the next request. The
 * constructor has to find the root and build the layers before any window can open.
 */
#include "ui/UIMgr.h"

#include <limits>

#include "core/Tracelet.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UIShapeSprite.h"

namespace KwBasic::UI {

namespace {
constexpr int kUILayer = 5;
}

const char* UITypeName(UIType type) {
    switch (type) {
        case UIType::HUDUI:
            return "HUDUI";
        case UIType::SceneBack:
            return "SceneBack";
        case UIType::SceneUI:
            return "SceneUI";
        case UIType::WindowUI:
            return "WindowUI";
        case UIType::WarningUI:
            return "WarningUI";
        case UIType::BannerUI:
            return "BannerUI";
        case UIType::LoadingUI:
            return "LoadingUI";
        case UIType::DisplayUI:
            return "DisplayUI";
        case UIType::TopUI:
            return "TopUI";
    }
    return "";
}

// Binds the loader to the engine's own assets. Either function may be left empty in another
// loader: the callers test it first and answer with no window.
UIMgr::AssetLoader UIMgr::AssetLoader::Engine() {
    AssetLoader l;
    l.Load = [](const std::string& path) { return engine::Assets::Load<engine::PrefabAsset>(path); };
    l.LoadAsync = [](const std::string& path,
                     std::function<void(std::shared_ptr<engine::PrefabAsset>)> done) {
        engine::Assets::LoadAsync<engine::PrefabAsset>(path, std::move(done));
    };
    return l;
}

UIMgr::UIMgr(AssetLoader a) : assets(std::move(a)) {
    engine::GameObject* root = engine::GameObject::Find("Canvas");
    if (!root) {
        // Without the root there is nowhere to put a window: every open answers none.
        Tracelet::LogError("UIRoot not found", LogHelper::TMO);
        return;
    }
    root_ = engine::Ref<engine::GameObject>(root);
    CanvasTrans = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(root));
    Canvas = engine::Ref<engine::Canvas>(root->GetComponent<engine::Canvas>());
    UICamera = engine::Ref<engine::Camera>(engine::Camera::main());
    ApplyScreenShape(engine::Screen::columnWidth(), engine::Screen::height());
    BuildLayers(root->transform());
}

// The shared slot is emptied first, so a load that finishes after this finds no manager and drops
// its result. Windows still alive lose their pointer back, whether open or hidden.
UIMgr::~UIMgr() {
    *self_ = nullptr;
    // Windows outlive the manager in a scene that is being torn down.
    for (auto& [id, w] : m_UIOpening)
        if (w && w->mgr == this) w->mgr = nullptr;
    for (auto& [path, list] : m_UIClose)
        for (auto& w : list)
            if (w && w->mgr == this) w->mgr = nullptr;
}

namespace {
void Stretch(engine::RectTransform* r) {
    r->set_anchorMin({0, 0});
    r->set_anchorMax({1, 1});
    // With the anchors on the parent's corners, a size delta of zero means exactly the parent's
    // size, and the layer follows when the parent is resized.
    r->set_pivot({0.5f, 0.5f});
    r->set_sizeDelta({0, 0});
}
}  // namespace

void UIMgr::BuildLayers(engine::Transform* root) {
    engine::Transform* main = root->Find("Main");
    if (!main) {
        // A root authored without "Main" gets one that fills it.
        engine::GameObject* g = engine::GameObject::Create("Main", root);
        g->set_layer(kUILayer);
        Stretch(engine::RectTransform::Ensure(g));
        main = g->transform();
    }
    int i = 0;
    for (UIType type : kAllUITypes) {
        engine::GameObject* layer = engine::GameObject::Create(UITypeName(type), main);
        layer->set_layer(kUILayer);
        engine::RectTransform* r = engine::RectTransform::Ensure(layer);
        m_UIParentCache[type] = engine::Ref<engine::Transform>(r);
        Stretch(r);
        r->set_localScale({1, 1, 1});
        // Depth comes from the position in kAllUITypes, not from the enum value: the first layer
        // lies at z 200, the second at 100, the third at 0, the fourth at -100.
        r->set_anchoredPosition3D({0, 0, 200.0f - 100.0f * static_cast<float>(i)});
        int value = static_cast<int>(type);
        // Layers below 2 get no canvas of their own here. The others sort by their enum value,
        // except SceneUI, which is held at 0.
        if (value >= 2) {
            auto* canvas = layer->AddComponent<engine::Canvas>();
            canvas->overrideSorting = true;
            canvas->sortingOrder = type == UIType::SceneUI ? 0 : value;
        }
        ++i;
    }
}

engine::Transform* UIMgr::GetUIParent(UIType type) const {
    auto it = m_UIParentCache.find(type);
    return it == m_UIParentCache.end() ? nullptr : it->second.get();
}

int64_t UIMgr::GetNextGUID() {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Starts again from 0 shortly before the largest value, because stepping past it would
    // overflow a signed integer, which is undefined.
    m_nextGUID = m_nextGUID >= kMax - 1 ? 0 : m_nextGUID + 1;
    return m_nextGUID;
}

void UIMgr::SetUIParent(engine::Transform* uiRect, engine::Transform* parent, bool matchParent) {
    if (!uiRect) return;
    uiRect->SetParent(parent, false);
    uiRect->set_localScale({1, 1, 1});
    // A plain transform has no offsets or anchors, so it only gets its local position cleared.
    auto* rect = dynamic_cast<engine::RectTransform*>(uiRect);
    if (!rect) {
        uiRect->set_localPosition({0, 0, 0});
        return;
    }
    // Zero offsets put the window's edges on its anchors, so one with stretched anchors fills its
    // layer.
    if (matchParent) {
        rect->set_offsetMax({0, 0});
        rect->set_offsetMin({0, 0});
    }
    rect->set_anchoredPosition3D({0, 0, 0});
}

void UIMgr::ApplyScreenShape(int width, int height) {
    if (!root_ || height <= 0) return;
    // The bound is 16:9. A screen of 2400 by 1080 has a ratio of about 2.22 and is scaled by
    // height alone; 1920 by 1080 isn't above the bound and keeps the scaler's own setting. A
    // height of 0 has already returned, so the division holds.
    if (static_cast<float>(width) / static_cast<float>(height) > 1.7777778f)
        if (auto* scaler = root_->GetComponent<engine::CanvasScaler>()) {
            scaler->matchWidthOrHeight = 1.0f;
            scaler->Apply();
        }
}

UIBase* UIMgr::Register(engine::GameObject* window) {
    UIBase* ui = window->GetComponent<UIBase>();
    // A prefab without a window component gets a plain UIBase, so it can still be tracked and
    // closed by id.
    if (!ui) ui = window->AddComponent<UIBase>();
    SetUIParent(window->transform(), GetUIParent(ui->UIType()), true);
    // A reused window gets a fresh id too, so an id kept from its earlier opening no longer finds
    // it.
    ui->GUID = GetNextGUID();
    m_UIOpening[ui->GUID] = engine::Ref<UIBase>(ui);
    ui->Init(this);
    return ui;
}

// A null answer tells the caller to load the prefab. Both the direct and the callback way of
// opening come through here first, so they treat open and hidden windows alike.
UIBase* UIMgr::__JudgeCacheAndShow(const std::string& uiPath, bool onlyOne) {
    if (onlyOne)
        if (UIBase* open = GetUIByPath(uiPath)) {
            open->gameObject()->SetActive(true);
            return open;
        }
    auto it = m_UIClose.find(uiPath);
    if (it == m_UIClose.end()) return nullptr;
    auto& hidden = it->second;
    // Hidden windows destroyed from outside are skipped.
    while (!hidden.empty()) {
        // The window hidden last is taken first. It leaves the list before it is registered, so it
        // is never both hidden and open.
        engine::Ref<UIBase> w = hidden.back();
        hidden.pop_back();
        if (!w) continue;
        Register(w->gameObject());
        w->gameObject()->SetActive(true);
        return w.get();
    }
    return nullptr;
}

engine::GameObject* UIMgr::InstantiateWindow(const std::shared_ptr<engine::PrefabAsset>& asset,
                                             const std::string& uiPath) {
    if (!asset || !asset->root) return nullptr;
    // The copy holds the asset (its PrefabLink), so the template is released
    // once the last window made from it is destroyed.
    engine::GameObject* window = engine::Instantiate(asset->root.get());
    if (!window) return nullptr;
    UIBase* ui = Register(window);
    // GetUIByPath compares this path, and Close files a hidden window under it, so it must be the
    // very text used for the request.
    ui->UIPath = uiPath;
    return window;
}

engine::GameObject* UIMgr::CreateUIByPath(const std::string& uiPath, bool onlyOne) {
    if (!HasRoot()) return nullptr;
    if (UIBase* cached = __JudgeCacheAndShow(uiPath, onlyOne)) return cached->gameObject();
    if (!assets.Load) return nullptr;
    return InstantiateWindow(assets.Load(uiPath), uiPath);
}

void UIMgr::CreateUIByPathAsync(const std::string& uiPath, ObjectCallback callback, bool onlyOne) {
    CreateUIByPathAsyncEx(uiPath, std::move(callback), onlyOne);
}

void UIMgr::CreateUIByPathAsyncEx(const std::string& uiPath, ObjectCallback callback, bool onlyOne) {
    if (!HasRoot() || !assets.LoadAsync) {
        if (callback) callback(nullptr);
        return;
    }
    if (UIBase* cached = __JudgeCacheAndShow(uiPath, onlyOne)) {
        if (callback) callback(cached->gameObject());
        return;
    }
    // Queued before the test for a running load, so a second request for the path leaves its
    // callback and returns. Both callbacks then receive the one window that load makes.
    if (callback) __loadActionDic[uiPath].push_back(std::move(callback));
    if (__loadStateDic.count(uiPath)) return;  // joins the load in flight
    // Marked before the load starts: if the loader answered at once, OnAsyncLoaded would erase the
    // mark too early, and a mark set afterwards would block the path for good.
    __loadStateDic[uiPath] = true;
    // The callback holds only a weak pointer to the slot, so a pending load neither keeps the
    // manager's slot alive nor calls into a manager that is gone.
    std::weak_ptr<UIMgr*> self = self_;
    assets.LoadAsync(uiPath, [self, uiPath](std::shared_ptr<engine::PrefabAsset> asset) {
        auto alive = self.lock();
        if (alive && *alive) (*alive)->OnAsyncLoaded(uiPath, std::move(asset));
    });
}

void UIMgr::OnAsyncLoaded(const std::string& uiPath, std::shared_ptr<engine::PrefabAsset> asset) {
    // No onlyOne check here: a window of the path opened meanwhile stays open beside this one.
    engine::GameObject* window = HasRoot() ? InstantiateWindow(asset, uiPath) : nullptr;
    __loadStateDic.erase(uiPath);
    auto it = __loadActionDic.find(uiPath);
    if (it == __loadActionDic.end()) return;
    // The list is moved out and the path cleared before any callback runs. A callback may
    // therefore request the same path again without changing the list being walked here.
    std::vector<ObjectCallback> waiting = std::move(it->second);
    __loadActionDic.erase(it);
    // A failed load still answers, with none, so no caller waits for ever.
    engine::Ref<engine::GameObject> keep(window);
    // The Ref is read afresh for each callback, so if one destroys the window, those after it get
    // none instead of a dangling pointer.
    for (auto& cb : waiting)
        if (cb) cb(keep.get());
}

UIBase* UIMgr::GetUIByPath(const std::string& uiPath) const {
    for (auto& [id, w] : m_UIOpening)
        if (w && w->UIPath == uiPath) return w.get();
    return nullptr;
}

void UIMgr::Close(int64_t uiGUID, bool force) {
    auto it = m_UIOpening.find(uiGUID);
    if (it == m_UIOpening.end()) return;
    // A Close of the same id from inside its OnClose does nothing.
    if (!closing_.insert(uiGUID).second) return;
    // A copy of the Ref, because OnClose may open or close other windows and change the table
    // under the iterator.
    engine::Ref<UIBase> w = it->second;
    // The window stays in the table while OnClose runs, so its handler still
    // sees it open; the id goes once the window is put away.
    if (w) {
        w->OnClose();
        if (w) {  // OnClose may have destroyed it
            // With force, a window that would be kept for reuse is destroyed as well.
            if (w->CloseType() == 0 || force) {
                engine::Destroy(w->gameObject());
            } else if (w->CloseType() == 1) {
                w->gameObject()->SetActive(false);
                m_UIClose[w->UIPath].push_back(w);
            }
        }
    }
    // Erased by id, not by the iterator from above, since OnClose may have altered the table. The
    // closing mark goes after it, so the id stays guarded until it has left the table.
    m_UIOpening.erase(uiGUID);
    closing_.erase(uiGUID);
}

void UIMgr::CloseAll(bool force) {
    // The ids are copied because Close erases from the table being walked. An id already closed by
    // another window's OnClose is no longer found and is passed over; windows opened during the
    // loop stay open.
    std::vector<int64_t> ids;
    ids.reserve(m_UIOpening.size());
    for (auto& [id, w] : m_UIOpening) ids.push_back(id);
    for (int64_t id : ids) Close(id, force);
}

engine::GameObject* UIMgr::OpenUI(const std::string& path, bool onlyOne) {
    return CreateUIByPath(path, onlyOne);
}

// Does the costly work of a first opening ahead of time without making a window: it loads the
// prefab and prepares the textures found in it, inactive children included.
void UIMgr::Prewarm(const std::string& path) {
    if (!assets.Load) return;
    std::shared_ptr<engine::PrefabAsset> asset = assets.Load(path);
    if (!asset || !asset->root) return;
    for (auto* shape : asset->root->GetComponentsInChildren<UIShapeSprite>(true))
        if (auto sprite = shape->SharedSprite()) engine::RenderSystem::Prepare(sprite->texture);
    for (auto* image : asset->root->GetComponentsInChildren<engine::Image>(true))
        if (image->sprite) engine::RenderSystem::Prepare(image->sprite->texture);
    const float scale = Canvas ? Canvas->scaleFactor() : 1.0f;
    std::set<engine::Font*> fonts;
    for (auto* text : asset->root->GetComponentsInChildren<engine::Text>(true)) {
        // Glyphs are warmed at the canvas's scale, the size they'll be drawn at. The fonts gather
        // in a set, so an atlas shared by several texts is prepared once, after the last of them
        // has added its glyphs.
        text->WarmGlyphs(scale);
        if (engine::Font* f = text->resolvedFont()) fonts.insert(f);
    }
    for (engine::Font* f : fonts) engine::RenderSystem::Prepare(f->atlas());
}

void UIMgr::CloseUI(engine::GameObject* window) {
    if (!window) return;
    if (UIBase* ui = window->GetComponent<UIBase>(); ui && ui->mgr == this) {
        // Only a window this manager has open goes through Close, with its OnClose and its choice
        // of hiding. Anything else, a hidden window included, is destroyed directly; its entry in
        // m_UIClose is skipped when that path is next opened.
        auto it = m_UIOpening.find(ui->GUID);
        if (it != m_UIOpening.end() && it->second.get() == ui) {
            Close(ui->GUID, false);
            return;
        }
    }
    engine::Destroy(window);
}

std::vector<engine::GameObject*> UIMgr::OpenWindows() const {
    std::vector<engine::GameObject*> windows;
    // Entries whose window was destroyed from outside stay in the table until closed, so they are
    // left out here.
    for (const auto& [id, ref] : m_UIOpening)
        if (UIBase* w = ref.get()) windows.push_back(w->gameObject());
    return windows;
}

}  // namespace KwBasic::UI
