#pragma once
// Earned coins fly to a counter: pooled coin objects leave a screen point,
// scatter to a random point near it, then fly on to the target point, each
// phase along designer curves (a rise curve and an arc lift). A scene-wide
// service with static entry points; one instance lives in the start scene.
//
// Screen points are render-target pixels, origin top-left (touch
// coordinates). Without a camera the coins live under a screen-space canvas,
// whose world space is render-target pixels from the bottom-left.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/PoolManager.h"
#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/RuntimeLocal.h"
#include "engine/ui/RectTransform.h"
#include "screens/TransformGroup.h"

class FlyGold : public engine::Component {
  public:
    enum class ItemType { jin_gold = 0 };
    static std::string TypeName(ItemType type);

    class TFGroup : public TransformGroup {
      public:
        bool IsOver = false;
        ItemType type = ItemType::jin_gold;
        bool isSound = false;  // carried along; nothing plays it
        TFGroup(engine::Transform* tf, ItemType t, bool sound)
            : TransformGroup(tf), type(t), isSound(sound) {}
        void OnOver() override { IsOver = true; }
    };

    class TFData : public TransformData {
      public:
        bool noBegin = false;  // start from wherever the transform is
        float time = 0;
        engine::Vector3 beginPos, endPos;
        engine::AnimationCurve posAc, offsetAc;
        double startTime = 0;
        engine::Vector3 offsetDir;

        void Init(engine::Transform* transform) override;
        bool Handle(engine::Transform* transform) override;
    };

    static inline engine::RuntimeLocalValue<FlyGold*> Ins{nullptr};
    static constexpr float kUnsetZ = -3.4028235e38f;

    engine::Ref<engine::Camera> m_Camera;  // empty: screen-space canvas
    float scaleFactor = 7.5f;
    // Scatter offsets around the start point, in screen pixels.
    engine::Rect range{-110, -110, 220, 220};
    float time = 0.35f;
    engine::AnimationCurve posAc, offsetAc;
    float time1 = 0.55f;
    engine::AnimationCurve posAc1, offsetAc1;
    std::vector<std::shared_ptr<TFGroup>> items;
    KwBasic::Common::PoolManager<ItemType, engine::Ref<engine::GameObject>> pool;
    std::map<ItemType, std::string> path{{ItemType::jin_gold, "Game/Gold"}};
    float z = kUnsetZ;

    FlyGold();

    // Start and end are screen points (z ignored).
    static void Play(engine::Vector3 start, engine::Vector3 end, int count, ItemType type, bool isSound);
    // Each coin of a type drawn from `types`.
    static void Play_Random(engine::Vector3 start, engine::Vector3 end, int count,
                            const std::vector<ItemType>& types);
    static void ReleaseAll();
    static void ClearPool();

    void Add(engine::Vector3 start, engine::Vector3 end, int count, ItemType type, bool isSound);
    float ScreenZ();
    engine::Vector3 ScreenToWorld(engine::Vector3 screen) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("m_Camera", &FlyGold::m_Camera);
        f.Field("scaleFactor", &FlyGold::scaleFactor);
        f.Field("time", &FlyGold::time);
        f.Field("posAc", &FlyGold::posAc);
        f.Field("offsetAc", &FlyGold::offsetAc);
        f.Field("time1", &FlyGold::time1);
        f.Field("posAc1", &FlyGold::posAc1);
        f.Field("offsetAc1", &FlyGold::offsetAc1);
    }

  private:
    void Release(TFGroup& group);
};
