// Meshes: extruded brick bodies (winding, normals, closure, volume), the
// triangulation of concave outlines, refusal of unusable outlines, and the
// built-in shapes. No GL.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/ExtrudedMesh.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"

using namespace engine;

namespace {

// Signed volume by the divergence theorem: positive when every triangle faces outwards.
double SignedVolume(const Mesh& m) {
    // Sums a · (b x c), six times the signed volume of the tetrahedron from the origin to each
    // triangle. The corner triangle (1,0,0), (0,1,0), (0,0,1) adds 1, or 1/6 after the division.
    // The result is independent of the origin only for a closed mesh, so a hole usually shows up
    // as a wrong volume.
    double v = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
                c = m.vertices[m.triangles[t + 2]];
        v += Vector3::Dot(a, Vector3::Cross(b, c));
    }
    return v / 6.0;
}

// Every edge, with vertices welded by position, is used once in each direction.
bool Watertight(const Mesh& m) {
    // Rounds positions to a grid of 0.0001, so corners duplicated for the sake of separate normals
    // count as one point: 0.5 and 0.50001 both become 5000.
    auto key = [&](uint32_t i) {
        Vector3 p = m.vertices[i];
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (size_t t = 0; t < m.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            auto a = key(m.triangles[t + k]), b = key(m.triangles[t + (k + 1) % 3]);
            // An edge whose ends weld to the same point, as in a triangle collapsed at a pole, has
            // no direction and no neighbour to match.
            if (a == b) continue;
            edges[{a, b}] += 1;
        }
    for (auto& [e, n] : edges) {
        // A missing reverse edge means a hole or a flipped neighbour; a count above 1 means two
        // triangles run along the edge the same way. A mesh without triangles passes, so callers
        // check more than this.
        auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1) return false;
    }
    return true;
}

// Each triangle's face normal agrees with the normals stored at its corners.
int FacesAgainstNormals(const Mesh& m) {
    int bad = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        Vector3 f = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        // Skips slivers whose cross product is shorter than 1e-7, an area below 5e-8, since
        // rounding decides which way they face.
        if (f.sqrMagnitude() < 1e-14f) continue;
        Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // The three normals are summed, not averaged, as only the sign matters. A face at right
        // angles to its normals counts as bad too.
        if (Vector3::Dot(f, n) <= 0) ++bad;
    }
    return bad;
}

// The outlines here run counter-clockwise; Reversed gives the clockwise form. The areas expected
// below are 2 x 2 = 4 for the square and 1.5 x 1.2 / 2 = 0.9 for the triangle.
const std::vector<Vector2> kSquare = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const std::vector<Vector2> kL = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};  // concave, area 3
const std::vector<Vector2> kTriangle = {{0, 0}, {1.5f, 0}, {0.2f, 1.2f}};

std::vector<Vector2> Reversed(std::vector<Vector2> v) {
    return {v.rbegin(), v.rend()};
}

TEST(RenderMesh, ExtrudedPrismsAreClosedFaceOutwardsAndHaveTheRightVolume) {
    struct Case {
        const char* name;
        std::vector<Vector2> outline;
        double area;
    } cases[] = {
        {"square ccw", kSquare, 4},        {"square cw", Reversed(kSquare), 4}, {"L concave", kL, 3},
        {"L concave cw", Reversed(kL), 3}, {"triangle", kTriangle, 0.9},
    };
    // Both windings of an outline must give the same solid. If a clockwise one were extruded as it
    // stands, its faces would point inwards and the signed volume would come out negative.
    for (auto& c : cases) {
        for (float bevel : {0.0f, 0.1f}) {
            SCOPED_TRACE(std::string(c.name) + " bevel " + std::to_string(bevel));
            auto m = Mesh::ExtrudedPolygon(c.outline, 0.5f, bevel, 3);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->Validate(), "");
            EXPECT_TRUE(Watertight(*m));
            EXPECT_EQ(FacesAgainstNormals(*m), 0);
            double vol = SignedVolume(*m);
            // For the square at depth 0.5 a plain prism must hold 4 x 0.5 = 2, while a bevelled
            // one must land strictly between 1.4 and 2: less than the prism, but not by much.
            if (bevel == 0)
                EXPECT_NEAR(vol, c.area * 0.5, 1e-4);
            else
                EXPECT_TRUE(vol > c.area * 0.5 * 0.7 && vol < c.area * 0.5) << vol;  // bevels shave the edges
            // The bevel is cut out of the given depth and not added to it.
            EXPECT_NEAR(m->bounds().size.z, 0.5f, 1e-5);
            // Tangents lie across the normals, for the normal map.
            ASSERT_EQ(m->tangents.size(), m->vertices.size());
            for (size_t i = 0; i < m->vertices.size(); ++i) {
                // Only the direction is tested here; the fourth component of the tangent plays no
                // part in the dot product.
                Vector3 t{m->tangents[i].x, m->tangents[i].y, m->tangents[i].z};
                EXPECT_NEAR(Vector3::Dot(t, m->normals[i]), 0, 1e-3);
            }
        }
    }
}

// A segment count set from code past the limit builds the limit's rings, not
// rings until memory runs out.
TEST(RenderMesh, BevelSegmentsPastTheLimitBuildTheLimit) {
    auto atLimit = Mesh::ExtrudedPolygon(kSquare, 0.5f, 0.1f, Mesh::kMaxBevelSegments);
    auto past = Mesh::ExtrudedPolygon(kSquare, 0.5f, 0.1f, INT_MAX);
    ASSERT_TRUE(atLimit && past);
    EXPECT_EQ(past->vertices.size(), atLimit->vertices.size());
    // Shows that the segment count does change the mesh. Without this, a builder that ignored the
    // argument would pass the equality above.
    EXPECT_GT(atLimit->vertices.size(), Mesh::ExtrudedPolygon(kSquare, 0.5f, 0.1f, 2)->vertices.size());
    EXPECT_TRUE(Watertight(*past));
}

TEST(RenderMesh, FrontCapFacesTheCameraAndKeepsTheOutlineSize) {
    auto m = Mesh::ExtrudedPolygon(kSquare, 1, 0.2f, 2);
    ASSERT_TRUE(m);
    int front = 0;
    float minX = 1e9f, maxX = -1e9f;
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        // Picks out the vertices of the flat front cap by their normal, leaving aside walls and
        // most of the rounded edge. Depth 1 is centred on z = 0, so the cap lies at -0.5, and a
        // bevel of 0.2 brings its edge in from 1 to 0.8.
        if (m->normals[i].z < -0.999f) {
            ++front;
            EXPECT_NEAR(m->vertices[i].z, -0.5f, 1e-5);
            // The cap is inset by the bevel.
            EXPECT_LE(std::fabs(m->vertices[i].x), 0.8f + 1e-4f);
        }
        // Taken over all vertices, not just the cap's, because the full width is reached on the
        // side walls.
        minX = std::min(minX, m->vertices[i].x);
        maxX = std::max(maxX, m->vertices[i].x);
    }
    EXPECT_GE(front, 4);
    // The bevel rounds the edge in; the silhouette stays the collider's outline.
    EXPECT_NEAR(minX, -1, 1e-4);
    EXPECT_NEAR(maxX, 1, 1e-4);
}

TEST(RenderMesh, UnusableOutlinesAreRefused) {
    // The bow tie has four distinct corners, but its edges cross and its two halves cancel to a
    // signed area of zero. The last outline has enough points by count and only one by position.
    std::vector<std::vector<Vector2>> bad = {
        {},
        {{0, 0}, {1, 0}},
        {{0, 0}, {1, 0}, {2, 0}},          // no area
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},  // bow tie
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (auto& o : bad) EXPECT_FALSE(Mesh::ExtrudedPolygon(o, 1, 0.1f)) << o.size();
    // A repeated closing point and repeated neighbours are tidied, not refused.
    auto m = Mesh::ExtrudedPolygon({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1);
    ASSERT_TRUE(m);
    EXPECT_NEAR(SignedVolume(*m), 1, 1e-4);
}

TEST(RenderMesh, TriangulationCoversConcaveOutlinesExactly) {
    std::vector<Vector2> star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, with the radius alternating between 1 and 0.4, so every
        // second corner is a notch that a simple fan from one corner could cut across.
        float a = i * Mathf::PI / 5, r = i % 2 ? 0.4f : 1.0f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // The cast gives both pointers one type; a braced list in a range-for must have elements of a
    // single type.
    for (const std::vector<Vector2>* poly : {&kL, static_cast<const std::vector<Vector2>*>(&star)}) {
        auto tris = TriangulatePolygon(*poly);
        // A simple polygon of n corners splits into n - 2 triangles: 4 for the L, 8 for the star.
        ASSERT_EQ(tris.size(), (poly->size() - 2) * 3);
        double sum = 0;
        for (size_t t = 0; t < tris.size(); t += 3) {
            // PolygonArea is signed, so a triangle wound the wrong way gives a negative area here
            // instead of adding to the sum unnoticed. A gap or an overlap alone would shift the
            // total, which for the L must be 3.
            float a = PolygonArea(
                std::vector<Vector2>{(*poly)[tris[t]], (*poly)[tris[t + 1]], (*poly)[tris[t + 2]]});
            EXPECT_GT(a, 0);  // counter-clockwise
            sum += a;
        }
        EXPECT_NEAR(sum, std::fabs(PolygonArea(*poly)), 1e-4);
    }
}

TEST(RenderMesh, BuiltInShapesAreClosedAndFaceOutwards) {
    // The tolerance is a fraction of the volume. The round shapes need a loose one because flat
    // facets cut inside the true curve. The capsule's height of 2 includes its two caps of radius
    // 0.5, which leaves a cylinder of length 1. The rounded box loses 0.2 at each end, hence the
    // inner sides 1.6, 0.6 and 0.6.
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        double volume;
        double tolerance;
    } cases[] = {
        {"cube", Mesh::Cube({1, 2, 3}), 6, 1e-4},
        {"sphere", Mesh::Sphere(0.5f, 48, 24), 4.0 / 3 * M_PI * 0.125, 0.01},
        {"cylinder", Mesh::Cylinder(0.5f, 2, 48), M_PI * 0.25 * 2, 0.01},
        {"capsule", Mesh::Capsule(0.5f, 2, 48), M_PI * 0.25 * 1 + 4.0 / 3 * M_PI * 0.125, 0.02},
        // inner box + face slabs + edge quarter-cylinders + corner eighth-spheres
        {"rounded box", Mesh::RoundedBox({2, 1, 1}, 0.2f, 6),
         1.6 * 0.6 * 0.6 + 0.4 * (1.6 * 0.6 * 2 + 0.6 * 0.6) + M_PI * 0.04 * (1.6 + 0.6 + 0.6) +
             4.0 / 3 * M_PI * 0.008,
         0.02},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.mesh);
        EXPECT_EQ(c.mesh->Validate(), "");
        EXPECT_EQ(FacesAgainstNormals(*c.mesh), 0);
        double v = SignedVolume(*c.mesh);
        EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
    }
    // The quad faces the camera (-z).
    auto q = Mesh::Quad(2, 1);
    // The cross product of two edges of the first triangle gives the side it faces, by the same
    // winding rule as the solids above.
    Vector3 f = Vector3::Cross(q->vertices[q->triangles[1]] - q->vertices[q->triangles[0]],
                               q->vertices[q->triangles[2]] - q->vertices[q->triangles[0]]);
    EXPECT_LT(f.z, 0);
    // An unknown shape name gives null, not a fallback shape.
    EXPECT_FALSE(Mesh::Primitive("Teapot"));
}

TEST(RenderMesh, ExtrudedMeshComponentFillsTheFilterFromPointsOrTheFinder) {
    RegisterRenderComponents();
    GameObject* g = GameObject::Create("Brick");
    // The object stays inactive while the fields are set, so that activation builds the mesh from
    // these points and this depth and not from the defaults.
    g->SetActive(false);
    auto* e = g->AddComponent<ExtrudedMesh>();
    e->points = kTriangle;
    e->depth = 0.8f;
    g->SetActive(true);
    // The test never adds a MeshFilter; the component must have put it there.
    auto* f = g->GetComponent<MeshFilter>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->sharedMesh());
    EXPECT_NEAR(f->sharedMesh()->bounds().size.z, 0.8f, 1e-5);

    // With no points it asks the finder (the collider's outline, in the game).
    ExtrudedMesh::SetOutlineFinder([](GameObject* obj, std::vector<Vector2>& out) {
        // Returning false tells the component that no outline was found. The lambda captures
        // nothing, so it holds no reference into this test.
        if (obj->name() != "FromCollider") return false;
        out = kSquare;
        return true;
    });
    GameObject* h = GameObject::Create("FromCollider");
    h->SetActive(false);
    h->AddComponent<ExtrudedMesh>();
    h->SetActive(true);
    ASSERT_TRUE(h->GetComponent<MeshFilter>());
    // The square runs from -1 to 1, so a width of 2 shows that the finder's outline was used.
    EXPECT_NEAR(h->GetComponent<MeshFilter>()->sharedMesh()->bounds().size.x, 2, 1e-4);
    // The finder is shared by all ExtrudedMesh components, so it is cleared to keep later tests
    // from getting this square.
    ExtrudedMesh::SetOutlineFinder(nullptr);
}

}  // namespace
