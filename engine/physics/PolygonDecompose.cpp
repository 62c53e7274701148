/*
 * Turns an outline into convex pieces by cutting it into triangles and gluing those back together.
 * Points are first filtered and put in counter-clockwise order; from then on pieces are lists of
 * indexes into that one point array, so shared corners compare exactly. An outline that is already
 * convex and small enough skips both stages. Every turn test rests on the same cross product and
 * on tolerances scaled from the largest coordinate.
 */
#include "engine/physics/PolygonDecompose.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

// Twice the signed area of triangle o, a, b: positive for a left turn. (0,0), (1,0), (0,1) gives
// 1; swapping the last two gives -1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Drops repeated points and points on a straight run; keeps the order.
std::vector<Vector2> Clean(std::span<const Vector2> in, float eps) {
    std::vector<Vector2> pts;
    for (Vector2 p : in) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Compares with the last point kept, not the last one read, so a run of tiny steps still
        // yields a point once it has drifted further than eps.
        if (!pts.empty() && (p - pts.back()).sqrMagnitude() <= eps * eps) continue;
        pts.push_back(p);
    }
    while (pts.size() > 1 && (pts.front() - pts.back()).sqrMagnitude() <= eps * eps) pts.pop_back();
    bool changed = true;
    // Removing a point gives its neighbours new corners, which may now be straight too, so passes
    // repeat until one removes nothing.
    while (changed && pts.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            size_t n = pts.size();
            Vector2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
            // Cross divided by this length is the distance of b from the line a-c. With eps
            // 0.0001, a (0,0), b (5,0.00005), c (10,0): 0.0005 is under 0.0001 * 10, so b goes.
            float len = (c - a).magnitude();
            // Area of the corner relative to the span: collinear when tiny.
            if (std::fabs(Cross(a, b, c)) <= eps * std::max(len, eps)) {
                pts.erase(pts.begin() + static_cast<long>(i));
                changed = true;
                // The next point has moved into slot i and must be tested. At i = 0 the unsigned
                // value wraps and the loop's ++i brings it back to 0.
                --i;
            }
        }
    }
    return pts;
}

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c, float eps) {
    // Counter-clockwise triangle; points on an edge count as inside so that
    // a reflex vertex touching the ear blocks it.
    return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

using Poly = std::vector<int>;

// Expects counter-clockwise order. Straight corners pass, since a merge may leave some for
// DropStraight to remove.
bool IsConvex(const Poly& poly, const std::vector<Vector2>& pts, float eps) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = pts[static_cast<size_t>(poly[(i + n - 1) % n])];
        Vector2 b = pts[static_cast<size_t>(poly[i])];
        Vector2 c = pts[static_cast<size_t>(poly[(i + 1) % n])];
        if (Cross(a, b, c) < -eps) return false;
    }
    return true;
}

// Removes corners that are straight after a merge.
void DropStraight(Poly& poly, const std::vector<Vector2>& pts, float eps) {
    // Stops at a triangle. After an erase i stays put, because the following corner has slid into
    // its place.
    for (size_t i = 0; poly.size() > 3 && i < poly.size();) {
        size_t n = poly.size();
        Vector2 a = pts[static_cast<size_t>(poly[(i + n - 1) % n])];
        Vector2 b = pts[static_cast<size_t>(poly[i])];
        Vector2 c = pts[static_cast<size_t>(poly[(i + 1) % n])];
        if (std::fabs(Cross(a, b, c)) <= eps)
            poly.erase(poly.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// Position of the directed edge (a, b) in the polygon, or -1.
int FindEdge(const Poly& poly, int a, int b) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        if (poly[i] == a && poly[(i + 1) % n] == b) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Shoelace sum; the modulo closes the outline. A counter-clockwise unit square gives 2, and an
// empty span gives 0.
float SignedArea2(std::span<const Vector2> pts) {
    float a = 0;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 p = pts[i], q = pts[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

std::vector<std::vector<Vector2>> DecomposeConvex(std::span<const Vector2> outline, int maxVertices) {
    std::vector<std::vector<Vector2>> out;
    if (maxVertices < 3) maxVertices = 3;
    // Tolerances follow the outline's size so tiny and huge shapes behave alike.
    float extent = 0;
    for (Vector2 p : outline)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    // The floor keeps both tolerances above zero for outlines near the origin. An extent of 10
    // gives 0.0001 here and 0.001 for areaEps, which is compared with cross products and so has
    // units of area.
    float lenEps = std::max(extent, 1e-3f) * 1e-5f;
    std::vector<Vector2> pts = Clean(outline, lenEps);
    if (pts.size() < 3) return out;
    // Ear tests, merging and the final area filter all read positive as convex, so the winding
    // must be settled here.
    if (SignedArea2(pts) < 0) std::reverse(pts.begin(), pts.end());
    float areaEps = lenEps * std::max(extent, 1e-3f);
    if (SignedArea2(pts) <= areaEps) return out;

    Poly all(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) all[i] = static_cast<int>(i);
    // A convex outline with too many points still goes through clipping, and the merge then stops
    // at the limit.
    if (IsConvex(all, pts, areaEps) && static_cast<int>(pts.size()) <= maxVertices) {
        out.push_back(pts);
        return out;
    }

    // Ear clipping.
    std::vector<Poly> pieces;
    // Each cut takes one corner off the ring, so a simple outline of 6 points ends as 4 triangles.
    Poly ring = all;
    while (ring.size() > 3) {
        size_t n = ring.size();
        int ear = -1;
        for (size_t i = 0; i < n && ear < 0; ++i) {
            int ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
            Vector2 a = pts[static_cast<size_t>(ia)], b = pts[static_cast<size_t>(ib)],
                    c = pts[static_cast<size_t>(ic)];
            if (Cross(a, b, c) <= areaEps) continue;  // reflex or straight
            bool blocked = false;
            for (size_t j = 0; j < n && !blocked; ++j) {
                int ij = ring[j];
                if (ij == ia || ij == ib || ij == ic) continue;
                Vector2 p = pts[static_cast<size_t>(ij)];
                // A different index at the same place as a corner, as where an outline touches
                // itself, would count as on the edge and block the ear.
                if ((p - a).sqrMagnitude() <= lenEps * lenEps || (p - b).sqrMagnitude() <= lenEps * lenEps ||
                    (p - c).sqrMagnitude() <= lenEps * lenEps)
                    continue;
                if (InTriangle(p, a, b, c, areaEps * 0.5f)) blocked = true;
            }
            if (!blocked) ear = static_cast<int>(i);
        }
        if (ear < 0) {
            // No clean ear (a self-intersecting outline): cut the sharpest
            // convex corner, or drop a reflex one, so the loop always ends.
            float best = -INFINITY;
            for (size_t i = 0; i < n; ++i) {
                float cr =
                    Cross(pts[static_cast<size_t>(ring[(i + n - 1) % n])], pts[static_cast<size_t>(ring[i])],
                          pts[static_cast<size_t>(ring[(i + 1) % n])]);
                if (cr > best) {
                    best = cr;
                    ear = static_cast<int>(i);
                }
            }
            // Even the best corner encloses no usable area, so it is removed without adding a
            // piece.
            if (best <= areaEps) {
                ring.erase(ring.begin() + ear);
                continue;
            }
        }
        size_t e = static_cast<size_t>(ear);
        // The triangle is copied before the erase, which shifts the indexes behind the ear.
        pieces.push_back({ring[(e + n - 1) % n], ring[e], ring[(e + 1) % n]});
        ring.erase(ring.begin() + ear);
    }
    if (ring.size() == 3 && Cross(pts[static_cast<size_t>(ring[0])], pts[static_cast<size_t>(ring[1])],
                                  pts[static_cast<size_t>(ring[2])]) > areaEps)
        pieces.push_back(ring);

    // Merge neighbours across shared diagonals while convex and small enough.
    bool merged = true;
    // One merge per pass: the erase invalidates the references P and Q, so the search restarts.
    // The piece count falls each time, which ends the loop.
    while (merged) {
        merged = false;
        for (size_t p = 0; p < pieces.size() && !merged; ++p) {
            for (size_t q = p + 1; q < pieces.size() && !merged; ++q) {
                Poly& P = pieces[p];
                Poly& Q = pieces[q];
                // The two shared corners are counted once, hence -2. Both may turn out straight
                // and be dropped, hence the slack of 2: with a limit of 8, two hexagons make 10
                // points and may still end at 8.
                if (static_cast<int>(P.size() + Q.size()) - 2 > maxVertices + 2) continue;
                for (size_t i = 0; i < P.size() && !merged; ++i) {
                    int a = P[i], b = P[(i + 1) % P.size()];
                    // Both pieces run counter-clockwise, so a shared diagonal appears in opposite
                    // directions.
                    int j = FindEdge(Q, b, a);
                    if (j < 0) continue;
                    // P rotated to start at b and end at a; Q from after a to before b.
                    Poly m;
                    // P {0,1,2} and Q {0,2,3} share 2-0: P gives 0,1,2, then Q adds 3, making
                    // {0,1,2,3}.
                    for (size_t k = 0; k < P.size(); ++k) m.push_back(P[(i + 1 + k) % P.size()]);
                    size_t jj = static_cast<size_t>(j);
                    for (size_t k = 2; k < Q.size(); ++k) m.push_back(Q[(jj + k) % Q.size()]);
                    if (!IsConvex(m, pts, areaEps)) continue;
                    DropStraight(m, pts, areaEps);
                    if (static_cast<int>(m.size()) > maxVertices) continue;
                    P = std::move(m);
                    pieces.erase(pieces.begin() + static_cast<long>(q));
                    merged = true;
                }
            }
        }
    }

    for (auto& piece : pieces) {
        std::vector<Vector2> poly;
        for (int i : piece) poly.push_back(pts[static_cast<size_t>(i)]);
        // Indexes become points only now; slivers within the tolerance are left out.
        if (SignedArea2(poly) > areaEps) out.push_back(std::move(poly));
    }
    return out;
}

}  // namespace engine::physics_detail
