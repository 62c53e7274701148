/*
 * Flies coins in two phases, from a start point to a scattered point near it and then on to a
 * target. The static entry points pass their work to the instance that Awake put in Ins and do
 * nothing without one. Add takes each coin from the pool, gives it a TFGroup holding both phases
 * and lists the group in items. Update steps the listed groups and returns a coin to the pool once
 * its group has set IsOver.
 */
#include "screens/FlyGold.h"

#include <algorithm>
#include <cmath>

#include "core/Tracelet.h"
#include "engine/Assets.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"

using engine::Vector3;

std::string FlyGold::TypeName(ItemType type) {
    switch (type) {
        case ItemType::jin_gold:
            return "jin_gold";
    }
    // A value without a case still gets a readable name for the logs, its number.
    return std::to_string(static_cast<int>(type));
}

// ---- TFData --------------------------------------------------------------------

void FlyGold::TFData::Init(engine::Transform* transform) {
    // With noBegin the start is read when Init runs, not when the phase is built. It must be set
    // before offsetDir, which is measured from it.
    if (noBegin && transform) beginPos = transform->position();
    startTime = engine::Time::time;
    // The lift points up and is as long as the whole way, so offsetAc holds fractions of the
    // distance: over 500 units a value of 0.18 lifts the coin by 90.
    offsetDir = {0, Vector3::Distance(beginPos, endPos), 0};
}

// Returns true while the phase still has time left. The call that returns false has already placed
// the coin with u at 1, the end of the curve.
bool FlyGold::TFData::Handle(engine::Transform* transform) {
    const double t = engine::Time::time - startTime;
    // A phase of no length lands at once.
    const float u = time > 0 ? static_cast<float>(std::min(t, static_cast<double>(time))) / time : 1.0f;
    const float k = posAc.Evaluate(u);
    const Vector3 way = endPos - beginPos;
    const float dist = way.magnitude();
    // Start and end may coincide; a zero direction then avoids dividing by zero.
    const Vector3 dir = dist > 0 ? way / dist : Vector3{0, 0, 0};
    // The lift is looked up by k, the share of the way covered, and not by elapsed time, so the
    // shape of the arc does not depend on the speed curve.
    if (transform) transform->set_position(beginPos + dir * (dist * k) + offsetDir * offsetAc.Evaluate(k));
    return t < time;
}

// ---- FlyGold -------------------------------------------------------------------

FlyGold::FlyGold() {
    // A quick burst outwards, then an accelerating flight with a slight lift.
    posAc = engine::AnimationCurve({{0, 0, 0, 2.2f}, {1, 1, 0, 0}});
    offsetAc = engine::AnimationCurve::Constant(0, 1, 0);
    posAc1 = engine::AnimationCurve({{0, 0, 0, 0.2f}, {1, 1, 2.0f, 0}});
    // The lift is back at 0 when the way is done, so the coin ends exactly on the target.
    offsetAc1 = engine::AnimationCurve({{0, 0, 0.9f, 0.9f}, {0.5f, 0.18f, 0, 0}, {1, 0, -0.9f, -0.9f}});
    pool = KwBasic::Common::PoolManager<ItemType, engine::Ref<engine::GameObject>>(
        [this](const ItemType& type, std::function<void(engine::Ref<engine::GameObject>)> done) {
            auto it = path.find(type);
            engine::GameObject* g = nullptr;
            if (it != path.end() && engine::Assets::Exists(it->second))
                g = engine::Assets::InstantiatePrefab(it->second);
            if (!g) Tracelet::LogError("FlyGold no type:" + TypeName(type), LogHelper::TMO);
            // Called on failure too, with an empty Ref; Add tests for that and gives up the burst.
            done(engine::Ref<engine::GameObject>(g));
        },
        [](const ItemType&, engine::Ref<engine::GameObject> g) {
            if (g) engine::Destroy(g.get());
        });
}

void FlyGold::Awake() {
    Ins = this;
}

void FlyGold::OnDestroy() {
    // Another instance may have taken over Ins since; that one must stay registered.
    if (Ins == this) Ins = nullptr;
}

void FlyGold::Play(Vector3 start, Vector3 end, int count, ItemType type, bool isSound) {
    if (Ins) Ins->Add(start, end, count, type, isSound);
}

void FlyGold::Play_Random(Vector3 start, Vector3 end, int count, const std::vector<ItemType>& types) {
    if (!Ins || types.empty()) return;
    for (int i = 0; i < count; ++i) {
        ItemType t = types[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(types.size())))];
        // Each coin is a burst of one, so its index in Add is 0 and its second phase lasts just
        // time1, without a stagger.
        Ins->Add(start, end, 1, t, true);
    }
}

void FlyGold::ReleaseAll() {
    if (!Ins) return;
    // Coins still in flight are taken back as well. The list is emptied afterwards so that Update
    // does not go on moving pooled coins.
    for (auto& g : Ins->items) Ins->Release(*g);
    Ins->items.clear();
}

void FlyGold::ClearPool() {
    if (!Ins) return;
    // Coins in flight go into the pool first, so that clearing it covers them too.
    ReleaseAll();
    Ins->pool.ClearAll();
}

float FlyGold::ScreenZ() {
    // Measured at the first use and then kept: later moves of the camera or this object do not
    // change the depth.
    if (z == kUnsetZ) {
        const Vector3 p = transform()->position();
        z = m_Camera ? m_Camera->WorldToScreenPoint(p).z : p.z;
    }
    return z;
}

Vector3 FlyGold::ScreenToWorld(Vector3 s) const {
    if (m_Camera) return m_Camera->ScreenToWorldPoint(s);
    // Screen-space canvas: world units are render-target pixels from the bottom-left.
    engine::Vector2 ui = engine::Screen::ToBottomLeft({s.x, s.y});
    return {ui.x, ui.y, s.z};
}

void FlyGold::Add(Vector3 start, Vector3 end, int count, ItemType type, bool isSound) {
    const float d = ScreenZ();
    const Vector3 p0 = ScreenToWorld({start.x, start.y, d});
    const Vector3 pEnd = ScreenToWorld({end.x, end.y, d});
    for (int i = 0; i < count; ++i) {
        // The offset is drawn in screen pixels, before the conversion, so a camera does not change
        // how wide the burst looks.
        const Vector3 scatter{start.x + engine::Random::Range(range.xMin(), range.xMax()),
                              start.y + engine::Random::Range(range.yMin(), range.yMax()), d};
        const Vector3 p1 = ScreenToWorld(scatter);
        engine::GameObject* coin = pool.Get(type).get();
        if (!coin) {
            Tracelet::LogError("No FlyGold:" + TypeName(type), LogHelper::TMO);
            // Ends the burst; coins launched earlier in the loop fly on.
            return;
        }
        coin->SetActive(true);
        coin->transform()->SetParent(transform(), false);
        coin->transform()->set_localScale({scaleFactor, scaleFactor, scaleFactor});
        coin->transform()->set_position(p0);

        auto group = std::make_shared<TFGroup>(coin->transform(), type, isSound);
        auto phase1 = std::make_shared<TFData>();
        phase1->time = time;
        phase1->beginPos = p0;
        phase1->endPos = p1;
        phase1->posAc = posAc;
        phase1->offsetAc = offsetAc;
        group->AddState(std::make_shared<TransformState>(phase1));
        // Starts where the first phase ends. Its length grows with the index: with 5 coins and
        // time1 at 0.55 they take 0.55, 0.75, 0.95, 1.15 and 1.35 seconds.
        auto phase2 = std::make_shared<TFData>();
        // Coins of a burst land one after another.
        phase2->time = static_cast<float>(i) / static_cast<float>(count) + time1;
        phase2->beginPos = p1;
        phase2->endPos = pEnd;
        phase2->posAc = posAc1;
        phase2->offsetAc = offsetAc1;
        group->AddState(std::make_shared<TransformState>(phase2));
        items.push_back(group);
        group->GoNext();
    }
}

void FlyGold::Release(TFGroup& group) {
    engine::Transform* tf = group.m_TF.get();
    // The coin object is gone, so there is nothing to give back.
    if (!tf) return;
    tf->set_position({0, 0, 1000});
    tf->gameObject()->SetActive(false);
    pool.Add(group.type, engine::Ref<engine::GameObject>(tf->gameObject()));
}

void FlyGold::Update() {
    // Index walk: a group's update may not add to the list, but stay safe if it does.
    for (size_t i = 0; i < items.size();) {
        // This copy keeps the group alive after the erase, for Release.
        std::shared_ptr<TFGroup> g = items[i];
        // Tested before the step, so a group that ends in OnUpdate is collected at the next
        // Update. The index stays put after an erase because the next group has moved into that
        // slot.
        if (g->IsOver) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            Release(*g);
            continue;
        }
        g->OnUpdate();
        ++i;
    }
}
