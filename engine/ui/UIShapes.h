#pragma once
// Sprites drawn from shapes at run time, so rounded panels, pill buttons and
// discs need no image files. All are nine-sliced where that makes sense
// (border = the corner radius) and anti-aliased.
#include <cstddef>
#include <memory>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine::UIShapes {

struct RoundedRectStyle {
    int radius = 36;                // corner radius in pixels (= canvas units at 100 pixels per unit)
    Color top = Color::white();     // fill, vertical gradient from top ...
    Color bottom = Color::white();  // ... to bottom
    int rimWidth = 0;               // a border this wide ...
    float rimShade = 0.82f;         // ... in the fill colour times this
};

// A rounded rectangle, nine-sliced. With the default white fill a graphic's colour tints it.
std::shared_ptr<Sprite> RoundedRect(const RoundedRectStyle& style);
std::shared_ptr<Sprite> RoundedRect(int radius, int rimWidth = 0, float rimShade = 0.82f);
// A soft shadow of a rounded rectangle: black, alpha fading over `blur` pixels outside the shape.
std::shared_ptr<Sprite> SoftShadow(int radius, int blur, float alpha = 0.25f);
// A disc of this diameter (not sliced), white with an optional darker rim.
std::shared_ptr<Sprite> Disc(int diameter, int rimWidth = 0, float rimShade = 0.82f);
// A vertical gradient strip (stretch it over a background).
std::shared_ptr<Sprite> VerticalGradient(Color top, Color bottom, int height = 256);

// Every call returns a sprite and texture of its own, but the pixels of
// recent shapes are remembered (a few megabytes at most, the least recently
// drawn dropped first), so drawing the same shape again is a copy.
size_t CachedPixelBytes();
void ClearCache();

}  // namespace engine::UIShapes
