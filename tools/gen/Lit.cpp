/*
 * Ray-casts spheres, cylinders and capsules, described by a JSON node tree, into an Image.
 * LitScene::Add walks the tree, multiplies transforms down it and appends one part per drawable
 * node, holding its world transform, the inverse and its material. Render sends parallel rays
 * along +z, carries each into a part's local space for Hit, shades the hit with ShadeStandard and
 * blends the hits far to near. Bounds and Render read whatever the calls to Add have gathered so
 * far, so Add comes first and may be repeated to build up one picture.
 */
#include "Lit.h"

#include <algorithm>
#include <array>
#include <limits>

namespace gen {

namespace {

// The renderer's light when the scene has none (the game's scenes have none):
// its direction, colour times intensity and the two ambient colours.
const Vec3f kLightDirWorld{0.35f, -0.62f, 0.7f};
const RGBA kLightColour{1.0f * 0.75f, 0.97f * 0.75f, 0.92f * 0.75f, 1};
const RGBA kAmbientSky{0.62f, 0.66f, 0.74f, 1};
const RGBA kAmbientGround{0.46f, 0.42f, 0.48f, 1};

// Flips z so that a surface facing the camera, world z = -1, gets z = +1 as the shading expects. y
// stays up here, unlike the y-down normals of the candy shading.
Vec3 ToView(Vec3f w) {
    return {w.x, w.y, -w.z};
}  // the camera looks along +z from in front

// Accepts "#RRGGBB" or "#RRGGBBAA"; another type, length or first character gives the fallback.
RGBA ParseColour(const Json& j, RGBA fallback) {
    if (!j.is_string()) return fallback;
    std::string hex = j.get<std::string>();
    if (hex.size() != 7 && hex.size() != 9) return fallback;
    if (hex[0] != '#') return fallback;
    RGBA c = Hex(hex.substr(0, 7).c_str());
    // The last two digits are alpha: "80" is 128, so 128 / 255 = 0.502. Without them alpha stays
    // at Hex's default of 1.
    if (hex.size() == 9) c.a = static_cast<float>(std::stoi(hex.substr(7, 2), nullptr, 16)) / 255.0f;
    return c;
}

// ---- affine transforms ---------------------------------------------------------

struct Affine {
    std::array<float, 9> a{1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows
    Vec3f t;
    Vec3f Apply(Vec3f p) const {
        return {a[0] * p.x + a[1] * p.y + a[2] * p.z + t.x, a[3] * p.x + a[4] * p.y + a[5] * p.z + t.y,
                a[6] * p.x + a[7] * p.y + a[8] * p.z + t.z};
    }
    // Leaves out the translation, as directions need: moving a part must not bend a ray.
    Vec3f Linear(Vec3f p) const {
        return {a[0] * p.x + a[1] * p.y + a[2] * p.z, a[3] * p.x + a[4] * p.y + a[5] * p.z,
                a[6] * p.x + a[7] * p.y + a[8] * p.z};
    }
    // The right-hand transform acts first, so parent * local takes a point from the node's space
    // through the parent's.
    Affine operator*(const Affine& o) const {
        Affine r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.a[i * 3 + j] = a[i * 3] * o.a[j] + a[i * 3 + 1] * o.a[3 + j] + a[i * 3 + 2] * o.a[6 + j];
        r.t = Apply(o.t);
        return r;
    }
    // Adjugate divided by the determinant. A determinant within 1e-12 of zero sets k to 0, which
    // makes the whole result zero instead of dividing by it.
    Affine Inverse() const {
        const auto& m = a;
        float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                    m[2] * (m[3] * m[7] - m[4] * m[6]);
        float k = std::fabs(det) > 1e-12f ? 1 / det : 0;
        Affine r;
        r.a = {(m[4] * m[8] - m[5] * m[7]) * k, (m[2] * m[7] - m[1] * m[8]) * k,
               (m[1] * m[5] - m[2] * m[4]) * k, (m[5] * m[6] - m[3] * m[8]) * k,
               (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
               (m[3] * m[7] - m[4] * m[6]) * k, (m[1] * m[6] - m[0] * m[7]) * k,
               (m[0] * m[4] - m[1] * m[3]) * k};
        // Solving w = M p + t for p gives M⁻¹ w - M⁻¹ t, so the new translation is the old one
        // through the inverted matrix, negated.
        Vec3f t2 = r.Linear(t);
        r.t = {-t2.x, -t2.y, -t2.z};
        return r;
    }
};

// The engine's Euler angles: z, then x, then y (q = qy * qx * qz).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
};
Quat Euler(Vec3f e) {
    // Degrees to half radians, since a quaternion holds the half angle: 90 degrees about x gives x
    // = w = 0.707.
    const float d = kPi / 180 * 0.5f;
    Quat qx{std::sin(e.x * d), 0, 0, std::cos(e.x * d)}, qy{0, std::sin(e.y * d), 0, std::cos(e.y * d)},
        qz{0, 0, std::sin(e.z * d), std::cos(e.z * d)};
    return qy * qx * qz;
}

// Scale acts first, along the node's own axes, then rotation, then translation.
Affine Trs(Vec3f pos, Vec3f euler, Vec3f scale) {
    Quat q = Euler(euler);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const std::array<float, 9> r{1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                                 2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                                 2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    Affine m;
    // Scaling the columns, not the rows, is what puts the scale before the rotation.
    for (int i = 0; i < 3; ++i) {
        m.a[i * 3 + 0] = r[i * 3 + 0] * scale.x;
        m.a[i * 3 + 1] = r[i * 3 + 1] * scale.y;
        m.a[i * 3 + 2] = r[i * 3 + 2] * scale.z;
    }
    m.t = pos;
    return m;
}

// All or nothing: a missing key, a length other than 3 or one non-number gives the whole fallback,
// never a mix of both.
Vec3f ReadVec(const Json& t, const char* key, Vec3f fallback) {
    auto it = t.find(key);
    if (it == t.end() || !it->is_array() || it->size() != 3) return fallback;
    for (auto& v : *it)
        if (!v.is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Hit treats these as unit shapes around the origin: radius 0.5, with the sphere reaching y =
// -0.5..0.5 and the other two y = -1..1.
enum class Kind { Sphere, Cylinder, Capsule };

}  // namespace

// ---- materials -----------------------------------------------------------------

LitMaterial ReadMaterial(const Output& out, const std::string& rel) {
    // A missing file returns the defaults, and so does a missing or wrongly typed entry for its
    // own field, except where noted below.
    LitMaterial m;
    if (!out.AssetExists(rel)) return m;
    Json j = out.ReadAssetJson(rel);
    if (auto s = j.find("shader"); s != j.end() && s->is_string()) m.shader = s->get<std::string>();
    // Any string other than "Opaque" counts as transparent. Render ignores the colour's alpha
    // unless this is set.
    if (auto b = j.find("blend"); b != j.end() && b->is_string())
        m.transparent = b->get<std::string>() != "Opaque";
    // A colour that is present but malformed becomes white, not the default.
    if (auto c = j.find("color"); c != j.end()) m.color = ParseColour(*c, kWhite);
    if (auto f = j.find("floats"); f != j.end() && f->is_object()) {
        if (auto g = f->find("_Glossiness"); g != f->end() && g->is_number()) m.glossiness = g->get<float>();
        if (auto g = f->find("_BumpScale"); g != f->end() && g->is_number()) m.bumpScale = g->get<float>();
        if (auto g = f->find("_RimPower"); g != f->end() && g->is_number()) m.rimPower = g->get<float>();
    }
    if (auto c = j.find("colors"); c != j.end() && c->is_object())
        if (auto r = c->find("_RimColor"); r != c->end()) m.rim = ParseColour(*r, m.rim);
    if (auto t = j.find("textures"); t != j.end() && t->is_object())
        if (auto tex = t->find("_MainTex"); tex != t->end() && tex->is_string())
            m.mainTex = SeatPattern(BelowGame(tex->get<std::string>()));
    return m;
}

// Expects a unit normal in view space, y up and z to the viewer. Materials with another shader
// name come back unlit.
RGBA ShadeStandard(RGBA albedo, Vec3 n, const LitMaterial& m) {
    if (m.shader != "Standard") return albedo;
    // The constant is the way the light travels, so it is negated to point at the light: (-0.35,
    // 0.62, -0.7), then (-0.35, 0.62, 0.7) in view space, which is up, left and in front.
    const Vec3 L = Normalize(ToView({-kLightDirWorld.x, -kLightDirWorld.y, -kLightDirWorld.z}));
    const Vec3 V{0, 0, 1};
    float ndl = std::max(Dot(n, L), 0.0f);
    // Straight up gives 1 (sky), straight down 0 (ground), and a sideways normal an even mix.
    float t = n.y * 0.5f + 0.5f;
    RGBA amb = Mix(kAmbientGround, kAmbientSky, t);
    Vec3 H = Normalize({L.x + V.x, L.y + V.y, L.z + V.z});
    // Glossiness both tightens and strengthens the highlight: 0.5 gives exponent 52 and strength
    // 0.275, while 0 removes it altogether.
    float sp = std::pow(std::max(Dot(n, H), 0.0f), Mix(8.0f, 96.0f, m.glossiness)) * m.glossiness * 0.55f;
    // Weakest where the surface faces the viewer and strongest at the silhouette; the rim colour's
    // alpha is its strength.
    float rim = m.rim.a * std::pow(1 - std::max(Dot(n, V), 0.0f), m.rimPower);
    // Albedo tints just the ambient and diffuse light. The highlight keeps the light's colour and
    // the rim its own, so both show on a black surface too.
    auto channel = [&](float a, float ambient, float light, float rimC) {
        return Clamp01(a * (ambient + light * ndl) + light * sp + rimC * rim);
    };
    return {channel(albedo.r, amb.r, kLightColour.r, m.rim.r),
            channel(albedo.g, amb.g, kLightColour.g, m.rim.g),
            channel(albedo.b, amb.b, kLightColour.b, m.rim.b), albedo.a};
}

// ---- the scene -------------------------------------------------------------------

struct LitScene::Part {
    Kind kind;
    // toLocal must stay the inverse of toWorld: rays go in through toLocal, and normals come back
    // out through its transpose.
    Affine toWorld, toLocal;
    LitMaterial material;
    float order = 0;  // transparent parts: nearest last
};

// Defined here because Part is complete only from this point, and the vector of parts needs the
// complete type.
LitScene::LitScene() = default;
LitScene::~LitScene() = default;

namespace {

void AddNode(const Output& out, const Json& node, const Affine& parent, const std::string& path,
             const Pose& pose, std::vector<LitScene::Part>& parts);

// The first child of that name, or null. The pointer refers into node, so it lasts no longer than
// node does.
const Json* Child(const Json& node, const std::string& name) {
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (auto& child : *c)
            if (auto n = child.find("name");
                n != child.end() && n->is_string() && n->get<std::string>() == name)
                return &child;
    return nullptr;
}

}  // namespace

namespace {
// Depth first: the node's own part, then its children, then what the pose mounts on it. path holds
// the names joined by '/' and is the key into the pose's rotations and mounts.
void AddNode(const Output& out, const Json& node, const Affine& parent, const std::string& path,
             const Pose& pose, std::vector<LitScene::Part>& parts) {
    Json t = node.value("transform", Json::object());
    if (!t.is_object()) t = Json::object();
    Vec3f euler = ReadVec(t, "localRotation", {});
    // A pose rotation replaces the prefab's own rather than adding to it.
    if (auto it = pose.euler.find(path); it != pose.euler.end()) euler = it->second;
    Affine world = parent * Trs(ReadVec(t, "localPosition", {}), euler, ReadVec(t, "localScale", {1, 1, 1}));
    std::string primitive, material;
    // Primitive and material sit in separate components, so both are gathered before deciding,
    // whichever comes first. Just the first material of the list is used.
    if (auto cs = node.find("components"); cs != node.end() && cs->is_array())
        for (auto& c : *cs) {
            std::string type = c.value("type", "");
            Json f = c.value("fields", Json::object());
            if (!f.is_object()) continue;
            if (type == "MeshFilter" && f.contains("primitive") && f["primitive"].is_string())
                primitive = f["primitive"].get<std::string>();
            if (type == "MeshRenderer" && f.contains("materials") && f["materials"].is_array() &&
                !f["materials"].empty() && f["materials"][0].is_string())
                material = f["materials"][0].get<std::string>();
        }
    // A node without a material or with another primitive draws nothing, but its children are
    // still visited and inherit its transform.
    if (!material.empty() && (primitive == "Sphere" || primitive == "Cylinder" || primitive == "Capsule")) {
        LitScene::Part p;
        p.kind = primitive == "Sphere"     ? Kind::Sphere
                 : primitive == "Cylinder" ? Kind::Cylinder
                                           : Kind::Capsule;
        p.toWorld = world;
        p.toLocal = world.Inverse();
        p.material = ReadMaterial(out, BelowGame(material));
        parts.push_back(std::move(p));
    }
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (auto& child : *c) {
            std::string name = child.value("name", "");
            AddNode(out, child, world, path.empty() ? name : path + "/" + name, pose, parts);
        }
    // The mounted tree hangs from this node like another child, with its own local transform
    // applied on top of world.
    if (auto m = pose.mounts.find(path); m != pose.mounts.end() && m->second)
        AddNode(out, *m->second, world, path + "/" + m->second->value("name", ""), pose, parts);
}
}  // namespace

// from is a '/'-separated path of child names; empty takes the whole prefab. A name that isn't
// found throws before any part is added.
void LitScene::Add(const Output& out, const Json& prefab, const std::string& from, const Pose& pose) {
    const Json* node = &prefab;
    std::string path;
    size_t at = 0;
    while (at < from.size()) {
        size_t slash = from.find('/', at);
        std::string name = from.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        node = Child(*node, name);
        if (!node) throw GenError("no node '" + from + "' in the prefab");
        // The path still counts from the prefab's root, so pose keys are the same whichever node
        // the drawing starts from.
        path = path.empty() ? name : path + "/" + name;
        at = slash == std::string::npos ? from.size() : slash + 1;
    }
    // The starting node stands at the origin with its own rotation and scale.
    Json copy = *node;
    // Erased from a copy, as the prefab is const; ReadVec then falls back to zero. The transforms
    // of the nodes above are left out as well, since the parent passed on is the identity.
    if (copy.contains("transform") && copy["transform"].is_object()) copy["transform"].erase("localPosition");
    AddNode(out, copy, Affine{}, path, pose, parts_);
}

// Encloses the transformed corners of each part's box, so it can be larger than the curved
// outline. An empty scene returns false and leaves the limits inverted, not usable as a box.
bool LitScene::Bounds(float& x0, float& y0, float& x1, float& y1) const {
    x0 = y0 = std::numeric_limits<float>::max();
    x1 = y1 = std::numeric_limits<float>::lowest();
    for (const Part& p : parts_) {
        const float hy = p.kind == Kind::Sphere ? 0.5f : 1.0f;
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the corner: i = 5 (binary 101) is (0.5, -hy, 0.5).
            Vec3f c = p.toWorld.Apply({i & 1 ? 0.5f : -0.5f, i & 2 ? hy : -hy, i & 4 ? 0.5f : -0.5f});
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
    }
    return !parts_.empty();
}

namespace {

// The nearest hit of the local ray o + s d with the unit primitive: s, the
// local normal and the texture coordinates.
bool Hit(Kind kind, Vec3f o, Vec3f d, float& s, Vec3f& n, float& u, float& v) {
    // d need not have unit length; s counts in multiples of it. The helpers below share best, so
    // each replaces an earlier hit only with a nearer one.
    float best = std::numeric_limits<float>::max();
    // Solved in double: a small part's local ray is long, and float loses the roots.
    auto sphere = [&](float cy, float r, float ylo, float yhi) {
        const double qx = o.x, qy = o.y - cy, qz = o.z;
        // Roots of a t² + 2b t + c = 0. From (0, 0, -5) along +z at the unit sphere, a = 1, b = -5
        // and c = 24.75, so disc = 0.25 and t is 4.5 or 5.5.
        const double a = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
        const double b = qx * d.x + qy * d.y + qz * d.z;
        const double c = qx * qx + qy * qy + qz * qz - double(r) * r;
        const double disc = b * b - a * c;
        if (disc < 0) return;
        const double sq = std::sqrt(disc);
        const Vec3f q{o.x, o.y - cy, o.z};
        for (float t : {static_cast<float>((-b - sq) / a), static_cast<float>((-b + sq) / a)}) {
            float y = o.y + t * d.y;
            // Drops roots behind the origin, beyond the best hit or outside the height band. The
            // second root gets its turn when the first is dropped.
            if (t <= 0 || t >= best || y < ylo || y > yhi) continue;
            best = t;
            n = {(q.x + t * d.x) / r, (q.y + t * d.y) / r, (q.z + t * d.z) / r};
            // Longitude: atan2 gives -0.5..0.5 of a turn and Fract wraps the negative half, so
            // -0.25 becomes 0.75. v below runs from 0 at the bottom pole to 1 at the top.
            u = Fract(std::atan2(n.z, n.x) / (2 * kPi));
            v = (std::asin(std::clamp(n.y, -1.0f, 1.0f)) + kPi / 2) / kPi;
            return;
        }
    };
    auto side = [&](float ylo, float yhi) {
        const double a = double(d.x) * d.x + double(d.z) * d.z;
        // A ray parallel to the axis never crosses the wall; it can still meet the caps.
        if (a < 1e-12) return;
        const double b = double(o.x) * d.x + double(o.z) * d.z,
                     c = double(o.x) * o.x + double(o.z) * o.z - 0.25;
        const double disc = b * b - a * c;
        if (disc < 0) return;
        const double sq = std::sqrt(disc);
        for (float t : {static_cast<float>((-b - sq) / a), static_cast<float>((-b + sq) / a)}) {
            float y = o.y + t * d.y;
            if (t <= 0 || t >= best || y < ylo || y > yhi) continue;
            best = t;
            // Times 2 is division by the radius 0.5, which makes the normal unit length.
            n = {(o.x + t * d.x) * 2, 0, (o.z + t * d.z) * 2};
            u = Fract(std::atan2(n.z, n.x) / (2 * kPi));
            v = (y + 1) * 0.5f;
            return;
        }
    };
    // A flat disc at height y facing ny. The hit point must lie within radius 0.5, and x and z
    // serve directly as texture coordinates.
    auto cap = [&](float y, float ny) {
        if (std::fabs(d.y) < 1e-12f) return;
        float t = (y - o.y) / d.y;
        float x = o.x + t * d.x, z = o.z + t * d.z;
        if (t <= 0 || t >= best || x * x + z * z > 0.25f) return;
        best = t;
        n = {0, ny, 0};
        u = 0.5f + x;
        v = 0.5f + z;
    };
    switch (kind) {
        case Kind::Sphere:
            sphere(0, 0.5f, -1, 1);
            break;
        case Kind::Cylinder:
            side(-1, 1);
            cap(1, 1);
            cap(-1, -1);
            break;
        case Kind::Capsule:
            // The wall covers the middle, and each end sphere is cut to its outer half; without
            // the bands their inner halves would count as surface.
            side(-0.5f, 0.5f);
            sphere(0.5f, 0.5f, 0.5f, 1);
            sphere(-0.5f, 0.5f, -1, -0.5f);
            break;
    }
    if (best == std::numeric_limits<float>::max()) return false;
    s = best;
    return true;
}

}  // namespace

// (cx, cy) is the world point at the image's centre, scale is pixels per world unit and must not
// be 0, and samples is the grid side per pixel, at least 1.
void LitScene::Render(Image& img, float cx, float cy, float scale, int samples) const {
    const int w = img.width(), h = img.height();
    const Vec3f dir{0, 0, 1};
    struct Found {
        float s;
        RGBA c;
    };
    std::vector<Found> hits;
    // Each part's extent on the picture plane: most rays miss most parts.
    struct Extent {
        float x0, y0, x1, y1;
    };
    std::vector<Extent> extents;
    for (const Part& p : parts_) {
        Extent e{1e9f, 1e9f, -1e9f, -1e9f};
        const float hy = p.kind == Kind::Sphere ? 0.5f : 1.0f;
        for (int i = 0; i < 8; ++i) {
            Vec3f c = p.toWorld.Apply({i & 1 ? 0.5f : -0.5f, i & 2 ? hy : -hy, i & 4 ? 0.5f : -0.5f});
            e = {std::min(e.x0, c.x), std::min(e.y0, c.y), std::max(e.x1, c.x), std::max(e.y1, c.y)};
        }
        extents.push_back(e);
    }
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    float fx = px + (sx + 0.5f) / samples, fy = py + (sy + 0.5f) / samples;
                    // World y runs up and rows run down, hence the minus. With scale 100, a sample
                    // 50 pixels right of centre starts at cx + 0.5. Surfaces nearer than z = -5
                    // lie behind the origin and are not hit.
                    Vec3f origin{cx + (fx - w * 0.5f) / scale, cy - (fy - h * 0.5f) / scale, -5};
                    // Every hit along the ray, nearest first: the nearest opaque
                    // one, with transparent ones in front blended over it.
                    hits.clear();
                    float opaqueAt = std::numeric_limits<float>::max();
                    for (size_t i = 0; i < parts_.size(); ++i) {
                        const Part& p = parts_[i];
                        const Extent& e = extents[i];
                        if (origin.x < e.x0 || origin.x > e.x1 || origin.y < e.y0 || origin.y > e.y1)
                            continue;
                        float s, u, v;
                        Vec3f n;
                        // The local direction is deliberately not normalised: s then means world
                        // distance along the ray for each part, whatever its scale, and hits of
                        // different parts can be compared.
                        if (!Hit(p.kind, p.toLocal.Apply(origin), p.toLocal.Linear(dir), s, n, u, v))
                            continue;
                        // Transparent hits are kept even behind the current opaque one; the blend
                        // below sorts them out.
                        if (!p.material.transparent && s >= opaqueAt) continue;
                        // Normals go through the inverse transpose.
                        const auto& a = p.toLocal.a;
                        // toLocal is read by columns, its transpose. With y scaled by 0.5, a
                        // normal (0.7, 0.7, 0) becomes (0.7, 1.4, 0), leaning towards the
                        // flattened axis as the squashed surface does.
                        Vec3f wn{a[0] * n.x + a[3] * n.y + a[6] * n.z, a[1] * n.x + a[4] * n.y + a[7] * n.z,
                                 a[2] * n.x + a[5] * n.y + a[8] * n.z};
                        Vec3 vn = Normalize(ToView(wn));
                        // Turns a normal that faces away from the viewer around, so inner faces
                        // are lit as if seen from outside.
                        if (vn.z < 0) vn = {-vn.x, -vn.y, -vn.z};
                        RGBA albedo = p.material.color;
                        if (p.material.mainTex) {
                            // Mesh v runs up; the picture's rows run down.
                            float k = p.material.mainTex(Fract(u) * 256, (1 - Fract(v)) * 256);
                            albedo = {albedo.r * k, albedo.g * k, albedo.b * k, albedo.a};
                        }
                        RGBA c = ShadeStandard(albedo, vn, p.material);
                        if (!p.material.transparent) {
                            // Full alpha lets this hit cover whatever lies behind it, whatever
                            // alpha the material's colour has.
                            opaqueAt = s;
                            c.a = 1;
                        }
                        hits.push_back({s, c});
                    }
                    std::sort(hits.begin(), hits.end(),
                              [](const Found& a, const Found& b) { return a.s > b.s; });
                    float acc[4] = {0, 0, 0, 0};  // premultiplied, far to near
                    for (const Found& f : hits) {
                        // Parts come in no depth order, so hits stored before a nearer opaque one
                        // turned up are dropped here. The opaque hit itself, at equal distance,
                        // stays.
                        if (f.s > opaqueAt) continue;
                        float al = f.c.a;
                        acc[0] = f.c.r * al + acc[0] * (1 - al);
                        acc[1] = f.c.g * al + acc[1] * (1 - al);
                        acc[2] = f.c.b * al + acc[2] * (1 - al);
                        acc[3] = al + acc[3] * (1 - al);
                    }
                    for (int k = 0; k < 4; ++k) sum[k] += acc[k];
                }
            // Samples that hit nothing count as zero, which smooths the outline: 3 solid hits out
            // of 4 give alpha 0.75.
            const float n = 1.0f / (samples * samples);
            float a = sum[3] * n;
            if (a <= 0) continue;
            // Back to straight colour, because Over multiplies by the coverage a again. Pixels
            // with no hit were skipped above and keep what the image held.
            RGBA c{sum[0] * n / a, sum[1] * n / a, sum[2] * n / a, 1};
            img.Over(px, py, c, a);
        }
}

}  // namespace gen
