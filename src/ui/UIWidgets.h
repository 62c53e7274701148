#pragma once
// Small UI widgets: a fill-image progress bar, an invisible touch catcher, a
// rule that lets a scroll view scroll only where its content overflows, and
// the manager of objects that follow other objects across cameras.
#include <map>
#include <string>

#include "core/MonoSingletion.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace KwBasic::UI {

class ProgressBar : public engine::Component {
  public:
    engine::Ref<engine::Image> _value;  // the fill
    engine::Ref<engine::Text> _num;     // optional

    std::string TypeName() const override { return "ProgressBar"; }
    bool WantsUpdates() const override { return false; }
    float Progress() const { return _progress; }
    // A different value sets the fill amount.
    void SetProgress(float v);
    void SetText(const std::string& v);
    void OnDestroy() override;

  private:
    float _progress = 0;
};

// Draws nothing, still takes pointer hits.
class Empty4Raycast : public engine::Graphic {
  public:
    std::string TypeName() const override { return "Empty4Raycast"; }
    void PopulateMesh(engine::UIMesh& mesh, const engine::UIBuildContext&) override { mesh = {}; }
};

// Put on a scroll view's content: scrolling is on along an axis exactly when
// the content is larger than the view along it.
class SizeToDragMode : public engine::Component {
  public:
    engine::Ref<engine::ScrollRect> scrollRect;

    std::string TypeName() const override { return "SizeToDragMode"; }
    void Awake() override;
    // The rectangle's size is watched once a frame.
    void LateUpdate() override;
    // Applies the rule now.
    void OnRectTransformDimensionsChange();

  private:
    engine::Vector2 lastSize_{-1, -1};
};

class HUDMgr : public MonoSingletion<HUDMgr> {
  public:
    static constexpr const char* kTypeName = "HUDMgr";

    struct Item {
        std::string key;
        engine::Ref<engine::Camera> targetCamera;
        engine::Ref<engine::Transform> target;
        engine::Ref<engine::Camera> followCamera;
        engine::Ref<engine::Transform> follow;
        float followZ = 0;  // the follower's screen depth when added
    };
    std::map<std::string, Item> itemDic;

    std::string TypeName() const override { return "HUDMgr"; }
    // Ignored when the key is taken.
    void Add(const std::string& key, engine::Camera* targetCamera, engine::Transform* target,
             engine::Camera* followCamera, engine::Transform* follow);
    void Remove(const std::string& key);
    void SetTarget(const std::string& key, engine::Transform* target);
    void Clear();
    void LateUpdate() override;
};

}  // namespace KwBasic::UI
