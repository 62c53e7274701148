#pragma once
// The window that presents a newly obtained player or brick skin: the picture
// on a pedestal under a turning light. The shop, the dial and the hall's
// win-unlock panel open it through ShowNewAward; the opener's callback runs
// when the window goes away.
#include <functional>
#include <memory>

#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/KovUIBase.h"

class UIgetAward : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIgetAward.prefab";
    enum class awardType { newPlayerSkin = 0, newBrickSkin = 1 };

    engine::Ref<engine::Text> topType;
    engine::Ref<engine::Image> Info;
    engine::Ref<engine::RectTransform> taizi;
    engine::Ref<engine::Transform> guang;
    std::function<void()> callBack;

    // Opens the window (or takes the one already showing, whose picture and
    // callback are replaced). None without a game root or when it cannot open.
    static UIgetAward* ShowNewAward(awardType type, std::shared_ptr<engine::Sprite> picture,
                                    std::function<void()> callback);
    // The same with the picture given by its resource path.
    static UIgetAward* ShowNewAward(awardType type, const std::string& picturePath,
                                    std::function<void()> callback);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnButtonClickCallBack(const std::string&, engine::Button*) override {}

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("topType", &UIgetAward::topType);
        f.Field("Info", &UIgetAward::Info);
        f.Field("taizi", &UIgetAward::taizi);
        f.Field("guang", &UIgetAward::guang);
    }

  private:
    void Show(awardType type, std::shared_ptr<engine::Sprite> picture);
};
