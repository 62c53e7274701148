#pragma once
// The permanent message layer: floating message boxes from a pool, at most
// `count` boxes of one text at a time, in four animation styles.
#include <deque>
#include <map>
#include <string>

#include "core/ObjectPool.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/UIBase.h"

class UISimpleMsg : public KwBasic::UI::UIBase {
  public:
    static constexpr const char* Path = "Assets/Velmaro/Resources/Game/UI/UISimpleMsg.prefab";

    // One message box: an image with a text below it (an inactive object of the window).
    engine::Ref<engine::GameObject> preSimpleMsg;
    // The visible boxes of each text, oldest first.
    std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> simpleMsgDic;
    KwBasic::Common::ObjectPool<engine::Ref<engine::GameObject>> objectPools;

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::TopUI; }
    void Awake() override;

    // Rises to local y YOffset over `time` s, then goes.
    void ShowSimpleMsg(const std::string& msg, int fontSize, float YOffset, float time, int count);
    // At (XOffset, YOffset) with the box tinted; bounces, then goes 1 s later.
    void ShowSimpleMsgAinmainTwo(const std::string& msg, int fontSize, engine::Color imageColor,
                                 float XOffset, float YOffset, int count);
    // At local y YOffset with the text tinted; the text bounces, then the box goes 0.8 s later.
    void ShowSimpleMsgAinmainTwo(const std::string& msg, int fontSize, engine::Color fontColor, float YOffset,
                                 int count);
    // Rises to local y YOffset over 0.5 s; goes 3.3 s after the call.
    void ShowSimpleMsgAinmainThree(const std::string& msg, int fontSize, engine::Color fontColor,
                                   float YOffset, int count);

    // Boxes of `msg` on screen now.
    int VisibleCount(const std::string& msg) const;

    template <class F>
    static void Reflect(F& f) {
        f.Field("preSimpleMsg", &UISimpleMsg::preSimpleMsg);
    }

  private:
    // The queue entry step shared by the display operations: none when the
    // text already has `count` boxes.
    engine::GameObject* Enter(const std::string& msg, int fontSize, int count);
    void RecycleAfter(const std::string& msg, float delay);
    void RecycleOldest(const std::string& msg);
    void Recycle(engine::GameObject* box);
};
