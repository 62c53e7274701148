#pragma once
// Splits outlines into convex pieces small enough for a physics engine's polygons.
#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine::physics_detail {

// Twice the signed area: positive for counter-clockwise outlines.
float SignedArea2(std::span<const Vector2> pts);

// Splits a simple closed outline (either winding, convex or not) into convex
// counter-clockwise pieces of at most `maxVertices` points each: ear clipping,
// then merging neighbours while the union stays convex. Duplicate and collinear
// points are dropped; an outline with no (net) area gives no pieces. A
// self-intersecting outline still gives convex pieces covering most of it.
std::vector<std::vector<Vector2>> DecomposeConvex(std::span<const Vector2> outline, int maxVertices);

}  // namespace engine::physics_detail
