#pragma once
// Numbers drawn with digit sprites: a font of ten sprites, a display over a
// fixed row of images (UINumber), one that lays out its own images
// (UINumberX), and a counter that rolls a display from one value to another
// (UINumGun).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"

namespace KwBasic::UI {

class NumFont : public engine::Component {
  public:
    std::array<std::shared_ptr<engine::Sprite>, 10> nums;  // num_0 ... num_9

    std::string TypeName() const override { return "NumFont"; }
    bool WantsUpdates() const override { return false; }
    // The sprite of digit n, none for anything but 0 ... 9.
    std::shared_ptr<engine::Sprite> NumSprite(int64_t n) const;
    // Sets the slot named "0" ... "9"; other names are ignored.
    void SetSprite(const std::string& name, std::shared_ptr<engine::Sprite> sprite);
    void OnDestroy() override;
};

class UINumBase : public engine::Component {
  public:
    virtual int64_t Value() const = 0;
    virtual void SetValue(int64_t v) = 0;
    // The decimal digits, most significant first; 0 (and anything below) is one digit 0.
    static std::vector<int> splitNum(int64_t num);
};

class UINumber : public UINumBase {
  public:
    enum class AlignType { rihgt = 0, left = 1 };

    AlignType align = AlignType::rihgt;
    engine::Ref<NumFont> font;
    std::vector<engine::Ref<engine::Image>> numbers;
    bool showZreo = false;

    std::string TypeName() const override { return "UINumber"; }
    bool WantsUpdates() const override { return false; }
    int64_t Value() const override { return _value; }
    // Negative values show as 0.
    void SetValue(int64_t v) override;

  private:
    void Show();
    int64_t _value = 0;
    bool shown_ = false;  // the first set always draws
};

class UINumberX : public UINumBase {
  public:
    enum class AlignType { rihgt = 0, center = 1, left = 2 };

    AlignType align = AlignType::rihgt;
    engine::Ref<NumFont> font;
    float space = 20;  // between digit centres
    std::vector<engine::Ref<engine::Image>> numbers;
    bool inited = false;

    std::string TypeName() const override { return "UINumberX"; }
    bool WantsUpdates() const override { return false; }
    int64_t Value() const override { return _value; }
    void SetValue(int64_t v) override;

  private:
    void Show();
    engine::Image* DigitImage(size_t k);
    int64_t _value = 0;
    bool shown_ = false;
};

class UINumGun : public engine::Component {
  public:
    engine::Ref<UINumBase> num;
    float time = 1;
    int startValue = 0, endValue = 0;
    double endTime = 0;
    bool open = false;

    std::string TypeName() const override { return "UINumGun"; }
    // time -1 keeps the previous duration; shows `start` at once.
    void SetData(int start, int end, float t = -1);
    // Starts the roll.
    void GunDong();
    void Update() override;
};

}  // namespace KwBasic::UI
