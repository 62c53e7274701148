// Splitting outlines into convex pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/PolygonDecompose.h"

using namespace engine;
using engine::physics_detail::DecomposeConvex;
using engine::physics_detail::SignedArea2;

namespace {

// Walks the corners in order and takes the cross product of the edges into and out of each one. A
// left turn is positive: (0,0), (1,0), (1,1) gives 1. A clockwise piece therefore fails, while
// straight corners and rounding down to -1e-5 pass.
bool Convex(const std::vector<Vector2>& p) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-5f) return false;
    }
    return true;
}

// Needs a counter-clockwise piece, where the inside lies left of every edge. A point exactly on an
// edge gives 0 and counts as inside, so a point on a cut between two pieces belongs to both.
bool InsidePiece(const std::vector<Vector2>& p, Vector2 q) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = p[i], b = p[(i + 1) % n];
        if ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x) < 0) return false;
    }
    return true;
}

// Even-odd test against the outline.
bool InsideOutline(const std::vector<Vector2>& p, Vector2 q) {
    // Flips once for each edge crossed by a ray going right from q. The > test on both ends counts
    // a shared corner's height once and skips horizontal edges, so the division never sees equal y
    // values.
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    return in;
}

struct Shape {
    const char* name;
    std::vector<Vector2> outline;
};

std::vector<Vector2> Star(int points, float outer, float inner) {
    std::vector<Vector2> s;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between the two radii at equal angles. Star(5, ...) has 10 corners 36
        // degrees apart, and the 5 odd ones are the notches that make the outline concave.
        float a = Mathf::PI * i / points;
        float r = i % 2 ? inner : outer;
        s.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return s;
}

std::vector<Vector2> Circle(int n, float r) {
    std::vector<Vector2> s;
    for (int i = 0; i < n; ++i)
        s.push_back({r * std::cos(2 * Mathf::PI * i / n), r * std::sin(2 * Mathf::PI * i / n)});
    return s;
}

TEST(PolygonDecompose, PiecesAreConvexSmallAndCoverTheOutlineExactly) {
    std::vector<Vector2> l = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    // The same outline walked backwards. Its pieces must still come out counter-clockwise, as the
    // loop below checks for every shape.
    std::vector<Vector2> lClockwise(l.rbegin(), l.rend());
    Shape shapes[] = {
        {"L", l},
        {"L clockwise", lClockwise},
        {"cross",
         {{-1, -3},
          {1, -3},
          {1, -1},
          {3, -1},
          {3, 1},
          {1, 1},
          {1, 3},
          {-1, 3},
          {-1, 1},
          {-3, 1},
          {-3, -1},
          {-1, -1}}},
        {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"star", Star(5, 2, 0.8f)},
        {"round with 20 corners", Circle(20, 1.5f)},
        {"small brick", {{-0.05f, -0.05f}, {0.05f, -0.05f}, {0.05f, 0.02f}, {0.0f, 0.0f}, {-0.05f, 0.02f}}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        auto pieces = DecomposeConvex(s.outline, 8);
        ASSERT_FALSE(pieces.empty());
        float area = 0;
        for (auto& p : pieces) {
            EXPECT_GE(p.size(), 3u);
            EXPECT_LE(p.size(), 8u);
            EXPECT_TRUE(Convex(p));
            EXPECT_GT(SignedArea2(p), 0) << "counter-clockwise";
            area += SignedArea2(p);
        }
        // Both sides use SignedArea2, so its scale cancels, and fabs removes the sign of a
        // clockwise outline. Overlapping pieces would make the sum too large, which the sampling
        // below cannot tell from a point on a shared cut.
        EXPECT_NEAR(area, std::fabs(SignedArea2(s.outline)), 1e-4f * std::fabs(SignedArea2(s.outline)));
        // Sample points: inside the outline means inside exactly one piece.
        std::mt19937 rng(7);
        float lo = 1e9f, hi = -1e9f;
        for (Vector2 v : s.outline) lo = std::min({lo, v.x, v.y}), hi = std::max({hi, v.x, v.y});
        // One range serves both axes, so samples fill a square around the outline and some of them
        // can fall outside it, where no piece may reach.
        std::uniform_real_distribution<float> d(lo, hi);
        for (int i = 0; i < 400; ++i) {
            Vector2 q{d(rng), d(rng)};
            int in = 0;
            for (auto& p : pieces) in += InsidePiece(p, q) ? 1 : 0;
            if (InsideOutline(s.outline, q))
                EXPECT_GE(in, 1) << q.x << "," << q.y;
            else
                EXPECT_EQ(in, 0) << q.x << "," << q.y;
        }
    }
}

TEST(PolygonDecompose, ConvexOutlinesStayWholeAndMergesAreUsed) {
    std::vector<Vector2> quad = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    auto pieces = DecomposeConvex(quad, 8);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 4u);
    // An L needs two pieces, not four triangles.
    EXPECT_EQ(DecomposeConvex(std::vector<Vector2>{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 8).size(),
              2u);
    // A 20-gon is split only because of the vertex limit.
    EXPECT_LE(DecomposeConvex(Circle(20, 1), 8).size(), 4u);
}

TEST(PolygonDecompose, DegenerateInputGivesNoPiecesOrBestEffort) {
    struct Case {
        const char* name;
        std::vector<Vector2> outline;
        bool expectPieces;
    } cases[] = {
        {"empty", {}, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false},
        {"repeated points", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true},
        {"not a number", {{0, 0}, {NAN, 0}, {1, 0}, {1, 1}}, true},
        {"bow tie with no net area", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false},
        {"crossing edges", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, -1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pieces = DecomposeConvex(c.outline, 8);
        // Only whether there are pieces is fixed here, not how many. The bow tie's cross products
        // sum to 0 - 4 + 4 + 0 = 0, so it counts as having no area.
        EXPECT_EQ(!pieces.empty(), c.expectPieces);
        for (auto& p : pieces) {
            EXPECT_TRUE(Convex(p));
            EXPECT_LE(p.size(), 8u);
            // Convex cannot catch a NaN corner, because a comparison with NaN is false and the
            // corner passes. This check is what keeps such a point out of the pieces.
            for (Vector2 v : p) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        }
    }
}

}  // namespace
