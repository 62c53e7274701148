#pragma once
// An image: a sprite (or a plain colour when it has none) drawn into the rect,
// stretched, nine-sliced, tiled or partly filled.
#include <memory>
#include <string>

#include "engine/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
  public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // Fill origins by method:
    //   Horizontal: 0 left, 1 right.        Vertical: 0 bottom, 1 top.
    //   Radial90:   0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the centre corner).
    //   Radial180:  0 bottom, 1 left, 2 top, 3 right (the centre edge).
    //   Radial360:  0 bottom, 1 right, 2 top, 3 left (where the sweep starts).

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool fillCenter = true;  // sliced: draw the middle
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;  // sliced/tiled: larger values make the borders thinner

    std::string TypeName() const override { return "Image"; }
    void PopulateMesh(UIMesh& mesh, const UIBuildContext& ctx) override;
    // The sprite's size in canvas units (100 sprite pixels per unit are one unit per pixel).
    void SetNativeSize() override;
    Vector2 nativeSize() const;

    template <class F>
    static void Reflect(F& f) {
        Graphic::Reflect(f);
        f.Field("sprite", &Image::sprite);
        f.Field("type", &Image::type);
        f.Field("fillMethod", &Image::fillMethod);
        f.Field("fillOrigin", &Image::fillOrigin);
        f.Field("fillAmount", &Image::fillAmount);
        f.Field("fillClockwise", &Image::fillClockwise);
        f.Field("fillCenter", &Image::fillCenter);
        f.Field("preserveAspect", &Image::preserveAspect);
        f.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    }

  private:
    void Simple(UIMesh& mesh, Rect r) const;
    void Sliced(UIMesh& mesh, Rect r) const;
    void Tiled(UIMesh& mesh, Rect r) const;
    void Filled(UIMesh& mesh, Rect r) const;
};

// An image that shows a whole texture (a downloaded picture, a render target).
class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};  // (0, 0) top-left of the texture

    std::string TypeName() const override { return "RawImage"; }
    void PopulateMesh(UIMesh& mesh, const UIBuildContext& ctx) override;
    void SetNativeSize() override;

    template <class F>
    static void Reflect(F& f) {
        Graphic::Reflect(f);
        f.Field("texture", &RawImage::texture);
    }
};

}  // namespace engine
