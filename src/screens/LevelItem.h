#pragma once
// A cell of the level screen: a shape's icon on the owned or the locked
// background, the grade that unlocks it, and the video button on the one
// shape offered for a video. GetBoxEvent is raised after a box is unlocked by
// video (1: animate); the hall installs its next-box refresh when it opens
// the level screen, and the level screen adds its own refresh after it.
#include <array>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class UILevel;

namespace UILevelTypes {
// How a shape is shown.
enum class showStatues : int32_t {
    unLock = 0,      // owned, or needs no unlocking
    lockShow = 1,    // the first locked shape: offered for a video
    lockUnShow = 2,  // any later locked shape
};

struct LevelData {
    std::string key;
    std::string icon;  // the shape's iconPoly
    int unLockLevel = 0;
    bool isNeedGet = false;
    showStatues GetStatues = showStatues::unLock;
};
}  // namespace UILevelTypes

class LevelItem : public engine::Component {
  public:
    // 0: the owned background, 1: the locked one.
    std::array<std::shared_ptr<engine::Texture>, 2> sprites;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> _icon;
    engine::Ref<engine::Text> _unLock;
    engine::Ref<engine::Button> ADGet;
    static inline engine::Delegate<void(int)> GetBoxEvent;
    UILevelTypes::LevelData myData;

    void Start() override;
    void Render(const UILevelTypes::LevelData& data);
    // The video unlock of this cell's shape.
    void OnADGet();

    template <class F>
    static void Reflect(F& f) {
        f.Field("sprites", &LevelItem::sprites);
        f.Field("bg", &LevelItem::bg);
        f.Field("_icon", &LevelItem::_icon);
        f.Field("_unLock", &LevelItem::_unLock);
        f.Field("ADGet", &LevelItem::ADGet);
    }

  private:
    bool bound_ = false;
};
