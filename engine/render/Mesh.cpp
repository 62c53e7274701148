/*
 * Builds triangle meshes: fixed primitives, surfaces of revolution, a rounded box, polygons pushed
 * out into bevelled solids, and meshes read from JSON. The shape builders append vertices and
 * triangles through small helpers, with triangles wound so that cross(b - a, c - a) points along
 * the surface normal, and end in one closing step that derives tangents and bounds and then
 * uploads. Tangents are computed from positions, normals, uv and triangles, so that step has to
 * come after the last edit. The polygon path cleans and checks its outline before triangulating
 * it, and JSON meshes are validated before anything is derived from them.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>

namespace engine {

namespace {

// The sign gives the turn from a to b: positive is counter-clockwise, negative clockwise, 0
// parallel. The size is twice the area of the triangle they span.
float Cross2(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

// True when c and d lie strictly on opposite sides of line ab, and a and b strictly on opposite
// sides of line cd. A zero cross product fails the strict tests, so segments that only touch or
// lie on one line do not count as crossing.
bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    float d1 = Cross2(b - a, c - a), d2 = Cross2(b - a, d - a);
    float d3 = Cross2(d - c, a - c), d4 = Cross2(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Needs a, b, c counter-clockwise: the point must be on the left of all three edges. The small
// negative tolerance keeps rounding from pushing a point on an edge outside.
bool PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    // Inclusive of edges, for a counter-clockwise triangle.
    return Cross2(b - a, p - a) >= -1e-7f && Cross2(c - b, p - b) >= -1e-7f && Cross2(a - c, p - c) >= -1e-7f;
}

// Drops repeated neighbours (and a repeated closing point).
std::vector<Vector2> Clean(const std::vector<Vector2>& in) {
    // Each point is compared with the last one kept, not the last one read, so a run of tiny steps
    // cannot slip through. The limits are squared distances: 1e-12 means points closer than 1e-6.
    std::vector<Vector2> out;
    for (auto p : in)
        if (out.empty() || (p - out.back()).sqrMagnitude() > 1e-12f) out.push_back(p);
    while (out.size() > 1 && (out.front() - out.back()).sqrMagnitude() <= 1e-12f) out.pop_back();
    // Collinear points add nothing to the outline.
    bool changed = true;
    // Removing a point changes its neighbours' corners, so the scan restarts after each removal.
    // It stops at three points, the fewest a polygon can have.
    while (changed && out.size() > 3) {
        changed = false;
        for (size_t i = 0; i < out.size(); ++i) {
            Vector2 a = out[(i + out.size() - 1) % out.size()], b = out[i], c = out[(i + 1) % out.size()];
            // The positive dot product limits this to points the outline passes straight through.
            // With (0,0), (1,0), (2,0) the cross is 0 and the dot is 1, so (1,0) goes; a spike
            // that doubles back has a negative dot and stays.
            if (std::fabs(Cross2(b - a, c - b)) < 1e-9f && Vector2::Dot(b - a, c - b) > 0) {
                out.erase(out.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
    return out;
}

// Tests each pair of edges once, where edge i runs from point i to point i + 1 and the last edge
// closes the loop. The cost grows with the square of the point count.
bool IsSimple(const std::vector<Vector2>& p) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share an endpoint and need no test; the first and last edge are
            // neighbours too.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    return true;
}

// The order of a, b, c decides which side the triangle faces, so callers pass them with cross(b -
// a, c - a) along the normal or run OrientToNormals afterwards.
void AddTri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.triangles.push_back(a);
    m.triangles.push_back(b);
    m.triangles.push_back(c);
}

// Grows the three arrays together so they stay equal in length, which RecalculateTangents and
// Validate both require. The returned index is the one to use in AddTri.
uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Run once, after the last vertex, triangle or winding change: tangents and bounds are derived
// from the arrays as they stand, and the upload comes last so that both are already in place.
void Finish(Mesh& m) {
    m.RecalculateTangents();
    m.RecalculateBounds();
    m.UploadMeshData();
}

}  // namespace

// Signed area by the shoelace sum: positive for a counter-clockwise outline, negative for a
// clockwise one, 0 when empty. For (0,0), (2,0), (0,1) the terms are 0, 2 and 0, giving 1. Summing
// in double limits the rounding loss for outlines far from the origin.
float PolygonArea(const std::vector<Vector2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

// Ear clipping: repeatedly cuts off a convex corner whose triangle holds no other remaining point.
// The result is counter-clockwise whichever way the outline runs, and its indices refer to the
// outline as passed in. A counter-clockwise square 0, 1, 2, 3 gives (3, 0, 1) and then (1, 2, 3).
// Fewer than three points, or an outline with no ear left to cut, gives an empty list.
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vector2>& outline) {
    std::vector<uint32_t> out;
    size_t n = outline.size();
    if (n < 3) return out;
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
    // The index list is reversed rather than the points, so the output still matches the caller's
    // numbering while the corner tests below can assume counter-clockwise order.
    if (PolygonArea(outline) < 0) std::reverse(idx.begin(), idx.end());
    size_t guard = 0;
    // Each pass removes one index or returns, so n - 3 passes are enough; the guard is a further
    // bound.
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Vector2 a = outline[ia], b = outline[ib], c = outline[ic];
            if (Cross2(b - a, c - b) <= 1e-9f) continue;  // reflex or flat corner
            bool inside = false;
            // Only points still in the list can block an ear; corners already cut off lie outside
            // the remaining polygon.
            for (uint32_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                if (PointInTriangle(outline[j], a, b, c)) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // Triangles found so far are dropped as well, so callers get a full cover or nothing.
        // ExtrudedPolygon tests for the empty list.
        if (!clipped) return {};
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

// A mesh without sub-meshes counts as a single range over all triangles, and then the index is not
// looked at. With sub-meshes present, an index out of range gives a default SubMesh.
Mesh::SubMesh Mesh::GetSubMesh(int index) const {
    if (subMeshes.empty()) return {0, static_cast<uint32_t>(triangles.size())};
    if (index < 0 || index >= static_cast<int>(subMeshes.size())) return {};
    return subMeshes[static_cast<size_t>(index)];
}

// Empties the arrays and resets the bounds, but leaves the name alone. The version moves on rather
// than going back to its start, so a holder of the old number can tell that the content changed.
void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    subMeshes.clear();
    bounds_ = {};
    ++version_;
}

// Sums the unnormalised face normals at each vertex, so larger triangles weigh more, then
// normalises. Vertices that share a position but not an index are not blended, which keeps hard
// edges hard. Triangles with an index out of range are skipped, and existing normals are replaced.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{});
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);  // length = 2 area
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) n = n.normalized();
    ++version_;
}

// Finds, for each vertex, the direction in which u grows along the surface, made perpendicular to
// the normal, with the handedness in w. Needs one uv and one normal per vertex; otherwise the
// tangents are cleared, a state that Validate accepts.
void Mesh::RecalculateTangents() {
    size_t n = vertices.size();
    if (uv.size() != n || normals.size() != n) {
        tangents.clear();
        return;
    }
    std::vector<Vector3> tan(n), bit(n);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
        Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
        // Solves e1 = d1.x * T + d1.y * B and e2 = d2.x * T + d2.y * B for T (sdir) and B (tdir).
        // The determinant is twice the signed area of the triangle in uv space; near zero there is
        // no unique answer and the division would blow up, so the triangle adds nothing.
        float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        Vector3 sdir = (e1 * d2.y - e2 * d1.y) * r;
        Vector3 tdir = (e2 * d1.x - e1 * d2.x) * r;
        for (uint32_t v : {a, b, c}) {
            tan[v] += sdir;
            bit[v] += tdir;
        }
    }
    tangents.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vector3 nn = normals[i];
        // Takes out the part of the summed tangent that lies along the normal, leaving it in the
        // surface plane.
        Vector3 t = tan[i] - nn * Vector3::Dot(nn, tan[i]);
        if (t.sqrMagnitude() < 1e-12f) {
            // No uv gradient here: any direction across the normal will do.
            Vector3 axis = std::fabs(nn.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
            // The two cross products project the axis onto the plane across the normal. The 0.9
            // test above avoids an axis nearly parallel to the normal, which would project to
            // almost nothing. For normal (0, 0, -1) the result is (1, 0, 0).
            t = Vector3::Cross(axis, nn);
            t = Vector3::Cross(nn, t);
        }
        t = t.normalized();
        // w records whether cross(normal, tangent) runs with or against the direction of growing
        // v, which tells mirrored uv apart. On Quad the tangent is (1, 0, 0), the cross product is
        // (0, -1, 0) and v grows along +y, so w is -1.
        float w = Vector3::Dot(Vector3::Cross(nn, t), bit[i]) < 0 ? -1.0f : 1.0f;
        tangents[i] = {t.x, t.y, t.z, w};
    }
    ++version_;
}

// Starts from the first vertex rather than from zero, so a mesh far from the origin does not get a
// box stretched to include it. Vertices that no triangle uses count too.
void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (auto& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.size = hi - lo;
}

// Returns the first problem found, or an empty string when there is none. The per-vertex arrays
// other than vertices may be empty, but if present must have one entry per vertex.
std::string Mesh::Validate() const {
    size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) return "normals and vertices differ in count";
    if (!tangents.empty() && tangents.size() != n) return "tangents and vertices differ in count";
    if (!uv.empty() && uv.size() != n) return "uv and vertices differ in count";
    if (!colors.empty() && colors.size() != n) return "colors and vertices differ in count";
    if (triangles.size() % 3 != 0) return "triangles is not a multiple of three";
    for (uint32_t i : triangles)
        if (i >= n) return "triangle index " + std::to_string(i) + " out of range";
    for (auto& s : subMeshes) {
        if (s.start + s.count > triangles.size() || s.count % 3 != 0) return "sub-mesh out of range";
    }
    return "";
}

// ---- primitives ----------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::Quad(float w, float h) {
    // Centred on the origin in the x-y plane and facing -z. The triangles run clockwise as seen in
    // x-y, which is what makes cross(b - a, c - a) point to -z.
    auto m = std::make_shared<Mesh>();
    m->SetName("Quad");
    float x = w * 0.5f, y = h * 0.5f;
    Vector3 n{0, 0, -1};
    AddVertex(*m, {-x, -y, 0}, n, {0, 0});
    AddVertex(*m, {x, -y, 0}, n, {1, 0});
    AddVertex(*m, {x, y, 0}, n, {1, 1});
    AddVertex(*m, {-x, y, 0}, n, {0, 1});
    AddTri(*m, 0, 3, 2);
    AddTri(*m, 0, 2, 1);
    Finish(*m);
    return m;
}

// Each face gets four vertices of its own, 24 in all, because corners shared between faces would
// need three different normals at once.
std::shared_ptr<Mesh> Mesh::Cube(Vector3 size) {
    auto m = std::make_shared<Mesh>();
    m->SetName("Cube");
    Vector3 h = size * 0.5f;
    // Each face: normal, and two axes u, v with u x v = -normal... built so
    // cross(b - a, c - a) points along the normal.
    const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (auto n : normals) {
        // The up axis must not be parallel to the normal or the cross product below would be zero,
        // so the top and bottom faces use z instead of y.
        Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        Vector3 right = Vector3::Cross(up, n);  // with up: right x up = n
        Vector3 c = Vector3::Scale(n, h);
        Vector3 r = Vector3::Scale(right, h), u = Vector3::Scale(up, h);
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        AddVertex(*m, c - r - u, n, {0, 0});
        AddVertex(*m, c + r - u, n, {1, 0});
        AddVertex(*m, c + r + u, n, {1, 1});
        AddVertex(*m, c - r + u, n, {0, 1});
        // right x up = n means counter-clockwise (r then u) faces n.
        AddTri(*m, base, base + 1, base + 2);
        AddTri(*m, base, base + 2, base + 3);
    }
    // Fix the winding where the face basis came out mirrored.
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
        uint32_t a = m->triangles[t], b = m->triangles[t + 1], c = m->triangles[t + 2];
        Vector3 f = Vector3::Cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
        if (Vector3::Dot(f, m->normals[a]) < 0) std::swap(m->triangles[t + 1], m->triangles[t + 2]);
    }
    Finish(*m);
    return m;
}

namespace {
// Makes every triangle face the way its vertices' normals point.
void OrientToNormals(Mesh& m) {
    // Compares each face normal with the sum of its corner normals and swaps two indices if they
    // disagree. Needs a normal for every vertex used, and must run before Finish so that tangents
    // are derived from the final triangles.
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        Vector3 f = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        if (Vector3::Dot(f, n) < 0) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    }
}

// A surface of revolution about y: profile points (radius, y) with normals
// (nr, ny), from the bottom up.
std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, const std::vector<Vector2>& pnormals,
                            int segments, const char* name) {
    // Needs at least two profile rows, since v divides by rows - 1, and a profile normal for each
    // row. The mesh comes back without tangents or bounds so that a caller such as Cylinder can
    // add to it; the caller has to run Finish.
    auto m = std::make_shared<Mesh>();
    m->SetName(name);
    segments = std::max(segments, 3);
    size_t rows = profile.size();
    for (size_t r = 0; r < rows; ++r) {
        // The inclusive bound adds a last column at the same place as the first. Without it the
        // strip closing the circle would run u from nearly 1 back to 0 and squeeze the whole
        // texture into one segment.
        for (int s = 0; s <= segments; ++s) {
            float a = static_cast<float>(s) / segments * 2 * Mathf::PI;
            float ca = std::cos(a), sa = std::sin(a);
            Vector3 p{profile[r].x * ca, profile[r].y, profile[r].x * sa};
            Vector3 n = Vector3{pnormals[r].x * ca, pnormals[r].y, pnormals[r].x * sa}.normalized();
            AddVertex(*m, p, n, {static_cast<float>(s) / segments, static_cast<float>(r) / (rows - 1)});
        }
    }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            AddTri(*m, a, c, d);
            AddTri(*m, a, d, b);
        }
    // Drop triangles that collapsed at the poles.
    std::vector<uint32_t> kept;
    // A pole row puts all its vertices at practically one point, so one triangle of each quad
    // there has no area. Near-zero cross products are filtered by size because the cosine at a
    // pole is not exactly 0 in floating point.
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
        Vector3 f = Vector3::Cross(m->vertices[m->triangles[t + 1]] - m->vertices[m->triangles[t]],
                                   m->vertices[m->triangles[t + 2]] - m->vertices[m->triangles[t]]);
        if (f.sqrMagnitude() > 1e-14f)
            kept.insert(kept.end(), m->triangles.begin() + static_cast<long>(t),
                        m->triangles.begin() + static_cast<long>(t) + 3);
    }
    m->triangles = std::move(kept);
    OrientToNormals(*m);
    return m;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    // Two rings are the least that give the profile any width: the rows are then the bottom pole,
    // the equator and the top pole. The angle runs from -90 to 90 degrees, and its cosine and sine
    // serve as both profile point and normal.
    rings = std::max(rings, 2);
    std::vector<Vector2> prof, nrm;
    for (int r = 0; r <= rings; ++r) {
        float a = -Mathf::PI / 2 + Mathf::PI * r / rings;
        prof.push_back({std::cos(a) * radius, std::sin(a) * radius});
        nrm.push_back({std::cos(a), std::sin(a)});
    }
    auto m = Lathe(prof, nrm, segments, "Sphere");
    Finish(*m);
    return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    // Half the length of the straight part. Radius 0.5 and height 2 give 0.5, so the cap centres
    // sit at y = -0.5 and 0.5 and the ends at -1 and 1. A height below twice the radius is clamped
    // to 0 and gives a plain sphere.
    float half = std::max(height * 0.5f - radius, 0.0f);
    int cap = std::max(segments / 4, 2);
    std::vector<Vector2> prof, nrm;
    for (int r = 0; r <= cap; ++r) {
        float a = -Mathf::PI / 2 + Mathf::PI / 2 * r / cap;
        prof.push_back({std::cos(a) * radius, -half + std::sin(a) * radius});
        nrm.push_back({std::cos(a), std::sin(a)});
    }
    // This half starts with its own equator row, so the strip between the two equators forms the
    // straight wall. With half at 0 the rows coincide and Lathe drops the flat triangles between
    // them.
    for (int r = 0; r <= cap; ++r) {
        float a = Mathf::PI / 2 * r / cap;
        prof.push_back({std::cos(a) * radius, half + std::sin(a) * radius});
        nrm.push_back({std::cos(a), std::sin(a)});
    }
    auto m = Lathe(prof, nrm, segments, "Capsule");
    Finish(*m);
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    float h = height * 0.5f;
    auto m = Lathe({{radius, -h}, {radius, h}}, {{1, 0}, {1, 0}}, segments, "Cylinder");
    // Caps.
    for (int side = 0; side < 2; ++side) {
        float y = side ? h : -h;
        Vector3 n{0, side ? 1.0f : -1.0f, 0};
        // Caps use their own vertices instead of the wall's end rows, because the rim needs a
        // vertical normal here and a horizontal one on the wall.
        uint32_t center = AddVertex(*m, {0, y, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            float a = static_cast<float>(s) / segments * 2 * Mathf::PI;
            AddVertex(*m, {radius * std::cos(a), y, radius * std::sin(a)}, n,
                      {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        // Both caps are wound alike, which is right for the bottom only; OrientToNormals turns the
        // top one over.
        for (int s = 0; s < segments; ++s) AddTri(*m, center, center + 1 + s, center + 2 + s);
    }
    OrientToNormals(*m);
    Finish(*m);
    return m;
}

// Lays a grid over each face of the sharp box, then pulls every grid point onto the rounded
// surface. Neighbouring faces use the same samples along a shared edge, so their points land in
// the same place and no gap opens.
std::shared_ptr<Mesh> Mesh::RoundedBox(Vector3 size, float radius, int cornerSegments) {
    auto m = std::make_shared<Mesh>();
    m->SetName("RoundedBox");
    Vector3 h = size * 0.5f;
    // Beyond half the smallest side the inner box would turn inside out. The size must not be
    // negative, since std::clamp needs its low bound to be no greater than its high one.
    float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    int cs = std::max(cornerSegments, 1);
    // Sample coordinates along one axis of half-size e: dense near the ends.
    auto samples = [&](float e) {
        std::vector<float> v;
        float inner = e - r;
        // Runs from -e in to -inner, with cosine steps so that the points fall at even angles on
        // the arc. For e = 0.5, r = 0.1 and one segment the full list is -0.5, -0.4, 0.4, 0.5,
        // leaving a single wide cell for the flat middle.
        for (int k = 0; k <= cs; ++k) v.push_back(-inner - r * std::cos(Mathf::PI / 2 * k / cs));
        if (inner > 1e-6f)
            v.push_back(inner);
        else
            v.back() = 0;  // the two arcs meet in the middle
        for (int k = cs - 1; k >= 0; --k) v.push_back(inner + r * std::cos(Mathf::PI / 2 * k / cs));
        return v;
    };
    const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    Vector3 inner{h.x - r, h.y - r, h.z - r};
    for (auto n : normals) {
        Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        Vector3 right = Vector3::Cross(up, n);
        auto axisHalf = [&](Vector3 a) {
            return std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z;
        };
        auto su = samples(axisHalf(right)), sv = samples(axisHalf(up));
        float depth = axisHalf(n);
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (size_t j = 0; j < sv.size(); ++j)
            for (size_t i = 0; i < su.size(); ++i) {
                Vector3 p = right * su[i] + up * sv[j] + n * depth;
                // The nearest point of the inner box is the centre of the rounding, and the
                // surface lies r away from it along d. For a unit cube with r = 0.1 the corner
                // (0.5, 0.5, 0.5) has c = (0.4, 0.4, 0.4) and ends near 0.458 on each axis; in the
                // flat middle d is r along the normal and the point does not move.
                Vector3 c{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                          std::clamp(p.z, -inner.z, inner.z)};
                Vector3 d = p - c;
                Vector3 nn = d.sqrMagnitude() > 1e-12f ? d.normalized() : n;
                Vector3 pos = r > 0 ? c + nn * r : p;
                float u = (su[i] / axisHalf(right) + 1) * 0.5f, v = (sv[j] / axisHalf(up) + 1) * 0.5f;
                AddVertex(*m, pos, nn, {u, v});
            }
        uint32_t w = static_cast<uint32_t>(su.size());
        for (uint32_t j = 0; j + 1 < sv.size(); ++j)
            for (uint32_t i = 0; i + 1 < w; ++i) {
                uint32_t a = base + j * w + i;
                AddTri(*m, a, a + 1, a + w + 1);
                AddTri(*m, a, a + w + 1, a + w);
            }
    }
    OrientToNormals(*m);
    Finish(*m);
    return m;
}

std::shared_ptr<Mesh> Mesh::Primitive(const std::string& name) {
    // Every filter naming a primitive builds it on Awake, and a filter's mesh
    // is its own to change: each shape is built once, then copied out.
    using Build = std::shared_ptr<Mesh> (*)();
    // Lambdas are needed because a plain function pointer would lose the default arguments of the
    // builders.
    static const std::pair<const char*, Build> kShapes[] = {
        {"Quad", [] { return Quad(); }},       {"Cube", [] { return Cube(); }},
        {"Sphere", [] { return Sphere(); }},   {"Cylinder", [] { return Cylinder(); }},
        {"Capsule", [] { return Capsule(); }},
    };
    constexpr size_t kCount = std::size(kShapes);
    static std::mutex m;
    static std::shared_ptr<const Mesh> built[kCount];  // never handed out
    size_t i = 0;
    while (i < kCount && name != kShapes[i].first) ++i;
    if (i == kCount) return nullptr;

    // Covers both the first build and the copy. A builder runs while the lock is held, so it must
    // not call Primitive itself: std::mutex is not recursive.
    std::lock_guard lock(m);
    if (!built[i]) built[i] = kShapes[i].second();
    const Mesh& b = *built[i];
    auto out = std::make_shared<Mesh>();
    // The copy is made member by member, so a new data member of Mesh has to be added here or
    // named primitives will lack it.
    out->SetName(b.name());
    out->vertices = b.vertices;
    out->normals = b.normals;
    out->tangents = b.tangents;
    out->uv = b.uv;
    out->colors = b.colors;
    out->triangles = b.triangles;
    out->subMeshes = b.subMeshes;
    out->bounds_ = b.bounds_;
    out->version_ = b.version_;
    return out;
}

// ---- extrusion -----------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::ExtrudedPolygon(const std::vector<Vector2>& outlineIn, float depth, float bevel,
                                            int bevelSegments) {
    std::vector<Vector2> P = Clean(outlineIn);
    // Returns nullptr for outlines with fewer than three distinct points, next to no area or edges
    // that cross. Cleaning comes first so that repeated points do not produce zero-length edges,
    // which have no direction.
    if (P.size() < 3 || std::fabs(PolygonArea(P)) < 1e-8f || !IsSimple(P)) return nullptr;
    // The outward normals, the miters and the side winding below all assume counter-clockwise
    // order.
    if (PolygonArea(P) < 0) std::reverse(P.begin(), P.end());
    const size_t n = P.size();
    depth = std::max(depth, 1e-4f);

    // Edge directions and outward normals (counter-clockwise outline: outward is to the right).
    std::vector<Vector2> dir(n), out(n);
    float minEdge = std::numeric_limits<float>::max();
    Vector2 lo = P[0], hi = P[0];
    for (size_t i = 0; i < n; ++i) {
        Vector2 e = P[(i + 1) % n] - P[i];
        minEdge = std::min(minEdge, e.magnitude());
        dir[i] = e.normalized();
        // The edge direction turned a quarter clockwise: the bottom edge of a square runs along
        // (1, 0) and gets the outward normal (0, -1).
        out[i] = {dir[i].y, -dir[i].x};
        lo = {std::min(lo.x, P[i].x), std::min(lo.y, P[i].y)};
        hi = {std::max(hi.x, P[i].x), std::max(hi.y, P[i].y)};
    }
    // A bevel wider than a fraction of the shortest edge would fold the outline.
    float b = std::clamp(bevel, 0.0f, std::min(minEdge * 0.3f, depth * 0.45f));
    int segs = b > 0 ? std::clamp(bevelSegments, 1, kMaxBevelSegments) : 0;

    // Per-vertex miter direction (outward) and how far it reaches per unit inset.
    std::vector<Vector2> miter(n);
    std::vector<float> miterLen(n);
    for (size_t i = 0; i < n; ++i) {
        // Moving a corner in by 1 / cosHalf along the miter moves both its edges in by exactly 1,
        // so they stay parallel to the originals. At a square corner cosHalf is 0.707 and the
        // length 1.414. Very sharp corners are capped at 4 so that they do not shoot across the
        // shape.
        Vector2 a = out[(i + n - 1) % n], c = out[i];
        Vector2 m = (a + c).normalized();
        float cosHalf = Vector2::Dot(m, c);
        miter[i] = m;
        miterLen[i] = std::min(1.0f / std::max(cosHalf, 0.25f), 4.0f);
    }
    // Rings from the front face (z = -depth/2) to the back: inset and z per ring,
    // and the blend of the side normal with the face normal.
    struct Ring {
        float inset, z, side, face;  // normal = out * side + (0,0,face)
    };
    std::vector<Ring> rings;
    const float hz = depth * 0.5f;
    if (segs == 0) {
        rings.push_back({0, -hz, 1, 0});
        rings.push_back({0, hz, 1, 0});
    } else {
        // Each bevel is a quarter circle: t = 0 is the rim of the cap, inset by b and facing along
        // z, and t = 90 degrees is the full outline facing outward. The second loop counts down to
        // mirror the first, so the rings run steadily from front to back.
        for (int k = 0; k <= segs; ++k) {
            float t = Mathf::PI / 2 * k / segs;
            rings.push_back({b * (1 - std::sin(t)), -hz + b * (1 - std::cos(t)), std::sin(t), -std::cos(t)});
        }
        for (int k = segs; k >= 0; --k) {
            float t = Mathf::PI / 2 * k / segs;
            rings.push_back({b * (1 - std::sin(t)), hz - b * (1 - std::cos(t)), std::sin(t), std::cos(t)});
        }
    }
    auto ringPoint = [&](size_t i, const Ring& r) { return P[i] - miter[i] * (r.inset * miterLen[i]); };

    // Both axes are divided by the larger side, so the texture keeps its proportions on long
    // shapes. The side strips divide by the same value, which gives them the same texture scale as
    // the caps.
    float extent = std::max({hi.x - lo.x, hi.y - lo.y, 1e-4f});
    auto capUV = [&](Vector2 p) { return Vector2{(p.x - lo.x) / extent, (p.y - lo.y) / extent}; };

    auto m = std::make_shared<Mesh>();
    m->SetName("ExtrudedPolygon");

    // Caps.
    std::vector<Vector2> capFront(n);
    for (size_t i = 0; i < n; ++i) capFront[i] = ringPoint(i, rings.front());
    // The front and back rings have the same inset, so one triangulation fits both caps. It runs
    // on the inset outline, which is the shape really drawn, and an empty result gives up on the
    // whole mesh.
    std::vector<uint32_t> tris = TriangulatePolygon(capFront);
    if (tris.empty()) return nullptr;
    for (int side = 0; side < 2; ++side) {
        const Ring& r = side == 0 ? rings.front() : rings.back();
        Vector3 nrm{0, 0, side == 0 ? -1.0f : 1.0f};
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (size_t i = 0; i < n; ++i) {
            Vector2 p = ringPoint(i, r);
            Vector2 uv = capUV(p);
            if (side == 1) uv.x = 1 - uv.x;  // the back reads the right way round from behind
            AddVertex(*m, {p.x, p.y, r.z}, nrm, uv);
        }
        for (size_t t = 0; t < tris.size(); t += 3) {
            // Triangulation is counter-clockwise in x-y, which faces +z.
            if (side == 1)
                AddTri(*m, base + tris[t], base + tris[t + 1], base + tris[t + 2]);
            else
                AddTri(*m, base + tris[t], base + tris[t + 2], base + tris[t + 1]);
        }
    }

    // Sides: one strip per edge; normals are shared across gentle corners so
    // round outlines shade smoothly, and kept per edge at sharp ones.
    const float smoothCos = std::cos(35 * Mathf::Deg2Rad);
    std::vector<bool> smooth(n);
    // A corner is smooth when its two edge normals differ by less than 35 degrees. A regular
    // 12-gon turns 30 degrees per corner and shades as round; a square turns 90 and keeps its
    // edges.
    for (size_t i = 0; i < n; ++i) smooth[i] = Vector2::Dot(out[(i + n - 1) % n], out[i]) > smoothCos;
    float perimeter = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        float len = (P[j] - P[i]).magnitude();
        // At a smooth corner both adjoining strips use the miter as their normal, so the shading
        // matches across the seam. The vertices are still separate for each strip.
        Vector2 na = smooth[i] ? miter[i] : out[i];
        Vector2 nb = smooth[j] ? miter[j] : out[i];
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        float v = 0;
        for (size_t k = 0; k < rings.size(); ++k) {
            const Ring& r = rings[k];
            // v follows the length of the bevel curve, not z alone, so the texture is not
            // stretched over the rounded part.
            if (k > 0) v += std::hypot(rings[k].z - rings[k - 1].z, rings[k].inset - rings[k - 1].inset);
            Vector2 pa = ringPoint(i, r), pb = ringPoint(j, r);
            Vector3 nA = Vector3{na.x * r.side, na.y * r.side, r.face}.normalized();
            Vector3 nB = Vector3{nb.x * r.side, nb.y * r.side, r.face}.normalized();
            AddVertex(*m, {pa.x, pa.y, r.z}, nA, {perimeter / extent, v / extent});
            AddVertex(*m, {pb.x, pb.y, r.z}, nB, {(perimeter + len) / extent, v / extent});
        }
        for (uint32_t k = 0; k + 1 < rings.size(); ++k) {
            uint32_t a = base + 2 * k, bb = a + 1, c = a + 3, d = a + 2;  // A_r, B_r, B_r+1, A_r+1
            AddTri(*m, a, bb, c);
            AddTri(*m, a, c, d);
        }
        perimeter += len;
    }
    Finish(*m);
    return m;
}

// ---- files ---------------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::FromJson(const Json& j) {
    // Accepts keys in any order but refuses unknown ones, so a misspelt field fails instead of
    // being ignored. A failure to read a value is thrown again with the field's name in front.
    if (!j.is_object()) throw LoadError("expected a mesh object {\"vertices\": ..., \"triangles\": ...}");
    auto m = std::make_shared<Mesh>();
    LoadContext ctx;
    bool haveTris = false, haveVerts = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        try {
            if (k == "vertices") {
                FieldCodec<std::vector<Vector3>>::Read(it.value(), m->vertices, ctx);
                haveVerts = true;
            } else if (k == "normals") {
                FieldCodec<std::vector<Vector3>>::Read(it.value(), m->normals, ctx);
            } else if (k == "uv") {
                FieldCodec<std::vector<Vector2>>::Read(it.value(), m->uv, ctx);
            } else if (k == "colors") {
                FieldCodec<std::vector<Color>>::Read(it.value(), m->colors, ctx);
            } else if (k == "triangles") {
                FieldCodec<std::vector<uint32_t>>::Read(it.value(), m->triangles, ctx);
                haveTris = true;
            } else if (k == "subMeshes") {
                std::vector<std::array<uint32_t, 2>> s;
                FieldCodec<std::vector<std::array<uint32_t, 2>>>::Read(it.value(), s, ctx);
                // Each pair is a start and a count into the triangle index list, counted in
                // indices, so a cube drawn as one range is [0, 36].
                for (auto& e : s) m->subMeshes.push_back({e[0], e[1]});
            } else {
                throw LoadError("unknown field '" + k + "'");
            }
        } catch (const LoadError& e) {
            std::string what = e.what();
            if (what.rfind("unknown field", 0) == 0) throw;
            throw LoadError("field '" + k + "': " + what);
        }
    }
    if (!haveVerts) throw LoadError("field 'vertices': missing");
    if (!haveTris) throw LoadError("field 'triangles': missing");
    // Checked before anything is derived: RecalculateNormals and RecalculateTangents silently skip
    // bad indices, and a wrong uv count would just clear the tangents, so the mistake would go
    // unreported.
    if (std::string bad = m->Validate(); !bad.empty()) throw LoadError(bad);
    // Normals are filled in only if the file gave none, and before the tangents, which need them.
    if (m->normals.empty()) m->RecalculateNormals();
    m->RecalculateTangents();
    m->RecalculateBounds();
    return m;
}

}  // namespace engine
