/*
 * Turns whole numbers into rows of digit sprites. Both displays take a value through SetValue,
 * skip it when it is already shown, split it into decimal digits and look each digit's sprite up
 * in the font. One fills a fixed row of images, the other places its images itself and adds more
 * as numbers grow. The roller feeds a display an interpolated value each frame, so SetData has to
 * set the range and duration before GunDong starts the clock.
 */
#include "ui/UINumber.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"

namespace KwBasic::UI {

using engine::Image;

std::shared_ptr<engine::Sprite> NumFont::NumSprite(int64_t n) const {
    // The check runs on the full 64-bit value, before the cast to an index could wrap a negative
    // one.
    if (n < 0 || n > 9) return nullptr;
    return nums[static_cast<size_t>(n)];
}

void NumFont::SetSprite(const std::string& name, std::shared_ptr<engine::Sprite> sprite) {
    if (name.size() != 1 || name[0] < '0' || name[0] > '9') return;
    nums[static_cast<size_t>(name[0] - '0')] = std::move(sprite);
}

void NumFont::OnDestroy() {
    for (auto& s : nums) s.reset();
}

// Digits come off the low end and are then reversed: 305 yields 5, 0, 3 and returns {3, 0, 5}. The
// loop would give nothing for 0, hence the early return.
std::vector<int> UINumBase::splitNum(int64_t num) {
    if (num <= 0) return {0};
    std::vector<int> digits;
    for (; num > 0; num /= 10) digits.push_back(static_cast<int>(num % 10));
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// ---- UINumber -----------------------------------------------------------------

void UINumber::SetValue(int64_t v) {
    // An unchanged value draws nothing, so a font or alignment changed afterwards shows only with
    // the next different value.
    if (shown_ && v == _value) return;
    _value = v;
    shown_ = true;
    Show();
}

void UINumber::Show() {
    std::vector<int> digits = splitNum(std::max<int64_t>(_value, 0));
    const size_t count = numbers.size();
    const size_t n = std::min(digits.size(), count);
    auto put = [&](Image* img, int digit) {
        if (!img) return;
        img->sprite = font ? font->NumSprite(digit) : nullptr;
        img->set_enabled(true);
    };
    auto hide = [](Image* img) {
        if (img) img->set_enabled(false);
    };
    // Right alignment puts the spare slots in front. With 5 images and 42, n is 2: slots 0 to 2
    // show zeros or are hidden, slot 3 takes digits[0] = 4 and slot 4 takes digits[1] = 2.
    if (align == AlignType::rihgt) {
        for (size_t i = 0; i < count; ++i) {
            Image* img = numbers[i].get();
            if (i < count - n) {
                if (showZreo)
                    put(img, 0);
                else
                    hide(img);
            } else {
                put(img, digits[i - (count - n)]);
            }
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            Image* img = numbers[i].get();
            if (i < n)
                put(img, digits[i]);
            else
                hide(img);
        }
    }
}

// ---- UINumberX ----------------------------------------------------------------

void UINumberX::SetValue(int64_t v) {
    if (shown_ && v == _value) return;
    _value = v;
    shown_ = true;
    Show();
}

Image* UINumberX::DigitImage(size_t k) {
    while (numbers.size() <= k) numbers.emplace_back();
    // An existing image is reused; an empty slot gets a new child object on this object's layer
    // that takes no pointer hits.
    if (Image* img = numbers[k].get()) return img;
    engine::GameObject* g = engine::GameObject::Create(std::to_string(k), transform());
    g->set_layer(gameObject()->layer());
    engine::RectTransform::Ensure(g);
    g->transform()->set_localScale(engine::Vector3::one());
    Image* img = g->AddComponent<Image>();
    img->raycastTarget = false;
    numbers[k] = img;
    return img;
}

void UINumberX::Show() {
    // The first draw rebuilds the list from the direct children that carry an Image, in child
    // order, so whatever the list held before is dropped.
    if (!inited) {
        inited = true;
        numbers.clear();
        for (engine::Transform* child : transform()->children())
            if (Image* img = child->gameObject()->GetComponent<Image>()) numbers.emplace_back(img);
    }
    std::vector<int> digits = splitNum(std::max<int64_t>(_value, 0));
    const size_t c = digits.size();
    for (size_t k = 0; k < c; ++k) {
        Image* img = DigitImage(k);
        img->set_enabled(true);
        img->sprite = font ? font->NumSprite(digits[k]) : nullptr;
        if (img->sprite) img->SetNativeSize();
        const float fk = static_cast<float>(k), fc = static_cast<float>(c);
        // The offset depends on the digit count c. For three digits and space 20, right alignment
        // gives -40, -20, 0, centre gives -20, 0, 20 and left gives 0, 20, 40.
        float x = align == AlignType::rihgt    ? space * (fk + 1 - fc)
                  : align == AlignType::center ? space * (fk - (fc * 0.5f - 0.5f))
                                               : space * fk;
        img->transform()->set_localPosition({x, 1, 1});
    }
    // Going from 305 to 42 disables slot 2 but keeps it for the next longer number.
    for (size_t k = c; k < numbers.size(); ++k)
        if (Image* img = numbers[k].get()) img->set_enabled(false);
}

// ---- UINumGun -----------------------------------------------------------------

void UINumGun::SetData(int start, int end, float t) {
    startValue = start;
    endValue = end;
    if (t != -1) time = t;
    if (num) num->SetValue(start);
}

void UINumGun::GunDong() {
    endTime = engine::Time::time + time;
    open = true;
}

void UINumGun::Update() {
    if (!open) return;
    // The share of the roll that is done: with time 2 and 1.5 seconds left it is 1 - 0.75 = 0.25.
    // A duration of 0 or less finishes on the first update.
    double a = time > 0 ? 1 - (endTime - engine::Time::time) / time : 1;
    if (a >= 1) {
        a = 1;
        open = false;
    }
    a = std::clamp(a, 0.0, 1.0);
    // Doubles keep the difference of two distant ints from overflowing. The fraction is cut toward
    // zero, so 0 to 10 at 0.25 shows 2; at a = 1 the result is exactly endValue.
    double v = startValue + (static_cast<double>(endValue) - startValue) * a;
    if (num) num->SetValue(static_cast<int64_t>(std::trunc(v)));
}

}  // namespace KwBasic::UI
