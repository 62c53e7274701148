// The content the build generates (tools/gen): every texture and sound the
// configuration records name is there, loads through the asset loader from
// the generated root, and has sane sizes and real content.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/Render.h"
#include "support/runtime_test.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The source tree holds the configuration records and materials, the other root what the build
// made. They are kept apart so that Generated can tell which of the two a file lies in.
const fs::path kAssets = STACKGAME_ASSET_DIR;
const fs::path kGenerated = STACKGAME_GENERATED_DIR;

// A mono Ogg Vorbis file's samples as 16-bit values; empty when it is not one.
std::vector<int> DecodeOgg(const fs::path& file) {
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) return {};
    std::vector<int> s;
    // A file with more than one channel gives an empty list too, which the sound test then reports
    // as a failure.
    if (ov_info(&vf, -1)->channels == 1) {
        char buf[8192];
        int section = 0;
        long n;
        // Asks for signed 16-bit samples, low byte first. The result is the number of bytes
        // filled, which may be less than the buffer; 0 at the end or a negative error stops the
        // loop. The low byte is masked so that its sign does not spill into the high one: bytes FF
        // FE give -257.
        while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0)
            for (long i = 0; i + 1 < n; i += 2)
                s.push_back(static_cast<int16_t>((buf[i] & 0xFF) | buf[i + 1] << 8));
    }
    ov_clear(&vf);
    return s;
}

// Comments in the text are skipped. A file that cannot be read leaves an empty text, on which the
// parser throws, so the test fails instead of going on with no data.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str(), nullptr, true, true);
}

// The resource paths that the entries of a configuration list give in `fields`.
std::vector<std::string> Named(const char* cfg, const char* list, std::vector<const char*> fields) {
    // Keys are looked up with at(), which throws when one is missing, so a renamed list or field
    // fails the test. A path named by two entries comes out twice.
    Json doc = ReadJson(kAssets / "Resources/Game/Cfg" / cfg);
    std::vector<std::string> out;
    for (auto& e : doc.at("data").at(list))
        for (auto f : fields) out.push_back(e.at(f).get<std::string>());
    return out;
}

// The file below Resources/ that a resource path names.
std::string BelowResources(const std::string& path) {
    // The 10 is the length of "Resources/": "Assets/Resources/Game/Sound/crash" becomes
    // "Game/Sound/crash", and a path without that part is returned as it is.
    size_t at = path.find("Resources/");
    return at == std::string::npos ? path : path.substr(at + 10);
}

// What Measure finds in a picture. meanAlpha runs from 0 to 1 over all pixels; lumaSpread is the
// standard deviation of brightness on the 0 to 255 scale and, like distinct, covers just the
// pixels that are at least half opaque.
struct Stats {
    double meanAlpha = 0, lumaSpread = 0;
    int distinct = 0;
    bool transparentCorner = false;
};

// Reads the pixels as four bytes each, red, green, blue and alpha. The texture needs at least one
// pixel, since the corner is read and the pixel count divided by without a check.
Stats Measure(const Texture& t) {
    Stats s;
    double sum = 0, sum2 = 0, n = 0;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < t.pixels.size(); i += 4) {
        const uint8_t* p = &t.pixels[i];
        s.meanAlpha += p[3];
        // Faint pixels have already counted towards the mean alpha, but their colour hardly shows,
        // so it must not pass for shading.
        if (p[3] < 128) continue;
        double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
        sum += l, sum2 += l * l, ++n;
        // The cap keeps the set small on large pictures; the highest number a test asks for is
        // 200.
        if (colours.size() < 4096) colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
    s.meanAlpha /= 255.0 * (t.pixels.size() / 4);
    // The mean of the squares less the square of the mean: brightness 100 and 110 give 11050 -
    // 11025 = 25, a spread of 5. Rounding can take a flat picture just below zero, which the
    // maximum keeps from the square root.
    s.lumaSpread = n > 0 ? std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n))) : 0;
    s.distinct = static_cast<int>(colours.size());
    s.transparentCorner = t.pixels[3] == 0;
    return s;
}

// Loads from both roots and collects the errors logged meanwhile. The tests end by expecting that
// list to be empty, so a load that logs an error fails even when it returns something.
class GeneratedAssetsTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        RegisterRenderComponents();
        AudioClip::RegisterLoaders();
        Assets::ClearRoots();
        Assets::SetRoot(kAssets.string());
        Assets::AddRoot(kGenerated.string());
        token_ = Debug::AddLogHandler([this](const std::string& msg, const std::string&, LogType type) {
            if (type == LogType::Error) errors_.push_back(msg);
        });
    }
    // The handler holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { Debug::RemoveLogHandler(token_); }
    // Loads a named texture and checks it came from the generated root.
    std::shared_ptr<engine::Texture> Generated(const std::string& path) {
        std::string below = BelowResources(path);
        EXPECT_TRUE(fs::is_regular_file(kGenerated / "Resources" / below)) << below << " was not generated";
        // Generated content is never kept in the source tree.
        EXPECT_FALSE(fs::exists(kAssets / "Resources" / below)) << below << " is in the source tree";
        auto t = Assets::Load<engine::Texture>(path);
        // A function that returns a value cannot use ASSERT, so a failed load is recorded and null
        // returned; the callers' loops then skip that name and go on with the next.
        EXPECT_NE(t, nullptr) << path;
        return t;
    }
    std::vector<std::string> errors_;
    int token_ = 0;
};

TEST_F(GeneratedAssetsTest, BackgroundsArePortraitSoftGradientsWithShapes) {
    auto names = Named("TaskCfg.asset", "taskStructs", {"bgTexture"});
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(names.empty());
    for (auto& name : names) {
        auto t = Generated(name);
        if (!t) continue;
        EXPECT_GE(t->width, 360) << name;
        EXPECT_GT(t->height, t->width) << name;
        Stats s = Measure(*t);
        EXPECT_GT(s.meanAlpha, 0.999) << name << ": a background is opaque";
        EXPECT_GT(s.distinct, 200) << name << ": a gradient with shapes, not a flat fill";
        // Top and bottom differ: a vertical gradient.
        Color top = t->GetPixel(2, 2), bottom = t->GetPixel(2, t->height - 3);
        // Both samples lie in one column, two pixels in from either end, so only height sets them
        // apart. The channel differences are added up: 0.05 in each makes 0.15 and passes.
        EXPECT_GT(std::fabs(top.r - bottom.r) + std::fabs(top.g - bottom.g) + std::fabs(top.b - bottom.b),
                  0.1f)
            << name;
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GeneratedAssetsTest, PicturesAreShapesOnTransparentSquares) {
    std::vector<std::string> names = Named("BrickSkinCfg.asset", "brickSkin", {"skinIcon", "showSkinIcon"});
    for (auto& n : Named("PlayerSkinCfg.asset", "playerSkin", {"skinIcon", "showSkinIcon"}))
        names.push_back(n);
    for (auto& n : Named("PolyPathCfg.asset", "polyStructs", {"iconPoly"})) names.push_back(n);
    ASSERT_GT(names.size(), 40u);
    for (auto& name : names) {
        auto t = Generated(name);
        if (!t) continue;
        EXPECT_EQ(t->width, t->height) << name;
        EXPECT_GE(t->width, 64) << name;
        EXPECT_LE(t->width, 512) << name;
        Stats s = Measure(*t);
        EXPECT_TRUE(s.transparentCorner) << name;
        EXPECT_GT(s.meanAlpha, 0.08) << name << ": the shape fills a fair part of the square";
        EXPECT_LT(s.meanAlpha, 0.95) << name;
        // Measured without the transparent surroundings, so the spread comes from the shape
        // itself.
        EXPECT_GT(s.lumaSpread, 6) << name << ": shaded, not flat";
        Color centre = t->GetPixel(t->width / 2, t->height / 2);
        EXPECT_GT(centre.a, 0.9f) << name << ": the shape sits in the middle";
    }
    // A big picture and its icon show the same thing at two sizes.
    const Json skins = ReadJson(kAssets / "Resources/Game/Cfg/PlayerSkinCfg.asset");
    for (auto& e : skins.at("data").at("playerSkin")) {
        auto small = Assets::Load<engine::Texture>(e.at("skinIcon").get<std::string>());
        auto big = Assets::Load<engine::Texture>(e.at("showSkinIcon").get<std::string>());
        ASSERT_TRUE(small && big);
        EXPECT_LT(small->width, big->width);
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GeneratedAssetsTest, BrickSkinNormalMapsAreUnitNormalsThatTileAndDiffer) {
    auto names = Named("BrickSkinCfg.asset", "brickSkin", {"skin"});
    ASSERT_FALSE(names.empty());
    std::vector<std::vector<uint8_t>> seen;
    for (auto& name : names) {
        auto t = Generated(name);
        if (!t) continue;
        EXPECT_EQ(t->width, t->height) << name;
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 192 & 191
        // is 128.
        EXPECT_EQ(t->width & (t->width - 1), 0) << name << ": a power of two, for mipmaps and tiling";
        const int w = t->width, h = t->height;
        // Maps each byte from 0..255 to -1..1. No byte gives exactly 0: 128 comes out as about
        // 0.004.
        auto normal = [&](int x, int y) {
            const uint8_t* p = &t->pixels[(static_cast<size_t>(y) * w + x) * 4];
            return Vector3{p[0] / 127.5f - 1, p[1] / 127.5f - 1, p[2] / 127.5f - 1};
        };
        int bad = 0, tilted = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Vector3 n = normal(x, y);
                float len = n.magnitude();
                // The 3% leeway takes up the rounding of each component to a byte.
                if (len < 0.97f || len > 1.03f || n.z <= 0) ++bad;
                // A z below 0.985 means the normal leans about ten degrees or more away from
                // straight out.
                if (n.z < 0.985f) ++tilted;
            }
        EXPECT_EQ(bad, 0) << name << ": every pixel is a unit normal facing out";
        EXPECT_GT(tilted, w * h / 20) << name << ": a relief, not a flat map";
        // Seamless: the wrap from the last column (row) to the first is no
        // rougher than an ordinary step inside the map.
        auto diff = [&](int x0, int y0, int x1, int y1) {
            Vector3 a = normal(x0, y0), b = normal(x1, y1);
            return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
        };
        double seamX = 0, seamY = 0, inner = 0;
        // One index serves rows and columns alike because the map is square. Each turn adds two
        // inner steps, one across the middle column and one across the middle row, so the sum is
        // halved below to compare with a single seam.
        for (int i = 0; i < w; ++i) {
            seamX += diff(w - 1, i, 0, i);
            seamY += diff(i, h - 1, i, 0);
            inner += diff(w / 2 - 1, i, w / 2, i) + diff(i, h / 2 - 1, i, h / 2);
        }
        inner /= 2;
        // The second term is an allowance of 0.02 a pixel, so that a map smooth at its middle is
        // not held to a perfect seam: with a width of 256 and no inner difference, the seam may
        // still add up to 5.12.
        EXPECT_LE(seamX, inner * 2.5 + w * 0.02) << name << ": seam between the right and left edges";
        EXPECT_LE(seamY, inner * 2.5 + w * 0.02) << name << ": seam between the bottom and top edges";
        for (auto& other : seen) EXPECT_NE(other, t->pixels) << name << " repeats another skin's pattern";
        seen.push_back(t->pixels);
    }
    EXPECT_TRUE(errors_.empty());
}

// Each seat's bricks (and its competitor's body) wear a pattern of their own
// as well as a colour: grey marks on white that the colour multiplies, so the
// seats stay apart in grey.
TEST_F(GeneratedAssetsTest, EverySeatWearsAPatternOfItsOwn) {
    constexpr int kSeats = 4;
    std::vector<std::shared_ptr<Texture>> patterns;
    for (int seat = 0; seat < kSeats; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        auto brick =
            Assets::Load<Material>("Game/Materials/ColorMaterial/ColorMaterial " + std::to_string(seat));
        auto body = Assets::Load<Material>("Game/Materials/ColorMaterial/Cabines " + std::to_string(seat));
        ASSERT_TRUE(brick && body);
        std::shared_ptr<Texture> t = brick->GetTexture("_MainTex");
        ASSERT_TRUE(t) << "no pattern";
        // The material's record is read as plain JSON to get the texture's path, which Generated
        // can then check on disk. The comparison is of pointers: the loader must hand out the very
        // texture the material holds.
        Json file = ReadJson(kAssets / "Resources/Game/Materials/ColorMaterial" /
                             ("ColorMaterial " + std::to_string(seat) + ".mat"));
        EXPECT_EQ(Generated(file.at("textures").at("_MainTex").get<std::string>()), t);
        EXPECT_EQ(body->GetTexture("_MainTex"), t) << "the competitor wears its bricks' pattern";
        EXPECT_EQ(t->width, t->height);
        EXPECT_GE(t->width, 128);
        int marks = 0, ground = 0, n = t->width * t->height;
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = &t->pixels[static_cast<size_t>(i) * 4];
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 255) << "opaque grey, to multiply the colour";
            // Adds 1 for a true comparison. Greys from 160 to 245 count as neither, so soft edges
            // help neither total; at 128 by 128 the test wants over 2048 marks and over 5461
            // ground pixels.
            marks += p[0] < 160;
            ground += p[0] > 245;
        }
        EXPECT_GT(marks, n / 8) << "marks that show";
        EXPECT_GT(ground, n / 3) << "on a ground that keeps the seat colour";
        for (const auto& other : patterns) {
            // The loop below indexes both pictures by the size of this one, so unequal sizes must
            // stop the test here.
            ASSERT_EQ(other->pixels.size(), t->pixels.size());
            int differ = 0;
            for (size_t i = 0; i < t->pixels.size(); i += 4)
                differ += std::abs(t->pixels[i] - other->pixels[i]) > 60;
            // One channel a pixel is enough, as the patterns are known to be grey by now. Over a
            // sixth of the pixels must differ by more than 60 steps, so a slightly shifted shade
            // is no new pattern.
            EXPECT_GT(differ, n / 6) << "another seat's pattern";
        }
        patterns.push_back(t);
    }
    auto highlight = Assets::Load<Material>("Game/Materials/ColorMaterial/ColorMaterial -1");
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->GetTexture("_MainTex"), nullptr) << "the highlight is plain";
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GeneratedAssetsTest, SoundsAreShortCleanMonoClips) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    } cases[] = {
        {"ClickMusic", 0.03f, 0.3f}, {"TurnDial", 1.2f, 1.8f}, {"buySkin", 0.2f, 1.5f},
        {"showAward", 0.4f, 2.0f},   {"upGrade", 0.3f, 1.6f},  {"gameWin", 0.6f, 2.0f},
        {"useProp", 0.1f, 0.8f},     {"getGold", 0.2f, 1.0f},  {"crash", 0.08f, 0.5f},
        {"showSkin", 0.3f, 1.5f},
    };
    for (auto& c : cases) {
        // The path the game plays sounds by.
        std::string path = std::string("Assets/Resources/Game/Sound/") + c.name;
        // The loaded clip gives the channels, rate and length; the samples are judged from the
        // file, decoded apart from the engine.
        auto clip = Assets::Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(clip->channels(), 1) << c.name;
        EXPECT_EQ(clip->frequency(), 44100) << c.name;
        EXPECT_GE(clip->length(), c.minSeconds) << c.name;
        EXPECT_LE(clip->length(), c.maxSeconds) << c.name;

        // The file itself, decoded: Ogg Vorbis, loud enough, never clipped, starting and ending in silence.
        auto s = DecodeOgg(kGenerated / "Resources/Game/Sound" / (std::string(c.name) + ".ogg"));
        // The average and the first and last samples below need at least one sample.
        ASSERT_FALSE(s.empty());
        int peak = 0;
        double energy = 0;
        // Summed as a double because squares of loud samples soon overflow an int: three of 32500
        // already do.
        for (int v : s) peak = std::max(peak, std::abs(v)), energy += double(v) * v;
        EXPECT_LT(peak, 32500) << c.name << ": no clipping";
        EXPECT_GT(peak, 8000) << c.name << ": loud enough to hear";
        // The root mean square over the whole clip: samples of 10000 in a thousandth of it and
        // silence elsewhere give about 316, too little despite the high peak.
        EXPECT_GT(std::sqrt(energy / s.size()), 500.0) << c.name << ": more than a blip";
        // The coding rings a little into the 5 ms fades; a clip without them starts in the thousands.
        EXPECT_LT(std::abs(s.front()), 500) << c.name << ": starts without a click";
        EXPECT_LT(std::abs(s.back()), 500) << c.name << ": ends without a click";
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GeneratedAssetsTest, UISpritesLoadAndSliceBordersFitThem) {
    const char* sprites[] = {
        "panel",         "button_primary", "button_secondary", "button_round", "button_round_white",
        "coin",          "prop_delete",    "prop_change",      "prop_choose",  "badge",
        "joystick_base", "joystick_knob",  "tip_bubble",       "medal_1",      "medal_2",
        "medal_3",       "medal_4",        "light_ray",        "confetti_0",   "confetti_4",
        "glow_ring"};
    // Keeps the textures for the border checks below. A sprite that failed to load is missing
    // here, and looking it up gives null, which is asserted on before use.
    std::map<std::string, std::shared_ptr<engine::Texture>> loaded;
    for (auto name : sprites) {
        auto t = Generated(std::string("Assets/Resources/Game/Textures/UI/") + name + ".png");
        if (!t) continue;
        Stats s = Measure(*t);
        EXPECT_GT(s.meanAlpha, 0.05) << name;
        loaded[name] = t;
    }
    auto slices = Assets::Load<TextAsset>("Game/Textures/UI/slices");
    ASSERT_NE(slices, nullptr);
    Json doc = Json::parse(slices->text);
    for (const char* name : {"panel", "button_primary", "button_secondary", "badge", "tip_bubble"}) {
        ASSERT_TRUE(doc.contains(name)) << name;
        auto border = doc[name].at("border");
        ASSERT_EQ(border.size(), 4u);
        auto t = loaded[name];
        ASSERT_NE(t, nullptr) << name;
        // The order in the file is left, bottom, right, top.
        int l = border[0], bottom = border[1], r = border[2], top = border[3];
        EXPECT_GT(l, 0) << name;
        // Strictly less, so at least one column is left between the borders: 14 and 15 fit a width
        // of 30 but not one of 29.
        EXPECT_LT(l + r, t->width) << name << ": a stretchable middle column";
        EXPECT_LT(bottom + top, t->height) << name << ": a stretchable middle row";
        // The middle column of a sliced sprite repeats: it may stretch.
        int x = l + 1, y = t->height / 2;
        // Compares the pixels one step inside each end of the middle part: with a width of 64 and
        // borders of 20, that part is columns 20 to 43 and the two are 21 and 42.
        EXPECT_EQ(t->GetPixel(x, y).a, t->GetPixel(t->width - r - 2, y).a) << name;
    }
    // The tip bubble is the dark 70 % one.
    auto tip = loaded["tip_bubble"];
    ASSERT_NE(tip, nullptr);
    Color mid = tip->GetPixel(tip->width / 2, tip->height / 2);
    // The leeway is needed because alpha is stored in a byte: 178 and 179 give 0.698 and 0.702,
    // and nothing gives exactly 0.7.
    EXPECT_NEAR(mid.a, 0.7f, 0.01f);
    EXPECT_LT(mid.r + mid.g + mid.b, 0.05f);
    EXPECT_TRUE(errors_.empty());
}

}  // namespace

// The page's manifest icons: a launcher cuts its own mask (circle, squircle) out
// of them, so they must be opaque with the picture inside the middle 80%.
TEST_F(GeneratedAssetsTest, AppIconsAreOpaqueWithTheStackInsideTheMaskSafeZone) {
    for (int size : {192, 512}) {
        const std::string name =
            "Assets/Resources/Game/Textures/AppIcon/icon-" + std::to_string(size) + ".png";
        auto t = Generated(name);
        if (!t) continue;
        EXPECT_EQ(t->width, size) << name;
        EXPECT_EQ(t->height, size) << name;
        int translucent = 0, brickOutside = 0, brickInside = 0;
        // A tenth off each side, rounded down: 19 of 192 leaves the middle 154 pixels, 51 of 512
        // leaves 410.
        const int margin = size / 10;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = &t->pixels[(static_cast<size_t>(y) * size + x) * 4];
                translucent += p[3] != 255;
                // The sky is blue; the bricks are red, yellow and green.
                const bool brick = p[0] > p[2] + 20 || p[1] > p[2] + 20;
                // The outer frame, as wide as the margin on all four sides. A brick pixel there is
                // counted apart, and a single one fails the icon.
                const bool ring = x < margin || y < margin || x >= size - margin || y >= size - margin;
                (ring ? brickOutside : brickInside) += brick;
            }
        EXPECT_EQ(translucent, 0) << name;
        EXPECT_EQ(brickOutside, 0) << name << ": the stack reaches into the part a mask may cut";
        // Without this a plain sky would pass the checks above; at 192 it asks for more than 3686
        // brick pixels.
        EXPECT_GT(brickInside, size * size / 10) << name << ": the stack is there";
    }
    EXPECT_TRUE(errors_.empty());
}
