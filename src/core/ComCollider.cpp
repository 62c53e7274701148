/*
 * Detects overlaps between circles projected to the screen and reports them to handler components.
 * In Update a trigger projects its centre and radius, which moves it to another region's pool if
 * needed, and then drops partners it no longer touches. In LateUpdate the system tests the pairs
 * inside each pool, raises stay and enter, and records new partners in colliderList, the list the
 * exit test reads. Pools and regionIndex must agree, so whatever changes one has to change the
 * other. No pair is tested until SetRegion has built the regions.
 */
#include "core/ComCollider.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace KwBasic::Common {

using engine::Vector2;
using engine::Vector3;

namespace {

// Holds a Ref rather than a raw pointer, so it reads empty once the system is destroyed.
engine::Ref<ComColliderSystem>& InstanceRef() {
    static engine::Ref<ComColliderSystem> instance;
    return instance;
}

constexpr float kGridDepth = 10;

// Screen points through the main camera, its pose and lens read once a frame: the same
// arithmetic as Camera::WorldToScreenPoint (perspective or orthographic, top-left origin).
struct Projector {
    int camId = 0;  // instance ids are never reused, addresses may be
    int frame = -1;
    unsigned version = 0;
    bool ortho = false;
    float fov = 0, size = 0, aspect = 1, tanHalf = 0;
    int px = 0, pw = 0, ph = 0;
    Vector3 pos{};
    engine::Quaternion inv = engine::Quaternion::identity();
    Vector3 right{1, 0, 0};

    void Refresh(const engine::Camera* c) {
        const engine::Transform* t = c->transform();
        const int pwNow = c->pixelWidth(), phNow = c->pixelHeight();
        // Many colliders share one projection per frame. The transform's version and the lens
        // values are compared as well, so a camera moved or zoomed in mid-frame is read again.
        if (c->GetInstanceID() == camId && frame == engine::Time::frameCount && t->version() == version &&
            ortho == c->orthographic && fov == c->fieldOfView && size == c->orthographicSize && pw == pwNow &&
            ph == phNow)
            return;
        camId = c->GetInstanceID();
        frame = engine::Time::frameCount;
        version = t->version();
        ortho = c->orthographic;
        fov = c->fieldOfView;
        size = c->orthographicSize;
        aspect = c->aspect();
        tanHalf = std::tan(fov * 0.5f * engine::Mathf::Deg2Rad);
        px = c->pixelX();
        pw = pwNow;
        ph = phNow;
        pos = t->position();
        engine::Quaternion rot = t->rotation();
        inv = rot.Inverse();
        right = rot * Vector3::right();
    }
    // Divides the camera-space offset by half the view's size at that depth, then maps it to
    // pixels with y growing downwards. Orthographic size 5, aspect 2 and an 800x400 view starting
    // at pixel 0 put local (5, 2.5) at vx 0.75 and vy 0.75, which is pixel (600, 100).
    Vector3 ToScreen(Vector3 world) const {
        Vector3 local = inv * (world - pos);
        float halfH, halfW;
        if (ortho) {
            halfH = size;
        } else {
            float d = local.z;
            // A point level with the camera has no depth to divide by; the tiny substitute keeps
            // the sign, so the side it lies on does not flip.
            if (std::fabs(d) < 1e-6f) d = d < 0 ? -1e-6f : 1e-6f;
            halfH = d * tanHalf;
        }
        halfW = halfH * aspect;
        // A zero size, field of view or aspect would otherwise divide by zero below.
        if (halfH == 0) halfH = 1e-6f;
        if (halfW == 0) halfW = 1e-6f;
        const float vx = 0.5f + 0.5f * local.x / halfW, vy = 0.5f + 0.5f * local.y / halfH;
        return {static_cast<float>(px) + vx * static_cast<float>(pw), (1.0f - vy) * static_cast<float>(ph),
                local.z};
    }
};

Projector& TheProjector() {
    static Projector p;
    return p;
}

// The main camera, looked up once a frame (a camera made during a frame counts from the next).
engine::Camera* MainCamera() {
    static engine::Ref<engine::Camera> cached;
    static int frame = -1;
    // An empty reference is looked up again within the same frame, so a destroyed camera is not
    // kept until the next one.
    if (frame != engine::Time::frameCount || !cached) {
        cached = engine::Camera::main();
        frame = engine::Time::frameCount;
    }
    return cached.get();
}

// 64 bits everywhere: long is 32 in the browser build, too narrow for the shift.
int64_t Signature(const engine::GameObject* go) {
    // The component count sits above the low 32 bits and the instance ids are added to it: ids 10,
    // 11 and 12 give 3 * 2^32 + 33. Replacing one component by another keeps the count but changes
    // the sum, because ids are not reused.
    int64_t s = static_cast<int64_t>(go->components().size()) << 32;
    for (auto& c : go->components()) s += c->GetInstanceID();
    return s;
}

template <class List, class Call>
void Notify(const List& handlers, Call&& call) {
    // Handlers may add or remove components: several are called from a copy, each only while alive.
    if (handlers.empty()) return;
    // The usual single handler needs no copy: its pointer is passed by value and the list is not
    // read after the call.
    if (handlers.size() == 1) {
        if (handlers[0].component) call(handlers[0].handler);
        return;
    }
    List copy = handlers;
    for (auto& h : copy)
        if (h.component) call(h.handler);
}

}  // namespace

// ---- collider ---------------------------------------------------------------

void ComCollider::SetColiderCenterPos(Vector2 p) {
    // A collider whose projected centre did not move skips the region lookup.
    if (p == coliderCenterPos) return;
    coliderCenterPos = p;
    ComColliderSystem* sys = ComColliderSystem::Instance();
    if (sys && sys->onUpdateRegion) sys->onUpdateRegion(this);
}

void ComCollider::Update() {
    // Anything but a trigger is left as it is: its centre and radius are not projected here and it
    // runs no exit test.
    if (!isTrigger) return;
    engine::Camera* cam = MainCamera();
    if (!cam || !cam->isActiveAndEnabled()) return;
    Projector& proj = TheProjector();
    proj.Refresh(cam);
    engine::Transform* t = transform();
    Vector3 world = t->position() + center;
    Vector3 screen = proj.ToScreen(world);
    SetColiderCenterPos({screen.x, screen.y});
    // The second point lies one radius along the camera's right axis, so the radius is not
    // foreshortened by the camera's rotation and its projected length gives the radius in pixels.
    Vector3 side = proj.ToScreen(world + proj.right * radius);
    coliderSidePos = {side.x, side.y};
    Vector3 scale = t->lossyScale();
    // The larger of the x and y scales widens the circle: centre and side 50 pixels apart with
    // scale (2, 1) give 100.
    perspectiveRadius = Vector2::Distance(coliderCenterPos, coliderSidePos) * std::max(scale.x, scale.y);

    // Exit test: every entry once; destroyed ones leave quietly.
    for (size_t i = 0; i < colliderList.size();) {
        // This test compares circles, not regions. A pair split by a region's edge gets no stay
        // while apart in the grid, but also no exit as long as the circles still overlap.
        ComCollider* other = colliderList[i].get();
        if (!other) {
            colliderList.erase(colliderList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!Overlaps(*other)) {
            // Removed before the notification, so the handler sees the list without the partner; i
            // stays put because the next entry has moved into this slot.
            colliderList.erase(colliderList.begin() + static_cast<std::ptrdiff_t>(i));
            NotifyExit(other);
            continue;
        }
        ++i;
    }
}

void ComCollider::OnDestroy() {
    ComColliderSystem* sys = ComColliderSystem::Instance();
    // The range check covers regions that were cleared or rebuilt with fewer cells.
    if (sys && regionIndex >= 0 && regionIndex < static_cast<int>(sys->comRegions.size())) {
        auto& pool = sys->comRegions[static_cast<size_t>(regionIndex)].colliderPools;
        std::erase_if(pool, [this](const engine::Ref<ComCollider>& r) { return r.get() == this; });
    }
    regionIndex = -1;
}

bool ComCollider::Overlaps(const ComCollider& other) const {
    const Vector2 d = coliderCenterPos - other.coliderCenterPos;
    const float r = perspectiveRadius + other.perspectiveRadius;
    // Compares squares to spare the root. Circles that just touch do not overlap: radii 3 and 2
    // with centres (3, 4) apart give 25 < 25, which is false. Two circles of zero radius never
    // overlap, even at the same point.
    return r > 0 && d.x * d.x + d.y * d.y < r * r;
}

bool ComCollider::InList(const ComCollider* other) const {
    for (auto& r : colliderList)
        if (r.get() == other) return true;
    return false;
}

const ComCollider::Handlers& ComCollider::FindHandlers() {
    engine::GameObject* go = gameObject();
    const int64_t sig = go ? Signature(go) : 0;
    // The stored signature starts at -1, which neither an object with components nor the 0 used
    // for no object produces, so the first call builds the lists.
    if (sig == handlers_.signature) return handlers_;
    handlers_ = Handlers{};
    handlers_.signature = sig;
    if (!go) return handlers_;
    for (auto& c : go->components()) {
        // One component may implement several of the interfaces and then appears in several lists.
        if (auto* h = dynamic_cast<IComColliderStay*>(c.get())) handlers_.stay.push_back({c.get(), h});
        if (auto* h = dynamic_cast<IComColliderEnter*>(c.get())) handlers_.enter.push_back({c.get(), h});
        if (auto* h = dynamic_cast<IComColliderExit*>(c.get())) handlers_.exit.push_back({c.get(), h});
    }
    return handlers_;
}

void ComCollider::NotifyStay(ComCollider* other) {
    Notify(FindHandlers().stay, [other](IComColliderStay* h) { h->OnColliderStay(other); });
}
void ComCollider::NotifyEnter(ComCollider* other) {
    Notify(FindHandlers().enter, [other](IComColliderEnter* h) { h->OnColliderEnter(other); });
}
void ComCollider::NotifyExit(ComCollider* other) {
    Notify(FindHandlers().exit, [other](IComColliderExit* h) { h->OnColliderExit(other); });
}

// ---- region -----------------------------------------------------------------

// A collider's regionIndex says which pool holds it, so staying put costs no search.
void ComRegion::isEnterThisRgion(ComCollider* c) {
    if (Contains(c->ColiderCenterPos())) {
        // The index is the only guard against a second entry in the pool, so it must be -1 or
        // another region's number whenever this pool does not hold the collider.
        if (c->regionIndex != index) colliderPools.emplace_back(c);
        c->regionIndex = index;
    } else if (c->regionIndex == index) {
        auto it = std::find_if(colliderPools.begin(), colliderPools.end(),
                               [c](const engine::Ref<ComCollider>& r) { return r.get() == c; });
        if (it != colliderPools.end()) colliderPools.erase(it);
        c->regionIndex = -1;
    }
}

void ComRegion::TestPairs() {
    std::erase_if(colliderPools, [](const engine::Ref<ComCollider>& r) { return !r; });
    // Read in place: a handler that changes the pool (destroys or moves a collider at once) is
    // seen from the next pair on, and destroyed ones read empty.
    for (size_t i = 0; i + 1 < colliderPools.size(); ++i) {
        for (size_t j = i + 1; j < colliderPools.size(); ++j) {
            // Both are read again for each pair, since handlers may have shrunk the pool; i is
            // below j, so the loop's check of j covers both.
            ComCollider* a = colliderPools[i].get();
            ComCollider* b = colliderPools[j].get();
            if (!a) break;
            if (!b || a == b || !a->Overlaps(*b)) continue;
            engine::Ref<ComCollider> ra(a), rb(b);  // kept across the handlers
            // Each of the two is told about the other in turn, and only if it is a trigger itself.
            // Either one may be destroyed by a handler, hence the checks after each call.
            for (int side = 0; side < 2; ++side) {
                ComCollider* self = side == 0 ? ra.get() : rb.get();
                ComCollider* other = side == 0 ? rb.get() : ra.get();
                if (!self || !other || !self->isTrigger) continue;
                self->NotifyStay(other);
                if (!ra || !rb) break;
                // Enter is raised only while the partner is not yet listed. It is listed after the
                // handler returns, and Update takes it out again when the circles part.
                if (!self->InList(other)) {
                    self->NotifyEnter(other);
                    if (ra && rb) self->colliderList.emplace_back(other);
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
    // A later system takes over from an earlier one.
    InstanceRef() = this;
}

void ComColliderSystem::OnDestroy() {
    // Only the current system clears the reference; an older one being destroyed must not
    // unregister its successor.
    if (InstanceRef().get() == this) InstanceRef().reset();
}

void ComColliderSystem::OnEnable() {
    // The callback captures this system, so OnDisable removes it; until it is enabled again,
    // colliders that move keep their old region.
    onUpdateRegion = [this](ComCollider* c) { UpdateRegion(c); };
    // Builds the grid points only; the regions wait for SetRegion.
    if (grids.empty()) {
        int w = engine::Screen::width(), h = engine::Screen::height();
        // Counts of zero or less would make the division invalid, so the present spacing is kept.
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
    // Negative counts give an empty grid, and without a main camera every point stays at the
    // origin.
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
    // Whole-number division: a width of 802 with 4 lines gives a spacing of 200.
    spaceing = {float(w / ranksCounts.x), float(h / ranksCounts.y)};
    ChangeSpaceing();
    if (engine::Camera* cam = engine::Camera::main())
        engine::Debug::Log(std::to_string(cam->pixelWidth()) + "_" + std::to_string(cam->pixelHeight()));
    // n lines bound n - 1 cells, so the default 4 by 5 lines make 3 columns of 4 regions, 12 in
    // all.
    cols_ = std::max(ranksCounts.x - 1, 0);
    rows_ = std::max(ranksCounts.y - 1, 0);
    // Colliders have to forget their old region before the pools go. Otherwise a stale index equal
    // to a new region's number would look like membership, and the collider would never be added
    // to the new pool.
    for (auto& r : comRegions)
        for (auto& c : r.colliderPools)
            if (c) c->regionIndex = -1;
    comRegions.clear();
    comRegions.reserve(size_t(cols_ * rows_));
    // The last column and row reach the screen's edge: with spacing = size / lines the cells
    // between the lines stop short of it, and circles there would never be tested.
    for (int i = 0; i < cols_; ++i)
        for (int j = 0; j < rows_; ++j) {
            ComRegion r;
            // Equals i * rows_ + j because rows run in the inner loop; RegionAt relies on this
            // order.
            r.index = static_cast<int>(comRegions.size());
            // With width 800 and 4 lines the columns are 0 to 200, 200 to 400 and 400 to 800, the
            // last one taking the rest.
            r.LeftAndRight = {spaceing.x * float(i), i + 1 == cols_ ? float(w) : spaceing.x * float(i + 1)};
            r.UpAndDown = {spaceing.y * float(j), j + 1 == rows_ ? float(h) : spaceing.y * float(j + 1)};
            comRegions.push_back(std::move(r));
        }
}

void ComColliderSystem::ClearRegion() {
    // Released colliders can be assigned afresh once SetRegion builds regions again.
    for (auto& r : comRegions)
        for (auto& c : r.colliderPools)
            if (c) c->regionIndex = -1;
    grids.clear();
    comRegions.clear();
    cols_ = rows_ = 0;
}

int ComColliderSystem::RegionAt(Vector2 p) const {
    if (spaceing.x <= 0 || spaceing.y <= 0 || cols_ == 0 || rows_ == 0) return -1;
    if (p.x < 0 || p.y < 0) return -1;
    // The clamp sends points in the stretched last column or row to it. With spacing (200, 120), 3
    // columns and 4 rows, the point (700, 300) gives column 3, clamped to 2, and row 2, hence
    // region 10.
    int i = std::min(static_cast<int>(std::floor(p.x / spaceing.x)), cols_ - 1);
    int j = std::min(static_cast<int>(std::floor(p.y / spaceing.y)), rows_ - 1);
    // The computed cell is checked against its stored edges, because SetSpaceing changes the
    // spacing but not the regions. On a mismatch UpdateRegion falls back to its scan.
    const ComRegion& r = comRegions[size_t(i * rows_ + j)];
    if (!r.Contains(p)) return -1;  // past the screen's edge
    return i * rows_ + j;
}

// Regions never overlap, so only the one it leaves and the one it enters can
// change: the same outcome as every region looking at it, without the scan.
void ComColliderSystem::UpdateRegion(ComCollider* c) {
    if (comRegions.empty()) return;
    const int old = c->regionIndex;
    const int now = RegionAt(c->ColiderCenterPos());
    const int count = static_cast<int>(comRegions.size());
    // The old region goes first: it lets go only while regionIndex still names it, and the new
    // region would overwrite that number, leaving the collider in both pools.
    if (old >= 0 && old < count && old != now) comRegions[size_t(old)].isEnterThisRgion(c);
    if (now >= 0 && now < count) comRegions[size_t(now)].isEnterThisRgion(c);
    // On a cell's edge the arithmetic may miss by a rounding: the neighbours then decide.
    if (now < 0 && c->regionIndex < 0 && !comRegions.empty()) {
        // The last region holds the far corner of the grid, so its upper bounds rule out points
        // off the screen without scanning all regions.
        Vector2 p = c->ColiderCenterPos();
        if (p.x < 0 || p.y < 0 || p.x >= comRegions.back().LeftAndRight.y ||
            p.y >= comRegions.back().UpAndDown.y)
            return;
        for (auto& r : comRegions)
            if (r.Contains(p)) {
                r.isEnterThisRgion(c);
                break;
            }
    }
}

void ComColliderSystem::LateUpdate() {
    for (auto& r : comRegions) r.TestPairs();
}

}  // namespace KwBasic::Common
