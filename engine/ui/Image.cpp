/*
 * Turns a rect and its sprite or texture into quads or a fan, with positions in local space (y up)
 * and uvs measured from the texture's top-left (y down). Image::PopulateMesh drops empty rects,
 * sets the mesh texture and passes the rect to one builder chosen by type. Each builder gets the
 * sprite's pixel frame again from FrameOf, and relies on that early check when it divides by the
 * rect's size. SetNativeSize works the other way and writes the picture's size into the rect
 * transform.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
constexpr float kSpriteUnitsPerPixelBase = 100.0f;  // sprite pixels per unit that give one unit per pixel

// The defaults describe a 1x1 frame on a 1x1 texture, so uv divisions stay valid and span 0 to 1
// when there is no texture.
struct SpriteFrame {
    float x = 0, y = 0, w = 1, h = 1;  // pixels, top-left origin
    float texW = 1, texH = 1;
    bool textured = false;
    // uv of a fraction of the frame (fy = 0 at the bottom).
    Vector2 UV(float fx, float fy) const { return {(x + fx * w) / texW, (y + (1 - fy) * h) / texH}; }
    // uv of a pixel offset from the frame's top-left.
    Vector2 PixelUV(float px, float py) const { return {(x + px) / texW, (y + py) / texH}; }
};

SpriteFrame FrameOf(const Sprite* s) {
    SpriteFrame f;
    if (!s || !s->texture || s->texture->width <= 0 || s->texture->height <= 0) return f;
    f.textured = true;
    f.texW = static_cast<float>(s->texture->width);
    f.texH = static_cast<float>(s->texture->height);
    // A sprite without a positive size stands for the whole texture, so a textured frame always
    // has a positive width and height.
    if (s->w > 0 && s->h > 0) {
        f.x = s->x;
        f.y = s->y;
        f.w = s->w;
        f.h = s->h;
    } else {
        f.w = f.texW;
        f.h = f.texH;
    }
    return f;
}

// Shrinks the side that is too long and shares the spare room out by the pivot. A 200x100 rect
// with aspect 1 and pivot 0.5 becomes 100x100, moved right by 50.
Rect FitAspect(Rect r, float aspect, Vector2 pivot) {
    if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
    float w = r.width, h = r.height;
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return {r.x + (r.width - w) * pivot.x, r.y + (r.height - h) * pivot.y, w, h};
}

float WrapAngle(float a) {
    const float two = 2 * Mathf::PI;
    // fmod keeps the sign of its input, so a negative remainder needs a full turn added: -PI/2
    // becomes 3*PI/2.
    a = std::fmod(a, two);
    return a < 0 ? a + two : a;
}

// Where a ray from `c` at angle `a` leaves the rectangle (c inside or on its edge).
Vector2 RayToEdge(Rect r, Vector2 c, float a) {
    Vector2 d{std::cos(a), std::sin(a)};
    // The nearest side in the ray's direction wins, so t ends as the smallest distance. Directions
    // almost parallel to a side skip it, which avoids dividing by nearly zero.
    float t = 1e30f;
    const float eps = 1e-6f;
    if (d.x > eps) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -eps) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > eps) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -eps) t = std::min(t, (r.yMin() - c.y) / d.y);
    // With no side found, or a centre slightly outside through rounding, the result falls back to
    // the centre itself.
    if (t > 1e29f || t < 0) t = 0;
    return {c.x + d.x * t, c.y + d.y * t};
}
}  // namespace

// Scales frame pixels by 100 / pixelsPerUnit: a 64 pixel wide sprite at 50 pixels per unit is 128
// units wide. A missing sprite or texture gives a zero size, which SetNativeSize and Tiled both
// test for.
Vector2 Image::nativeSize() const {
    if (!sprite) return {};
    SpriteFrame f = FrameOf(sprite.get());
    if (!f.textured) return {};
    float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : kSpriteUnitsPerPixelBase;
    float k = kSpriteUnitsPerPixelBase / ppu;
    return {f.w * k, f.h * k};
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    Vector2 n = nativeSize();
    if (!rt || (n.x <= 0 && n.y <= 0)) return;
    // Anchors are pulled together so the size delta is the size.
    rt->set_anchorMax(rt->anchorMin());
    rt->set_sizeDelta(n);
}

void Image::PopulateMesh(UIMesh& mesh, const UIBuildContext&) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    SpriteFrame f = FrameOf(sprite.get());
    if (f.textured) mesh.texture = sprite->texture;
    switch (type) {
        case Type::Simple:
            Simple(mesh, r);
            break;
        case Type::Sliced:
            Sliced(mesh, r);
            break;
        case Type::Tiled:
            Tiled(mesh, r);
            break;
        case Type::Filled:
            Filled(mesh, r);
            break;
    }
}

// PopulateMesh has already returned if there is no rect transform, so the pivot can be read
// directly here and in Filled.
void Image::Simple(UIMesh& mesh, Rect r) const {
    SpriteFrame f = FrameOf(sprite.get());
    if (preserveAspect && f.textured) r = FitAspect(r, f.w / f.h, rectTransform()->pivot());
    // The uv pair is the frame's top-left then its bottom-right, while the positions are the
    // rect's minimum and maximum corners. The other quads here follow the same convention.
    mesh.AddQuad(r.min(), r.max(), f.UV(0, 1), f.UV(1, 0), color);
}

void Image::Sliced(UIMesh& mesh, Rect r) const {
    SpriteFrame f = FrameOf(sprite.get());
    Vector4 b = sprite ? sprite->border : Vector4{};  // left, bottom, right, top (pixels)
    if (!f.textured || (b.x <= 0 && b.y <= 0 && b.z <= 0 && b.w <= 0)) {
        mesh.AddQuad(r.min(), r.max(), f.UV(0, 1), f.UV(1, 0), color);
        return;
    }
    float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : kSpriteUnitsPerPixelBase;
    float mult = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    // Units per border pixel: at 100 pixels per unit and a multiplier of 2, k is 0.5 and a 10
    // pixel border is 5 units thick.
    float k = kSpriteUnitsPerPixelBase / ppu / mult;
    float L = b.x * k, B = b.y * k, R = b.z * k, T = b.w * k;
    // Borders shrink together when the rect is smaller than they are.
    if (L + R > r.width && L + R > 0) {
        // Borders of 30 and 10 in a width of 20 scale by 0.5 to 15 and 5 and meet with no middle.
        // The uv offsets below stay in sprite pixels, so the border art is squeezed, not cropped.
        float s = r.width / (L + R);
        L *= s;
        R *= s;
    }
    if (B + T > r.height && B + T > 0) {
        float s = r.height / (B + T);
        B *= s;
        T *= s;
    }
    const float xs[4] = {r.xMin(), r.xMin() + L, r.xMax() - R, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + B, r.yMax() - T, r.yMax()};
    // Pixel offsets inside the frame, from its top-left.
    const float us[4] = {0, b.x, f.w - b.z, f.w};
    // Runs from the frame's height down to 0 because ys climbs while texture rows go down. Each
    // cell therefore takes its top uv from yi + 1 and its bottom uv from yi.
    const float vs[4] = {f.h, f.h - b.y, b.w, 0};
    for (int yi = 0; yi < 3; ++yi) {
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1 && !fillCenter) continue;
            // A zero border, or borders that have met, leave cells with no area.
            if (xs[xi + 1] - xs[xi] <= 1e-5f || ys[yi + 1] - ys[yi] <= 1e-5f) continue;
            mesh.AddQuad({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, f.PixelUV(us[xi], vs[yi + 1]),
                         f.PixelUV(us[xi + 1], vs[yi]), color);
        }
    }
}

void Image::Tiled(UIMesh& mesh, Rect r) const {
    SpriteFrame f = FrameOf(sprite.get());
    Vector2 n = nativeSize();
    float mult = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    n = n / mult;
    // Also keeps the tile counts below from dividing by a zero tile size.
    if (!f.textured || n.x <= 0 || n.y <= 0) {
        mesh.AddQuad(r.min(), r.max(), f.UV(0, 1), f.UV(1, 0), color);
        return;
    }
    // Whole tiles from the bottom-left; the last row and column are cut.
    int nx = static_cast<int>(std::ceil(r.width / n.x - 1e-4f));
    // The small bias, used for columns too, stops a rounding error from adding a sliver: height
    // 100 with tiles of 50 stays at 2 rows.
    int ny = static_cast<int>(std::ceil(r.height / n.y - 1e-4f));
    if (static_cast<long>(nx) * ny > 10000) {  // a tiny sprite over a huge rect: stretch instead
        mesh.AddQuad(r.min(), r.max(), f.UV(0, 1), f.UV(1, 0), color);
        return;
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            float x0 = r.xMin() + i * n.x, y0 = r.yMin() + j * n.y;
            float x1 = std::min(x0 + n.x, r.xMax()), y1 = std::min(y0 + n.y, r.yMax());
            // A cut tile shows the same share of the frame instead of squeezing it. With width 70
            // and tiles of 50, the second tile is 20 wide and fx is 0.4.
            float fx = (x1 - x0) / n.x, fy = (y1 - y0) / n.y;
            mesh.AddQuad({x0, y0}, {x1, y1}, f.UV(0, fy), f.UV(fx, 0), color);
        }
    }
}

void Image::Filled(UIMesh& mesh, Rect r) const {
    SpriteFrame f = FrameOf(sprite.get());
    if (preserveAspect && f.textured) r = FitAspect(r, f.w / f.h, rectTransform()->pivot());
    float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0) return;
    // Derives uvs from the position within the fitted rect, so a partial fill reveals part of the
    // sprite without stretching it.
    auto uvOf = [&](Vector2 p) { return f.UV((p.x - r.x) / r.width, (p.y - r.y) / r.height); };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Vector2 mn = r.min(), mx = r.max();
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width * amount;
            // Any origin other than 1 fills from the left, or from the bottom in the vertical
            // case.
            if (fillOrigin == 1)
                mn.x = mx.x - w;
            else
                mx.x = mn.x + w;
        } else {
            float h = r.height * amount;
            if (fillOrigin == 1)
                mn.y = mx.y - h;
            else
                mx.y = mn.y + h;
        }
        mesh.AddQuad(mn, mx, uvOf({mn.x, mx.y}), uvOf({mx.x, mn.y}), color);
        return;
    }
    if (amount >= 1 - 1e-6f) {
        mesh.AddQuad(r.min(), r.max(), f.UV(0, 1), f.UV(1, 0), color);
        return;
    }
    // A sector of the rect: centre, start angle and the full sweep of the method.
    const float P = Mathf::PI;
    Vector2 c = r.center();
    float start = 0, range = 2 * P;
    // Wraps any origin into 0 to 3, negatives included: 5 becomes 1 and -1 becomes 3.
    const int o = ((fillOrigin % 4) + 4) % 4;
    const bool cw = fillClockwise;
    if (fillMethod == FillMethod::Radial360) {
        const float starts[4] = {-P / 2, 0, P / 2, P};
        start = starts[o];
    } else if (fillMethod == FillMethod::Radial180) {
        range = P;
        const Vector2 centres[4] = {{c.x, r.yMin()}, {r.xMin(), c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
        // Each start lies along the centre's edge, so the half turn stays inside the rect. From
        // the bottom edge, clockwise starts at PI (left) and passes over the top to the right.
        const float cwStart[4] = {P, P / 2, 0, -P / 2};
        const float ccwStart[4] = {0, -P / 2, P, P / 2};
        c = centres[o];
        start = cw ? cwStart[o] : ccwStart[o];
    } else {
        range = P / 2;
        const Vector2 centres[4] = {
            {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        const float cwStart[4] = {P / 2, 0, -P / 2, P};
        const float ccwStart[4] = {0, -P / 2, P, P / 2};
        c = centres[o];
        start = cw ? cwStart[o] : ccwStart[o];
    }
    const float dir = cw ? -1.0f : 1.0f;
    const float sweep = amount * range;
    std::vector<UIVertex> poly;
    auto add = [&](Vector2 p) { poly.push_back({{p.x, p.y, 0}, uvOf(p), color}); };
    // The centre goes in first as the hub of the fan, and the reversal at the end leaves it there.
    add(c);
    add(RayToEdge(r, c, start));
    struct Corner {
        float rel;
        Vector2 p;
    };
    std::vector<Corner> corners;
    for (Vector2 p : {r.min(), Vector2{r.xMin(), r.yMax()}, r.max(), Vector2{r.xMax(), r.yMin()}}) {
        Vector2 d = p - c;
        // In Radial90 the centre is itself a corner and has no direction from itself.
        if (d.sqrMagnitude() < 1e-8f) continue;
        // Measures how far into the sweep a corner lies, whichever way it turns. Radial360 from
        // the bottom, clockwise at 0.5, has start -PI/2 and sweep PI: the left corners come at
        // PI/4 and 3*PI/4 on a square and are kept, while the right ones exceed PI and are
        // dropped.
        float rel = WrapAngle((std::atan2(d.y, d.x) - start) * dir);
        // Corners on the first or last ray are left out, since those edge points are added
        // separately.
        if (rel > 1e-5f && rel < sweep - 1e-5f) corners.push_back({rel, p});
    }
    // The outline must meet the corners in sweep order, or the fan would fold over itself.
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.rel < b.rel; });
    for (auto& k : corners) add(k.p);
    add(RayToEdge(r, c, start + dir * sweep));
    // Keep the winding counter-clockwise for renderers that cull.
    if (cw) std::reverse(poly.begin() + 1, poly.end());
    mesh.AddFan(poly);
}

void RawImage::PopulateMesh(UIMesh& mesh, const UIBuildContext&) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    mesh.texture = texture;
    // uvRect already has a top-left origin, so it needs no flip.
    mesh.AddQuad(r.min(), r.max(), {uvRect.x, uvRect.y}, {uvRect.xMax(), uvRect.yMax()}, color);
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !texture) return;
    rt->set_anchorMax(rt->anchorMin());
    // Counts one unit per texture pixel of the part shown: a 256 pixel wide texture with uvRect
    // width 0.5 gives 128.
    rt->set_sizeDelta({texture->width * uvRect.width, texture->height * uvRect.height});
}

}  // namespace engine
