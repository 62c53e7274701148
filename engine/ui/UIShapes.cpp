#include "engine/ui/UIShapes.h"

#include <algorithm>
#include <cmath>

namespace engine::UIShapes {

namespace {
// Signed distance from p to a rounded box of half size `half` and radius r centred at 0.
float RoundedBoxDistance(float px, float py, float hx, float hy, float r) {
    float qx = std::fabs(px) - (hx - r), qy = std::fabs(py) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SmoothStep(float a, float b, float x) {
    float t = Mathf::Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

std::shared_ptr<Sprite> Wrap(std::shared_ptr<Texture> t, float border, const char* name) {
    t->SetName(name);
    auto s = Sprite::Whole(t);
    s->border = {border, border, border, border};
    s->SetName(name);
    return s;
}
}  // namespace

std::shared_ptr<Sprite> RoundedRect(const RoundedRectStyle& st) {
    const int r = std::clamp(st.radius, 1, 512);
    const int size = 2 * r + 4;  // two pixels of stretchable middle
    auto t = std::make_shared<Texture>(size, size);
    const float h = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        const float fy = (y + 0.5f) / size;
        const Color fill = Color::Lerp(st.top, st.bottom, fy);
        Color rim{fill.r * st.rimShade, fill.g * st.rimShade, fill.b * st.rimShade, fill.a};
        for (int x = 0; x < size; ++x) {
            const float d = RoundedBoxDistance(x + 0.5f - h, y + 0.5f - h, h, h, static_cast<float>(r));
            const float cover = Mathf::Clamp01(0.5f - d);
            Color c = fill;
            if (st.rimWidth > 0) c = Color::Lerp(fill, rim, Mathf::Clamp01(d + st.rimWidth + 0.5f));
            c.a *= cover;
            t->SetPixel(x, y, c);
        }
    }
    return Wrap(t, static_cast<float>(r + 1), "UI rounded rect");
}

std::shared_ptr<Sprite> RoundedRect(int radius, int rimWidth, float rimShade) {
    RoundedRectStyle s;
    s.radius = radius;
    s.rimWidth = rimWidth;
    s.rimShade = rimShade;
    return RoundedRect(s);
}

std::shared_ptr<Sprite> SoftShadow(int radius, int blur, float alpha) {
    const int r = std::clamp(radius, 1, 512);
    const int b = std::clamp(blur, 1, 256);
    const int size = 2 * (r + b) + 4;
    auto t = std::make_shared<Texture>(size, size);
    const float h = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = RoundedBoxDistance(x + 0.5f - h, y + 0.5f - h, h - b, h - b, static_cast<float>(r));
            float a = alpha * (1 - SmoothStep(-b * 0.5f, static_cast<float>(b), d));
            t->SetPixel(x, y, {0, 0, 0, a});
        }
    return Wrap(t, static_cast<float>(r + b + 1), "UI soft shadow");
}

std::shared_ptr<Sprite> Disc(int diameter, int rimWidth, float rimShade) {
    const int n = std::clamp(diameter, 2, 1024);
    auto t = std::make_shared<Texture>(n, n);
    const float c = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float d = std::sqrt(dx * dx + dy * dy) - c;
            Color col = Color::white();
            if (rimWidth > 0) {
                float k = Mathf::Clamp01(d + rimWidth + 0.5f);
                col = Color::Lerp(col, {rimShade, rimShade, rimShade, 1}, k);
            }
            col.a = Mathf::Clamp01(0.5f - d);
            t->SetPixel(x, y, col);
        }
    auto s = Wrap(t, 0, "UI disc");
    s->border = {};
    return s;
}

std::shared_ptr<Sprite> VerticalGradient(Color top, Color bottom, int height) {
    const int n = std::clamp(height, 2, 4096);
    auto t = std::make_shared<Texture>(2, n);
    for (int y = 0; y < n; ++y) {
        Color c = Color::Lerp(top, bottom, (y + 0.5f) / n);
        t->SetPixel(0, y, c);
        t->SetPixel(1, y, c);
    }
    auto s = Wrap(t, 0, "UI gradient");
    s->border = {};
    return s;
}

}  // namespace engine::UIShapes
