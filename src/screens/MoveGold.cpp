#include "screens/MoveGold.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "game/GameMain.h"

void MoveGold::Awake() {
    engine::Transform* t = transform();
    if (t->childCount() == 0) return;
    engine::Transform* first = t->GetChild(0);
    item = engine::Ref<engine::Image>(first->gameObject()->GetComponent<engine::Image>());
    oldPos = first->position();
}

void MoveGold::Init(int num, engine::Transform* target) {
    engine::Debug::Log(std::string("MoveGold target: ") + (target ? target->gameObject()->name() : "none"));
    if (!target || !item) return;
    moveTarget = target->position();
    gold = engine::Ref<engine::Transform>(target);
    // Taken again: when the component woke its window was not laid out on the canvas yet.
    oldPos = item->transform()->position();
    images.clear();
    for (int i = 0; i < num; ++i) {
        engine::GameObject* copy = engine::Instantiate(item->gameObject(), transform());
        copy->SetActive(false);
        // UI world space is screen pixels here, so the coin starts where the
        // template sits rather than at its world numbers read as an anchored offset.
        copy->transform()->set_position(oldPos);
        copy->transform()->set_localScale({0, 0, 0});
        images.emplace_back(copy->GetComponent<engine::Image>());
    }
    if (!images.empty()) StartCoroutine(Launch(images));
}

engine::Routine MoveGold::Launch(std::vector<engine::Ref<engine::Image>> coins) {
    for (auto& coin : coins) {
        if (engine::Image* c = coin.get()) {
            c->gameObject()->SetActive(true);
            Fly(c);
        }
        co_await engine::Wait(kLaunchGap);
    }
}

void MoveGold::Fly(engine::Image* coin) {
    engine::Transform* t = coin->transform();
    engine::Transform* self = transform();
    engine::Ref<engine::GameObject> obj(coin->gameObject());
    engine::Ref<engine::Transform> target = gold;
    // The sideways drift spans this object's width (half of it either way).
    float width = 0;
    if (auto* rect = dynamic_cast<engine::RectTransform*>(self))
        width = rect->rect().width * self->lossyScale().x;
    float driftX = self->position().x + engine::Random::Range(-0.5f, 0.5f) * width;

    auto seq = engine::Tweens::Sequence();
    seq.SetTarget(t);
    seq.Append(engine::DOMoveY(t, self->position().y, kRiseSeconds).SetEase(curve));
    seq.Append(engine::DOMove(t, moveTarget, kFlySeconds).SetEase(engine::Ease::InSine));
    if (engine::Transform* g = target.get()) {
        seq.Append(engine::DOScale(g, kBumpScale, kBumpSeconds));
        seq.Append(engine::DOScale(g, 1.0f, kBumpSeconds));
    }
    seq.OnComplete([obj] {
        if (GameMain::Ins) GameMain::Ins->PlaySoundByName("getGold");
        if (engine::GameObject* o = obj.get()) engine::Destroy(o);
    });
    engine::DOMoveX(t, driftX, kRiseSeconds).SetEase(engine::Ease::OutSine);
    engine::DOScale(t, 1.0f, kRiseSeconds);
}
