// Player skin pictures: the player's figure as the hall shows it, wearing the
// skin. A player skin is a small model mounted on the figure's head; the body
// keeps the player's seat colour and pattern. So the picture is the figure
// prefab (Game/Player.prefab: its seat, body, eyes and cheeks in their
// materials) posed as the hall turns it, with the skin's prefab on its head
// place, drawn through the renderer's lighting. Every skin is framed alike, so
// the figure stands at the same size in every cell of the shop.
#include <memory>

#include "Gen.h"
#include "Lit.h"

namespace gen {

namespace {

constexpr int kSize = 256;
const char* const kFigure = "Game/Player.prefab";
// What the hall does to the figure: the body turned to face the camera and
// tilted a little (its eyes sit on the model's -x side).
const char* const kTurned = "Body/Model";
const Vec3f kHallTurn{0, 270, 20};
const char* const kHead = "Body/Model/PlayerPos";  // where a skin is mounted

}  // namespace

void MakePlayerSkins(Output& out) {
    Json cfg = out.ReadAssetJson("Cfg/PlayerSkinCfg.asset");
    const Json figure = out.ReadAssetJson(kFigure);
    struct Entry {
        std::string big, small;
        Json prefab;
        std::unique_ptr<LitScene> scene;
    };
    std::vector<Entry> entries;
    for (const auto& e : cfg.at("data").at("playerSkin")) {
        Entry entry;
        entry.big = BelowGame(e.at("showSkinIcon").get<std::string>());
        entry.small = BelowGame(e.at("skinIcon").get<std::string>());
        if (auto p = e.find("path"); p != e.end() && p->is_string()) {
            std::string prefab = BelowGame(p->get<std::string>());
            if (out.AssetExists(prefab)) entry.prefab = out.ReadAssetJson(prefab);
        }
        entries.push_back(std::move(entry));
    }
    // One frame for all: the union of every dressed figure.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Entry& e : entries) {
        Pose pose;
        pose.euler[kTurned] = kHallTurn;
        if (e.prefab.is_object()) pose.mounts[kHead] = &e.prefab;
        e.scene = std::make_unique<LitScene>();
        e.scene->Add(out, figure, "Body", pose);
        float a, b, c, d;
        if (!e.scene->Bounds(a, b, c, d)) throw GenError(std::string(kFigure) + ": the figure has no meshes");
        x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
    }
    const float margin = 14, ground = 22;  // room for the shadow under the seat
    const float half = std::max(std::fabs(x0), std::fabs(x1));
    const float scale = std::min((kSize - 2 * margin) / (2 * half), (kSize - margin - ground) / (y1 - y0));
    const float cy = y0 + (kSize * 0.5f - ground) / scale;  // the seat's bottom `ground` px above the edge
    const float feetY = kSize - ground;
    for (Entry& e : entries) {
        Image img(kSize, kSize);
        // A soft shadow on the ground under the seat.
        img.Paint(
            [&](Vec2 p) {
                return (Length(Vec2{(p.x - kSize * 0.5f) / 1.0f, (p.y - feetY - 4) * 3.2f}) -
                        half * scale * 0.8f) /
                       2.2f;
            },
            [](Vec2, float) {
                return RGBA{0.2f, 0.14f, 0.32f, 0.22f};
            },
            8);
        e.scene->Render(img, 0, cy, scale);
        out.Png(e.big, img);
        out.Png(e.small, img.Half());
    }
}

}  // namespace gen
