// Damaged asset files that ask for too much: a tree nested past the builder's
// depth, a bevel, burst, rate or particle cap far beyond any real effect, an
// integer the field cannot hold, a number beyond a float, a tiny picture whose
// header claims a huge one. Each fails its load with one message that names
// the file and the field, instead of a stack overflow, a hang or an
// allocation that cannot succeed. Values at the limits still load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/physics/Physics.h"
#include "engine/render/ExtrudedMesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Render.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A prefab whose root has `levels - 1` generations of single children.
std::string Nested(int levels) {
    // Built with loops, so a tree of 20000 levels costs the test no recursion of its own.
    // Nested(3) gives {"children": [{"children": [{"name": "Leaf"}]}]}: two openings, the leaf,
    // two closings. Just the leaf has a name; the levels above it leave theirs out.
    std::string s;
    for (int i = 1; i < levels; ++i) s += R"({"children": [)";
    s += R"({"name": "Leaf"})";
    for (int i = 1; i < levels; ++i) s += "]}";
    return s;
}

// `n` points round a circle, as an outline's JSON.
std::string Circle(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += (i ? ", [" : "[") + std::to_string(std::cos(6.2831853 * i / n)) + ", " +
             std::to_string(std::sin(6.2831853 * i / n)) + "]";
    return s + "]";
}

// The fields text is pasted in as raw JSON, so a case can write numbers that no int or float could
// carry, such as 4294967298 or 1e39.
std::string Component(const std::string& type, const std::string& fields) {
    return R"({"name": "Fx", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}";
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: it starts from all ones and is inverted
// at the end. A wrong sum could get the picture rejected for damage before its size is looked at.
uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // mixed in without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// PNG stores its integers with the highest byte first: 60000 is 0xEA60 and becomes the bytes 00 00
// EA 60.
std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers the kind and the data.
std::string Chunk(const std::string& kind, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size())) + kind + data + BigEndian(Crc32(kind + data));
}

// A well-formed PNG header claiming w x h, with almost no data after it.
std::string ClaimPng(uint32_t w, uint32_t h) {
    // After width and height come bit depth 8, colour type 6 (RGBA) and three zero bytes for
    // compression, filter and interlace. The explicit length 5 is needed because the literal holds
    // zero bytes that would otherwise end the string.
    std::string ihdr = BigEndian(w) + BigEndian(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // The sizes add up to 8 + 25 + 52 + 12 = 97 bytes: the signature, then three chunks with 12
    // bytes of framing each.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", std::string(40, '\0')) +
           Chunk("IEND", "");
}

class AssetLimits : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        RegisterRenderComponents();
        RegisterPhysicsComponents();
        ASSERT_FALSE(root_.empty()) << "no scratch folder";
        Assets::SetRoot(root_.string());
        token_ = Debug::AddLogHandler([this](const std::string& msg, const std::string&, LogType type) {
            if (type != LogType::Error) return;
            std::lock_guard lock(m_);
            errors_.push_back(msg);
        });
    }
    void TearDown() override { Debug::RemoveLogHandler(token_); }
    void Write(const std::string& file, const std::string& text) {
        fs::path p = root_ / "Resources" / file;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> TakeErrors() {
        std::lock_guard lock(m_);
        return std::exchange(errors_, {});
    }

    testsupport::ScratchDir scratch_{"asset-limits"};
    const fs::path root_ = scratch_.path();
    int token_ = 0;
    std::mutex m_;
    std::vector<std::string> errors_;
};

TEST_F(AssetLimits, ValuesPastTheLimitsFailTheLoadNamingFileAndField) {
    struct Case {
        std::string file, text;
        std::vector<std::string> mentions;
    } cases[] = {
        {"Game/Bad/Deep.prefab",
         Nested(20000),
         {"Game/Bad/Deep.prefab: object 'Deep/GameObject/GameObject/",
          "/children[0]': children nested more than 100 levels deep"}},
        {"Game/Bad/Bevel.prefab",
         Component("ExtrudedMesh", R"({"bevelSegments": 2147483647})"),
         {"Game/Bad/Bevel.prefab: object 'Fx': component 'ExtrudedMesh': field 'bevelSegments': "
          "expected a number from 0 to 64, not 2147483647"}},
        // Past an int: refused, not wrapped round to a small count.
        {"Game/Bad/BevelWrap.prefab",
         Component("ExtrudedMesh", R"({"bevelSegments": 4294967298})"),
         {"Game/Bad/BevelWrap.prefab",
          "field 'bevelSegments': expected an integer from -2147483648 to 2147483647"}},
        {"Game/Bad/Burst.prefab",
         Component("ParticleSystem", R"({"loop": true, "emission": {"bursts": [{"time": 0, "count": 10},
             {"time": 0.5, "count": 2147483647}]}})"),
         {"Game/Bad/Burst.prefab: object 'Fx': component 'ParticleSystem': field 'emission': field 'bursts': "
          "[1]: "
          "field 'count': expected a number from 0 to 100000"}},
        {"Game/Bad/Rate.prefab",
         Component("ParticleSystem", R"({"loop": true, "emission": {"rateOverTime": 1e9}})"),
         {"Game/Bad/Rate.prefab",
          "field 'emission': field 'rateOverTime': expected a number from 0.0 to 100000.0"}},
        {"Game/Bad/Cap.prefab",
         Component("ParticleSystem", R"({"maxParticles": 2147483647})"),
         {"Game/Bad/Cap.prefab", "field 'maxParticles': expected a number from 0 to 100000"}},
        {"Game/Bad/Negative.prefab",
         Component("ParticleSystem", R"({"maxParticles": -1})"),
         {"Game/Bad/Negative.prefab", "field 'maxParticles': expected a number from 0 to 100000, not -1"}},
        // Past a float (the conversion would be undefined).
        {"Game/Bad/Depth.prefab",
         Component("ExtrudedMesh", R"({"depth": 1e39})"),
         {"Game/Bad/Depth.prefab", "field 'depth': expected a number from"}},
        {"Game/Bad/Size.prefab",
         Component("ParticleSystem", R"({"startSize": [0, -1e39]})"),
         {"Game/Bad/Size.prefab", "field 'startSize': expected a number from"}},
        // Outlines: a triangulation or convex split of that many points would not end.
        {"Game/Bad/Outline.prefab",
         Component("ExtrudedMesh", R"({"points": )" + Circle(1025) + "}"),
         {"Game/Bad/Outline.prefab: object 'Fx': component 'ExtrudedMesh': field 'points': "
          "expected at most 1024 points, not 1025"}},
        {"Game/Bad/Paths.prefab",
         Component("PolygonCollider2D", R"({"paths": [)" + Circle(600) + ", " + Circle(600) + "]}"),
         {"Game/Bad/Paths.prefab",
          "component 'PolygonCollider2D': field 'paths': "
          "expected at most 1024 points, not 1200"}},
    };
    for (const auto& c : cases) {
        Write(c.file, c.text);
        std::string key = Assets::ResourceKey(c.file);
        EXPECT_EQ(Assets::InstantiatePrefab(key), nullptr) << c.file;
        auto errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1u) << c.file;
        for (const auto& m : c.mentions)
            EXPECT_NE(errors[0].find(m), std::string::npos) << errors[0].substr(0, 400) << "\n  lacks: " << m;
        EXPECT_EQ(Scene::Current().objectCount(), 0u) << c.file;
    }
}

TEST_F(AssetLimits, ValuesAtTheLimitsLoad) {
    Write("Game/Deep.prefab", Nested(kMaxPrefabDepth));
    GameObject* deep = Assets::InstantiatePrefab("Game/Deep");
    ASSERT_NE(deep, nullptr);
    int levels = 1;
    for (Transform* t = deep->transform(); t->childCount() > 0; t = t->GetChild(0)) ++levels;
    EXPECT_EQ(levels, kMaxPrefabDepth);

    Write("Game/Fx.prefab", Component("ParticleSystem", R"({"maxParticles": 100000,
        "emission": {"rateOverTime": 100000, "bursts": [{"time": 0, "count": 100000}]}})"));
    GameObject* fx = Assets::InstantiatePrefab("Game/Fx");
    ASSERT_NE(fx, nullptr) << ::testing::PrintToString(TakeErrors());
    EXPECT_EQ(fx->GetComponent<ParticleSystem>()->emission.bursts[0].count, 100000);

    Write("Game/Round.prefab", Component("ExtrudedMesh", R"({"points": )" + Circle(1024) + "}"));
    GameObject* round = Assets::InstantiatePrefab("Game/Round");
    ASSERT_NE(round, nullptr) << ::testing::PrintToString(TakeErrors());
    EXPECT_EQ(round->GetComponent<ExtrudedMesh>()->points.size(), 1024u);

    Write("Game/Brick.prefab", Component("ExtrudedMesh", R"({"points": [[0, 0], [1, 0], [1, 1], [0, 1]],
        "bevelSegments": 64})"));
    GameObject* brick = Assets::InstantiatePrefab("Game/Brick");
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->GetComponent<ExtrudedMesh>()->bevelSegments, 64);
    EXPECT_TRUE(TakeErrors().empty());
}

// Already refused by the decoder's caps; here through the asset loader.
TEST_F(AssetLimits, APictureClaimingAHugeSizeIsRefusedByItsHeader) {
    // At four bytes a pixel the claimed picture would need 60000 * 60000 * 4 bytes, about 14.4 GB.
    Write("Game/Textures/claim.png", ClaimPng(60000, 60000));
    EXPECT_LT(fs::file_size(root_ / "Resources/Game/Textures/claim.png"), 120u);
    EXPECT_EQ(Assets::Load<Texture>("Game/Textures/claim"), nullptr);
    auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Game/Textures/claim.png: image too large: 60000x60000"), std::string::npos)
        << errors[0];
}

}  // namespace

// The decoder is the one the header names: bytes that start as a JPEG and hold
// SVG text and then a JPEG frame header of the same size are a damaged JPEG,
// never a picture from the SVG reader.
TEST(TextureDecode, AJpegStartOverAnotherFormatIsADamagedJpeg) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'>"
        "<rect width='2' height='2' fill='red'/></svg>";
    // A frame header: 2 x 2, three components.
    const unsigned char sof[] = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x02, 0x00, 0x02, 0x03,
                                 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    const std::string bytes = "\xFF\xD8" + svg + std::string(reinterpret_cast<const char*>(sof), sizeof sof);
    std::string error;
    EXPECT_EQ(Texture::Decode(bytes.data(), bytes.size(), error), nullptr);
    EXPECT_NE(error.find("cannot decode the image"), std::string::npos) << error;
}
