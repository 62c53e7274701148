// Seat patterns: the albedo of each seat's brick material, grey marks on
// white that the seat colour multiplies, so whose brick is whose still shows
// without telling hues apart. A material under Materials/ColorMaterial whose
// "_MainTex" names Textures/Seat/<pattern>.png asks for that pattern.
//
// Bricks map the texture once across their longer side (a cube shows the
// whole tile, a bar a strip of it), so the marks are drawn a few per tile and
// large enough to read on a brick a fifth of the screen wide.
#include <filesystem>
#include <map>
#include <set>

#include "Gen.h"
#include "Lit.h"

namespace gen {

namespace {

constexpr int kSize = 256;
constexpr float kMark = 0.55f;  // albedo of a mark; the ground is 1

// Signed distance (pixels, negative inside a mark) at pixel centre (x, y).
using Marks = std::function<float(float x, float y)>;

// Distance from t to the nearest multiple of `period`.
float Nearest(float t, float period) {
    return std::fabs(t - period * std::round(t / period));
}

const std::map<std::string, Marks>& Patterns() {
    static const std::map<std::string, Marks> patterns = {
        // Diagonal bands rising to the right.
        {"stripes",
         [](float x, float y) {
             constexpr float period = kSize / 3.0f / 1.41421356f;
             return Nearest((x + y) / 1.41421356f, period) - period * 0.2f;
         }},
        // Round dots on a square grid.
        {"dots",
         [](float x, float y) {
             constexpr float cell = kSize / 4.0f;
             return std::hypot(Nearest(x - cell / 2, cell), Nearest(y - cell / 2, cell)) - cell * 0.24f;
         }},
        // Rows of chevrons pointing up.
        {"chevrons",
         [](float x, float y) {
             constexpr float cell = kSize / 4.0f;
             float zig = Nearest(x - cell / 2, cell);  // 0 at a chevron's tip column, cell/2 between
             return Nearest(y + zig, cell) * 0.7071f - cell * 0.12f;
         }},
        // Rings around the middle.
        {"rings",
         [](float x, float y) {
             constexpr float period = kSize / 5.0f;
             float r = std::hypot(x - kSize / 2.0f, y - kSize / 2.0f);
             return Nearest(r - period / 2, period) - period * 0.2f;
         }},
    };
    return patterns;
}

Image Draw(const Marks& marks) {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float k = Mix(1.0f, kMark, Cover(marks(x + 0.5f, y + 0.5f), 1.5f));
            img.Set(x, y, RGBA{k, k, k, 1});
        }
    return img;
}

}  // namespace

std::function<float(float x, float y)> SeatPattern(const std::string& rel) {
    namespace fs = std::filesystem;
    auto it = Patterns().find(fs::path(rel).stem().string());
    if (rel.rfind("Textures/Seat/", 0) != 0 || it == Patterns().end()) return {};
    const Marks marks = it->second;
    return [marks](float x, float y) { return Mix(1.0f, kMark, Cover(marks(x, y), 1.5f)); };
}

void MakeSeatPatterns(Output& out) {
    namespace fs = std::filesystem;
    const std::string folder = "Materials/ColorMaterial";
    const std::string seatTextures = "Textures/Seat/";
    std::set<std::string> wanted;  // paths below Resources/Game
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(out.assets()) / "Resources" / "Game" / folder, ec)) {
        if (e.path().extension() != ".mat") continue;
        Json mat = out.ReadAssetJson(folder + "/" + e.path().filename().string());
        auto textures = mat.find("textures");
        if (textures == mat.end() || !textures->is_object()) continue;
        auto tex = textures->find("_MainTex");
        if (tex == textures->end() || !tex->is_string()) continue;
        std::string rel = BelowGame(tex->get<std::string>());
        if (rel.rfind(seatTextures, 0) == 0) wanted.insert(rel);
    }
    if (ec) throw GenError("cannot list " + folder + ": " + ec.message());
    for (const std::string& rel : wanted) {
        std::string name = fs::path(rel).stem().string();
        auto it = Patterns().find(name);
        if (it == Patterns().end() || fs::path(rel).extension() != ".png")
            throw GenError(rel + ": no seat pattern '" + name + "' (stripes, dots, chevrons, rings)");
        out.Png(rel, Draw(it->second));
    }
}

}  // namespace gen
