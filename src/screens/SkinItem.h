#pragma once
// A cell of the skin shop: draws one SkinData (quality background, the skin or
// its locked silhouette, the price, video or win-unlock note, the turning light
// of owned skins) and handles its tap, the gold purchase and the video
// purchase. The callbacks shared by every cell are static: the shop installs
// chooseSkinEvent and buyEvent, the hall and the shop their gold displays in
// changeGold.
#include <array>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/SkinData.h"

class SkinItem : public engine::Component {
  public:
    // A change of the gold balance by a delta, for every gold display open.
    static inline engine::Delegate<void(int)> changeGold;
    // (key, bought): the selection mark moves to that skin; bought also owns it.
    static inline engine::Delegate<void(int, bool)> chooseSkinEvent;
    // (owned, unlock way, price, purchase or none): sets up the shop's buy button.
    static inline engine::Delegate<void(bool, SBGameStatus::UnlockTheWay, int, std::function<void()>)>
        buyEvent;

    // By quality: background, locked silhouette, light.
    std::array<std::shared_ptr<engine::Texture>, 3> bgs;
    std::array<std::shared_ptr<engine::Texture>, 3> infoNo;
    std::array<std::shared_ptr<engine::Texture>, 3> showGuang;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::GameObject> choose;
    engine::Ref<engine::Image> _icon;
    engine::Ref<engine::Text> _name;
    engine::Ref<engine::Text> gold;
    engine::Ref<engine::GameObject> adShow;
    engine::Ref<engine::GameObject> unLockShow;
    engine::Ref<engine::Image> guang;
    engine::Ref<engine::GameObject> jieSuoShow;
    engine::Ref<engine::Button> btn;
    SkinData myData;

    std::string TypeName() const override { return "SkinItem"; }
    void Awake() override;
    void Update() override;

    void OnRenderer(const SkinData& data);
    void chooseEvent();
    void goldBuy();
    void AdBuy();

    template <class F>
    static void Reflect(F& f) {
        f.Field("bgs", &SkinItem::bgs);
        f.Field("infoNo", &SkinItem::infoNo);
        f.Field("showGuang", &SkinItem::showGuang);
        f.Field("bg", &SkinItem::bg);
        f.Field("choose", &SkinItem::choose);
        f.Field("_icon", &SkinItem::_icon);
        f.Field("_name", &SkinItem::_name);
        f.Field("gold", &SkinItem::gold);
        f.Field("adShow", &SkinItem::adShow);
        f.Field("unLockShow", &SkinItem::unLockShow);
        f.Field("guang", &SkinItem::guang);
        f.Field("jieSuoShow", &SkinItem::jieSuoShow);
        f.Field("btn", &SkinItem::btn);
    }

  private:
    // Owns the skin, selects it for the player and opens the award window.
    static void Grant(const SkinData& data, engine::Ref<SkinItem> cell);
    void ShowUnlocked();
};
