#pragma once
// A polyline drawn as a camera-facing ribbon: points in world space (or in
// the object's local space when useWorldSpace is false), a width and colour
// that run from the first point to the last.
//
// Prefab fields: {"positions": [[x,y,z], ...], "startWidth": 0.1, "endWidth": 0.1,
//   "widthMultiplier": 1, "startColor": "#FF3B4E", "endColor": "#FF3B4E",
//   "useWorldSpace": true, "loop": false, "materials": [...], "sortingOrder": 0}
// Without a material the line is drawn unlit in its colours.
#include <vector>

#include "engine/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  public:
    std::string TypeName() const override { return "LineRenderer"; }

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with copies of the last point (or zeros), or drops points at the end.
    void set_positionCount(int n);
    // Out-of-range indices are ignored (reads return zero).
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 p);
    void SetPositions(const std::vector<Vector3>& points) { positions_ = points; }
    const std::vector<Vector3>& positions() const { return positions_; }

    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;

    // The width and colour at t (0 first point, 1 last point).
    float WidthAt(float t) const { return (startWidth + (endWidth - startWidth) * t) * widthMultiplier; }
    Color ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }
    // The points in world space.
    std::vector<Vector3> WorldPositions() const;

    template <class F>
    static void Reflect(F& f) {
        Renderer::Reflect(f);
        f.Field("positions", &LineRenderer::positions_);
        f.Field("startWidth", &LineRenderer::startWidth);
        f.Field("endWidth", &LineRenderer::endWidth);
        f.Field("widthMultiplier", &LineRenderer::widthMultiplier);
        f.Field("startColor", &LineRenderer::startColor);
        f.Field("endColor", &LineRenderer::endColor);
        f.Field("useWorldSpace", &LineRenderer::useWorldSpace);
        f.Field("loop", &LineRenderer::loop);
    }

  private:
    std::vector<Vector3> positions_;
};

}  // namespace engine
