#include "core/ComCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace KwBasic::Common {

using engine::Vector2;
using engine::Vector3;

namespace {

engine::Ref<ComColliderSystem>& InstanceRef() {
    static engine::Ref<ComColliderSystem> instance;
    return instance;
}

constexpr float kGridDepth = 10;

template <class Handler, class Call>
void Notify(ComCollider* self, Call&& call) {
    engine::GameObject* go = self->gameObject();
    if (!go) return;
    // Handlers may add or remove components: walk a copy.
    std::vector<Handler*> handlers;
    for (auto& c : go->components())
        if (auto* h = dynamic_cast<Handler*>(c.get())) handlers.push_back(h);
    for (Handler* h : handlers) call(h);
}

}  // namespace

// ---- collider ---------------------------------------------------------------

void ComCollider::SetColiderCenterPos(Vector2 p) {
    if (p == coliderCenterPos) return;
    coliderCenterPos = p;
    ComColliderSystem* sys = ComColliderSystem::Instance();
    if (sys && sys->onUpdateRegion) sys->onUpdateRegion(this);
}

void ComCollider::Update() {
    if (!isTrigger) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Transform* t = transform();
    Vector3 world = t->position() + center;
    Vector3 screen = cam->WorldToScreenPoint(world);
    SetColiderCenterPos({screen.x, screen.y});
    Vector3 side = cam->WorldToScreenPoint(world + cam->transform()->right() * radius);
    coliderSidePos = {side.x, side.y};
    Vector3 scale = t->lossyScale();
    perspectiveRadius = Vector2::Distance(coliderCenterPos, coliderSidePos) * std::max(scale.x, scale.y);

    // Exit test: every entry once; destroyed ones leave quietly.
    for (size_t i = 0; i < colliderList.size();) {
        ComCollider* other = colliderList[i].get();
        if (!other) {
            colliderList.erase(colliderList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!Overlaps(*other)) {
            colliderList.erase(colliderList.begin() + static_cast<std::ptrdiff_t>(i));
            NotifyExit(other);
            continue;
        }
        ++i;
    }
}

void ComCollider::OnDestroy() {
    ComColliderSystem* sys = ComColliderSystem::Instance();
    if (sys && regionIndex >= 0 && regionIndex < static_cast<int>(sys->comRegions.size())) {
        auto& pool = sys->comRegions[static_cast<size_t>(regionIndex)].colliderPools;
        std::erase_if(pool, [this](const engine::Ref<ComCollider>& r) { return r.get() == this; });
    }
    regionIndex = -1;
}

bool ComCollider::Overlaps(const ComCollider& other) const {
    float d = Vector2::Distance(coliderCenterPos, other.coliderCenterPos);
    return d < perspectiveRadius + other.perspectiveRadius;
}

bool ComCollider::InList(const ComCollider* other) const {
    for (auto& r : colliderList)
        if (r.get() == other) return true;
    return false;
}

void ComCollider::NotifyStay(ComCollider* other) {
    Notify<IComColliderStay>(this, [other](IComColliderStay* h) { h->OnColliderStay(other); });
}
void ComCollider::NotifyEnter(ComCollider* other) {
    Notify<IComColliderEnter>(this, [other](IComColliderEnter* h) { h->OnColliderEnter(other); });
}
void ComCollider::NotifyExit(ComCollider* other) {
    Notify<IComColliderExit>(this, [other](IComColliderExit* h) { h->OnColliderExit(other); });
}

// ---- region -----------------------------------------------------------------

void ComRegion::isEnterThisRgion(ComCollider* c) {
    auto it = std::find_if(colliderPools.begin(), colliderPools.end(),
                           [c](const engine::Ref<ComCollider>& r) { return r.get() == c; });
    if (Contains(c->ColiderCenterPos())) {
        if (it == colliderPools.end()) colliderPools.emplace_back(c);
        c->regionIndex = index;
    } else if (it != colliderPools.end()) {
        colliderPools.erase(it);
        if (c->regionIndex == index) c->regionIndex = -1;
    }
}

void ComRegion::TestPairs() {
    std::erase_if(colliderPools, [](const engine::Ref<ComCollider>& r) { return !r; });
    // Handlers may move colliders between regions: test the pool as it was.
    const size_t n = colliderPools.size();
    if (n < 2) return;
    std::vector<engine::Ref<ComCollider>> pool = colliderPools;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            ComCollider* a = pool[i].get();
            ComCollider* b = pool[j].get();
            if (!a || !b || a == b || !a->Overlaps(*b)) continue;
            for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
                if (!self->isTrigger || !other->IsAlive() || !self->IsAlive()) continue;
                self->NotifyStay(other);
                if (!other->IsAlive() || !self->IsAlive()) continue;
                if (!self->InList(other)) {
                    self->NotifyEnter(other);
                    if (self->IsAlive() && other->IsAlive()) self->colliderList.emplace_back(other);
                }
            }
        }
    }
}

// ---- system -----------------------------------------------------------------

ComColliderSystem* ComColliderSystem::Instance() {
    return InstanceRef().get();
}

void ComColliderSystem::Awake() {
    InstanceRef() = this;
}

void ComColliderSystem::OnDestroy() {
    if (InstanceRef().get() == this) InstanceRef().reset();
}

void ComColliderSystem::OnEnable() {
    onUpdateRegion = [this](ComCollider* c) { UpdateRegion(c); };
    if (grids.empty()) {
        int w = engine::Screen::width(), h = engine::Screen::height();
        if (ranksCounts.x > 0 && ranksCounts.y > 0)
            spaceing = {float(w / ranksCounts.x), float(h / ranksCounts.y)};
        ChangeSpaceing();
    }
}

void ComColliderSystem::OnDisable() {
    onUpdateRegion = nullptr;
}

void ComColliderSystem::SetSpaceing(Vector2 s) {
    spaceing = s;
    ChangeSpaceing();
}

void ComColliderSystem::ChangeSpaceing() {
    grids.assign(static_cast<size_t>(std::max(ranksCounts.x, 0)),
                 std::vector<Vector3>(static_cast<size_t>(std::max(ranksCounts.y, 0))));
    engine::Camera* cam = engine::Camera::main();
    for (int i = 0; i < ranksCounts.x; ++i)
        for (int j = 0; j < ranksCounts.y; ++j) {
            Vector3 screen{spaceing.x * float(i), spaceing.y * float(j), kGridDepth};
            grids[size_t(i)][size_t(j)] = cam ? cam->ScreenToWorldPoint(screen) : Vector3{};
        }
}

void ComColliderSystem::SetRegion() {
    if (ranksCounts.x <= 0 || ranksCounts.y <= 0) return;
    int w = engine::Screen::width(), h = engine::Screen::height();
    spaceing = {float(w / ranksCounts.x), float(h / ranksCounts.y)};
    ChangeSpaceing();
    if (engine::Camera* cam = engine::Camera::main())
        engine::Debug::Log(std::to_string(cam->pixelWidth()) + "_" + std::to_string(cam->pixelHeight()));
    cols_ = std::max(ranksCounts.x - 1, 0);
    rows_ = std::max(ranksCounts.y - 1, 0);
    comRegions.clear();
    comRegions.reserve(size_t(cols_ * rows_));
    for (int i = 0; i < cols_; ++i)
        for (int j = 0; j < rows_; ++j) {
            ComRegion r;
            r.index = static_cast<int>(comRegions.size());
            r.LeftAndRight = {spaceing.x * float(i), spaceing.x * float(i + 1)};
            r.UpAndDown = {spaceing.y * float(j), spaceing.y * float(j + 1)};
            comRegions.push_back(std::move(r));
        }
}

void ComColliderSystem::ClearRegion() {
    for (auto& r : comRegions)
        for (auto& c : r.colliderPools)
            if (c) c->regionIndex = -1;
    grids.clear();
    comRegions.clear();
    cols_ = rows_ = 0;
}

int ComColliderSystem::RegionAt(Vector2 p) const {
    if (spaceing.x <= 0 || spaceing.y <= 0 || cols_ == 0 || rows_ == 0) return -1;
    int i = static_cast<int>(std::floor(p.x / spaceing.x));
    int j = static_cast<int>(std::floor(p.y / spaceing.y));
    if (i < 0 || j < 0 || i >= cols_ || j >= rows_) return -1;
    return i * rows_ + j;
}

// Regions never overlap, so only the one it leaves and the one it enters can
// change: the same outcome as every region looking at it, without the scan.
void ComColliderSystem::UpdateRegion(ComCollider* c) {
    if (comRegions.empty()) return;
    const int old = c->regionIndex;
    const int now = RegionAt(c->ColiderCenterPos());
    const int count = static_cast<int>(comRegions.size());
    if (old >= 0 && old < count && old != now) comRegions[size_t(old)].isEnterThisRgion(c);
    if (now >= 0 && now < count) comRegions[size_t(now)].isEnterThisRgion(c);
    // On an edge the arithmetic may disagree with a region's own bounds by a rounding.
    if (c->regionIndex < 0)
        for (auto& r : comRegions)
            if (r.Contains(c->ColiderCenterPos())) {
                r.isEnterThisRgion(c);
                break;
            }
}

void ComColliderSystem::LateUpdate() {
    for (auto& r : comRegions) r.TestPairs();
}

}  // namespace KwBasic::Common
