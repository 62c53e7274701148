#pragma once
// Screen-space circle colliders without the physics engine. Each collider is a
// world-space circle projected through the main camera every frame; the system
// cuts the screen into a grid of regions, keeps every collider in the region
// its projected centre lies in, and tests only circles of the same region
// against each other. Overlaps reach the components on the colliders' own
// objects that implement the handler interfaces: stay every frame of overlap,
// enter on the first one (after its stay), exit when the circles part.
//
// A pair that overlaps is reported once per frame (not once per ordered
// meeting), to each of the two that is a trigger.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace KwBasic::Common {

class ComCollider;

struct IComColliderStay {
    virtual ~IComColliderStay() = default;
    virtual void OnColliderStay(ComCollider* other) = 0;
};
struct IComColliderEnter {
    virtual ~IComColliderEnter() = default;
    virtual void OnColliderEnter(ComCollider* other) = 0;
};
struct IComColliderExit {
    virtual ~IComColliderExit() = default;
    virtual void OnColliderExit(ComCollider* other) = 0;
};

class ComCollider : public engine::Component {
  public:
    enum class Axis { XY = 0, XZ = 1, YZ = 2 };

    Axis axis = Axis::XY;
    float radius = 0.5f;
    engine::Vector3 center{};
    bool isTrigger = true;
    float perspectiveRadius = 0;
    engine::Vector2 coliderSidePos{};
    std::vector<engine::Ref<ComCollider>> colliderList;

    std::string TypeName() const override { return "ComCollider"; }
    void Update() override;
    void OnDestroy() override;

    engine::Vector2 ColiderCenterPos() const { return coliderCenterPos; }
    // A new centre re-assigns the collider's region (when a system is listening).
    void SetColiderCenterPos(engine::Vector2 p);

    bool Overlaps(const ComCollider& other) const;
    bool InList(const ComCollider* other) const;

    // Notifications to every handler on this collider's object.
    void NotifyStay(ComCollider* other);
    void NotifyEnter(ComCollider* other);
    void NotifyExit(ComCollider* other);

    int regionIndex = -1;  // the region whose pool holds it, -1 for none

  private:
    // The handlers on the object, found once and looked up again when its components change.
    template <class I>
    struct Handler {
        engine::Ref<engine::Component> component;  // reads empty once it is gone
        I* handler = nullptr;
    };
    struct Handlers {
        int64_t signature = -1;
        std::vector<Handler<IComColliderStay>> stay;
        std::vector<Handler<IComColliderEnter>> enter;
        std::vector<Handler<IComColliderExit>> exit;
    };
    const Handlers& FindHandlers();

    engine::Vector2 coliderCenterPos{};
    Handlers handlers_;
};

class ComRegion {
  public:
    int index = 0;
    engine::Vector2 LeftAndRight{};  // pixels: left, right
    engine::Vector2 UpAndDown{};     // pixels: the lower and the higher edge
    std::vector<engine::Ref<ComCollider>> colliderPools;

    bool Contains(engine::Vector2 p) const {
        return LeftAndRight.x <= p.x && p.x < LeftAndRight.y && UpAndDown.x <= p.y && p.y < UpAndDown.y;
    }
    // Adds the collider (once) when its centre lies here, removes it otherwise.
    void isEnterThisRgion(ComCollider* c);
    // Drops destroyed colliders, then reports every overlapping pair.
    void TestPairs();
};

class ComColliderSystem : public engine::Component {
  public:
    // The last system created.
    static ComColliderSystem* Instance();

    struct Ranks {
        int x = 0, y = 0;  // grid lines across and down
    };

    bool isShowLine = false;
    // Re-assigns a collider's region; installed while the system is enabled.
    std::function<void(ComCollider*)> onUpdateRegion;
    // World positions of the grid points, [column][row], 10 units in front of the main camera.
    std::vector<std::vector<engine::Vector3>> grids;
    std::vector<ComRegion> comRegions;

    std::string TypeName() const override { return "ComColliderSystem"; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Pairs are tested after every collider has projected itself this frame.
    void LateUpdate() override;

    Ranks RanksCounts() const { return ranksCounts; }
    void SetRanksCounts(Ranks r) { ranksCounts = r; }
    engine::Vector2 Spaceing() const { return spaceing; }
    // Moves the grid points; the regions stay as they were built.
    void SetSpaceing(engine::Vector2 s);

    // Builds the grid and the regions for the current screen.
    void SetRegion();
    void ClearRegion();

    void UpdateRegion(ComCollider* c);

  private:
    void ChangeSpaceing();
    int RegionAt(engine::Vector2 p) const;

    Ranks ranksCounts{4, 5};
    engine::Vector2 spaceing{};
    int cols_ = 0, rows_ = 0;  // regions across and down, as built
};

}  // namespace KwBasic::Common
