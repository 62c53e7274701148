/*
 * Shows short messages in boxes taken from a pool and returned to it. Each display call passes
 * through Enter, which enforces the limit per text, resets a box and queues it under its text; the
 * call then positions or animates it. When the animation or timer ends, RecycleOldest takes the
 * front box of that text's queue and Recycle puts it back in the pool. The callbacks carry the
 * text and not the box, so the queue order decides which box goes.
 */
#include "screens/UISimpleMsg.h"

#include "core/MonoBehavierExRoutines.h"
#include "core/TweenManager.h"
#include "engine/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using engine::GameObject;
using engine::Ref;

void UISimpleMsg::Awake() {
    // The new box is handed over through the callback; without a template an empty reference is
    // given, which Enter answers with nullptr.
    objectPools.creatFun = [this](std::function<void(Ref<GameObject>)> give) {
        GameObject* box = preSimpleMsg ? engine::Instantiate(preSimpleMsg.get()) : nullptr;
        give(Ref<GameObject>(box));
    };
    objectPools.destroyFun = [](Ref<GameObject> box) {
        if (box) engine::Destroy(box.get());
    };
}

int UISimpleMsg::VisibleCount(const std::string& msg) const {
    // Uses find because operator[] would add an entry, which a const method cannot do.
    auto it = simpleMsgDic.find(msg);
    return it == simpleMsgDic.end() ? 0 : static_cast<int>(it->second.size());
}

GameObject* UISimpleMsg::Enter(const std::string& msg, int fontSize, int count) {
    auto& queue = simpleMsgDic[msg];
    // The limit is per text: with count 2, a third box of the same text is refused while another
    // text still gets one. A count of 0 or less shows nothing.
    if (static_cast<int>(queue.size()) >= count) return nullptr;
    // Pooled boxes destroyed from outside are passed over.
    Ref<GameObject> box;
    do {
        box = objectPools.Get();
    } while (!box && objectPools.Count() > 0);
    // If the pool held only destroyed boxes, the loop ends with it empty, and this further request
    // is the chance to get a new one.
    if (!box) box = objectPools.Get();
    if (!box) return nullptr;  // no template to make one from
    box->transform()->SetParent(transform(), false);
    // A reused box still has the place and scale its last animation left, so both are reset before
    // the next one starts.
    box->transform()->set_localPosition({0, 0, 0});
    box->transform()->set_localScale({1, 1, 1});
    box->SetActive(true);
    if (auto* label = box->GetComponentInChildren<engine::Text>(true)) {
        label->text = msg;
        label->fontSize = fontSize;
    }
    queue.push_back(box);
    return box.get();
}

void UISimpleMsg::Recycle(GameObject* box) {
    if (!box) return;
    // A tween left running would go on moving the box after its reuse. The label needs its own
    // kill because one style animates the text's transform instead of the box's.
    engine::Tweens::Kill(box->transform());
    if (auto* label = box->GetComponentInChildren<engine::Text>(true))
        engine::Tweens::Kill(label->transform());
    objectPools.Add(Ref<GameObject>(box));
    box->SetActive(false);
}

void UISimpleMsg::RecycleOldest(const std::string& msg) {
    auto it = simpleMsgDic.find(msg);
    if (it == simpleMsgDic.end() || it->second.empty()) return;
    Ref<GameObject> box = it->second.front();
    // The entry leaves the queue even if its box is gone, so the text gets its slot back.
    it->second.pop_front();
    Recycle(box.get());
}

void UISimpleMsg::RecycleAfter(const std::string& msg, float delay) {
    MonoBehavierExRoutines::Wait(this, delay, [this, msg] { RecycleOldest(msg); });
}

void UISimpleMsg::ShowSimpleMsg(const std::string& msg, int fontSize, float YOffset, float time, int count) {
    GameObject* box = Enter(msg, fontSize, count);
    if (!box) return;
    // The text is captured by value, since the caller's string may be gone when the rise ends. If
    // two equal boxes start 0.5 s apart with the same time, the first completion removes the first
    // box.
    engine::DOLocalMoveY(box->transform(), YOffset, time).OnComplete([this, msg] { RecycleOldest(msg); });
}

void UISimpleMsg::ShowSimpleMsgAinmainTwo(const std::string& msg, int fontSize, engine::Color imageColor,
                                          float XOffset, float YOffset, int count) {
    GameObject* box = Enter(msg, fontSize, count);
    if (!box) return;
    if (auto* image = box->GetComponent<engine::Image>()) image->color = imageColor;
    box->transform()->set_localPosition({XOffset, YOffset, box->transform()->localPosition().z});
    TweenManager::PlayTipTextAnimTwo(box->transform(), [this, msg] { RecycleAfter(msg, 1.0f); });
}

void UISimpleMsg::ShowSimpleMsgAinmainTwo(const std::string& msg, int fontSize, engine::Color fontColor,
                                          float YOffset, int count) {
    GameObject* box = Enter(msg, fontSize, count);
    if (!box) return;
    auto* label = box->GetComponentInChildren<engine::Text>(true);
    if (label) label->color = fontColor;
    engine::Vector3 p = box->transform()->localPosition();
    box->transform()->set_localPosition({p.x, YOffset, p.z});
    // Without a label the box itself is animated, so the callback that recycles it is still set
    // up.
    engine::Transform* animated = label ? label->transform() : box->transform();
    TweenManager::PlayTipTextAnimTwo(animated, [this, msg] { RecycleAfter(msg, 0.8f); });
}

void UISimpleMsg::ShowSimpleMsgAinmainThree(const std::string& msg, int fontSize, engine::Color fontColor,
                                            float YOffset, int count) {
    GameObject* box = Enter(msg, fontSize, count);
    if (!box) return;
    if (auto* label = box->GetComponentInChildren<engine::Text>(true)) label->color = fontColor;
    engine::DOLocalMoveY(box->transform(), YOffset, 0.5f);
    // The wait starts with the rise, not after it: 2.5 s plus 0.8 s gives 3.3 s, of which the box
    // rests about 2.8 s.
    MonoBehavierExRoutines::Wait(this, 2.5f, [this, msg] { RecycleAfter(msg, 0.8f); });
}
