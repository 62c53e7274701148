// Materials: the .mat format, property lookup by name, sharing between
// renderers, per-renderer instances and the errors of bad files. No GL.
#include <gtest/gtest.h>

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
#include "engine/Time.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each fixture test works on real files: SetUp makes a scratch folder with the resource layout and
// points Assets at it, then the test writes small text files and loads them back through Assets.
// Error messages from the log are gathered in a shared list, so a failed load can be checked both
// by its null result and by what it reported. The list keeps growing through a test unless the
// test clears it, and the mutex guards every access. The plain tests at the end need no files and
// check draw list batching and the debug overlay.
class RenderAssets : public testsupport::RuntimeTest {
  protected:
    testsupport::ScratchDir scratch{"render-assets"};
    // Built from scratch, so it must be declared after it: members are initialised in declaration
    // order.
    const fs::path root = scratch.path();
    std::vector<std::string> errors;
    std::mutex m;
    // Stays 0 if SetUp stops before adding the handler; TearDown still runs then and passes that 0
    // on.
    int token = 0;

    void SetUp() override {
        RegisterRenderComponents();
        // With an empty root, the paths below would become relative and land in the working
        // directory.
        ASSERT_FALSE(root.empty()) << "no scratch folder";
        fs::create_directories(root / "Resources/Game/Materials/ColorMaterial");
        fs::create_directories(root / "Resources/Game/Textures");
        Assets::SetRoot(root.string());
        // The handler captures this, so TearDown has to remove it before the fixture is destroyed.
        token = Debug::AddLogHandler([this](const std::string& c, const std::string&, LogType t) {
            if (t == LogType::Error) {
                std::lock_guard lock(m);
                errors.push_back(c);
            }
        });
        // A small striped image for texture properties.
        Texture t(4, 2);
        // Row 0 is red and row 1 is blue, so a vertical flip on loading shows up when pixel (0, 1)
        // is read.
        for (int x = 0; x < 4; ++x) {
            t.SetPixel(x, 0, Color(1, 0, 0, 1));
            t.SetPixel(x, 1, Color(0, 0, 1, 1));
        }
        std::string err;
        ASSERT_TRUE(SavePng(t, (root / "Resources/Game/Textures/stripes.png").string(), err)) << err;
    }
    void TearDown() override { Debug::RemoveLogHandler(token); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load. It makes no folders: rel must lie in one that SetUp created.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root / "Resources" / rel) << text;
    }
    // Returns a joined copy made under the lock, one message per line, so callers can search it
    // without holding the mutex.
    std::string Errors() {
        std::lock_guard lock(m);
        std::string all;
        for (auto& e : errors) all += e + "\n";
        return all;
    }
};

// The file sets neither blend nor queue, so Opaque and 2000 come from the Standard shader. It also
// holds a // comment, which the parser has to accept.
TEST_F(RenderAssets, MatFileGivesShaderBlendAndNamedProperties) {
    Write("Game/Materials/ColorMaterial/ColorMaterial 0.mat", R"({
        // the player's brick colour
        "shader": "Standard",
        "color": "#FF6B5A",
        "textures": {"_BumpMap": "Assets/Resources/Game/Textures/stripes.png"},
        "floats": {"_BumpScale": 0.8, "_Glossiness": 0.7}
    })");
    auto m = Assets::Load<Material>("Assets/Resources/Game/Materials/ColorMaterial/ColorMaterial 0.mat");
    ASSERT_TRUE(m) << Errors();
    EXPECT_EQ(m->shader(), "Standard");
    EXPECT_EQ(m->blend, BlendMode::Opaque);
    EXPECT_EQ(m->renderQueue, 2000);
    Color coral;
    Color::FromHex("#FF6B5A", coral);
    EXPECT_EQ(m->color(), coral);
    EXPECT_EQ(m->GetColor("_Color"), coral);
    // Asserted rather than expected, because the next lines dereference the result.
    ASSERT_TRUE(m->GetTexture("_BumpMap"));
    EXPECT_EQ(m->GetTexture("_BumpMap")->width, 4);
    EXPECT_EQ(m->GetTexture("_BumpMap")->GetPixel(0, 1), Color(0, 0, 1, 1));  // rows stay top to bottom
    EXPECT_FALSE(m->mainTexture());
    EXPECT_FLOAT_EQ(m->GetFloat("_BumpScale"), 0.8f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.7f);
    // Declared but unset properties read as the shader's defaults.
    EXPECT_FLOAT_EQ(m->GetFloat("_RimPower"), 3.0f);
    // The name is the file name without folder or extension.
    EXPECT_EQ(m->name(), "ColorMaterial 0");
}

TEST_F(RenderAssets, PropertiesAreThoseOfTheShader) {
    struct Case {
        const char* shader;
        const char* property;
        bool has;
    } cases[] = {
        {"Standard", "_BumpMap", true}, {"Standard", "_TintColor", false}, {"Unlit", "_MainTex", true},
        {"Unlit", "_BumpMap", false},   {"Particles", "_TintColor", true}, {"Particles", "_Color", false},
    };
    for (auto& c : cases) {
        Material m(c.shader);
        EXPECT_EQ(m.HasProperty(c.property), c.has) << c.shader << " " << c.property;
    }
    Material p("Particles");
    EXPECT_EQ(p.blend, BlendMode::Additive);
    EXPECT_EQ(p.renderQueue, 3000);
    EXPECT_EQ(p.GetColor("_TintColor"), Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Setting an undeclared property adds nothing.
    unsigned v = p.version();
    p.SetColor("_Color", Color(1, 0, 0, 1));
    EXPECT_FALSE(p.HasProperty("_Color"));
    EXPECT_EQ(p.version(), v);
    p.SetColor("_TintColor", Color(1, 1, 1, 0.2f));
    EXPECT_GT(p.version(), v);
}

TEST_F(RenderAssets, SharedMaterialChangesShowOnEveryRendererButInstancesStayApart) {
    Write("Game/Materials/ColorMaterial/ColorMaterial 1.mat", R"({"color": "#3FA9F5"})");
    auto shared = Assets::Load<Material>("Game/Materials/ColorMaterial/ColorMaterial 1");
    auto again = Assets::Load<Material>("Assets/Resources/Game/Materials/ColorMaterial/ColorMaterial 1.mat");
    ASSERT_TRUE(shared);
    // The short path and the full one with prefix and extension must give the same object, not two
    // equal ones.
    EXPECT_EQ(shared, again);

    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->set_sharedMaterial(shared);
    rb->set_sharedMaterial(shared);
    auto skin = Assets::Load<Texture>("Game/Textures/stripes");
    ASSERT_TRUE(skin);
    // This must come before material() is called on ra, or the texture would go to the instance
    // and never reach rb.
    ra->sharedMaterial()->SetTexture("_BumpMap", skin);
    EXPECT_EQ(rb->sharedMaterial()->GetTexture("_BumpMap"), skin);

    // material() makes an instance that replaces the shared one on that renderer only.
    auto inst = ra->material();
    ASSERT_TRUE(inst);
    EXPECT_NE(inst, shared);
    EXPECT_EQ(ra->sharedMaterial(), inst);
    EXPECT_EQ(ra->material(), inst);  // made once
    // The instance starts with the values the shared material had when it was made, including the
    // texture set above.
    EXPECT_EQ(inst->GetTexture("_BumpMap"), skin);
    inst->set_color(Color(1, 1, 0, 1));
    EXPECT_NE(shared->color(), Color(1, 1, 0, 1));
    EXPECT_EQ(rb->sharedMaterial(), shared);

    // Giving it a shared material again drops the instance.
    ra->set_sharedMaterial(shared);
    EXPECT_EQ(ra->sharedMaterial(), shared);
    // A fresh instance is made here, since the earlier one was dropped.
    EXPECT_NE(ra->material(), shared);
}

// Each text breaks one rule, and expect is a fragment of the message it must cause. A null texture
// under an undeclared key is still refused, so the key is checked whatever its value. 1e400 is
// valid JSON syntax but exceeds the largest double, about 1.8e308.
TEST_F(RenderAssets, BadMaterialFilesFailWithAMessageNamingFileAndKey) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({"shader": "Toon"})", "unknown shader 'Toon'"},
        {R"({"shader": "Unlit", "textures": {"_BumpMap": null}})",
         "unknown property '_BumpMap' for shader Unlit"},
        {R"({"colors": {"_BumpMap": "#FFFFFF"}})", "'_BumpMap' is not a colour property"},
        {R"({"color": "orange"})", "field 'color'"},
        {R"({"blend": "Multiply"})", "field 'blend'"},
        {R"({"floats": {"_BumpScale": "big"}})", "_BumpScale"},
        {R"({"textures": {"_MainTex": "Game/Textures/missing.png"}})", "missing"},
        {R"({"colour": "#FFFFFF"})", "unknown field 'colour'"},
        {R"({"color": )", "malformed JSON"},
        {R"({"floats": {"_Glossiness": 1e400}})",
         "field 'floats._Glossiness': number overflow parsing '1e400'"},
        {R"([1, 2])", "expected a material object"},
    };
    // Numbering gives every case its own file, Bad0 to Bad10, so no load can be answered by an
    // earlier case's result.
    int i = 0;
    for (auto& c : cases) {
        std::string name = "Game/Materials/Bad" + std::to_string(i++) + ".mat";
        Write(name, c.text);
        {
            // Clearing ties the messages to this case alone. The inner block frees the mutex
            // before Load, because the log handler locks it too and it is not recursive.
            std::lock_guard lock(m);
            errors.clear();
        }
        EXPECT_FALSE(Assets::Load<Material>(name)) << c.text;
        std::string e = Errors();
        EXPECT_NE(e.find(name), std::string::npos) << e;
        EXPECT_NE(e.find(c.expect), std::string::npos) << c.text << " -> " << e;
    }
}

TEST_F(RenderAssets, PrefabRenderersLoadTheirMaterialsAndClonesShareThem) {
    Write("Game/Materials/Glow.mat", R"({"shader": "Particles", "colors": {"_TintColor": "#FFFFFF80"}})");
    Write("Game/Brick.prefab", R"({
        "components": [
            {"type": "MeshFilter", "fields": {"primitive": "Cube"}},
            {"type": "MeshRenderer", "fields": {"materials": ["Game/Materials/Glow.mat"], "sortingOrder": 2}}
        ]
    })");
    GameObject* g = Assets::InstantiatePrefab("Game/Brick");
    ASSERT_TRUE(g) << Errors();
    auto* r = g->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->sharedMaterial());
    EXPECT_EQ(r->sharedMaterial()->shader(), "Particles");
    EXPECT_EQ(r->sortingOrder, 2);
    ASSERT_TRUE(r->mesh());
    // Six faces with four corners each: corners are not shared between faces, which would leave
    // only 8.
    EXPECT_EQ(r->mesh()->vertices.size(), 24u);
    GameObject* copy = Instantiate(g);
    // Cloning keeps the pointer to the same material and makes no instance.
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->sharedMaterial(), r->sharedMaterial());
    EXPECT_TRUE(copy->GetComponent<MeshRenderer>()->isVisible());

    Write("Game/BadShape.prefab",
          R"({"components": [{"type": "MeshFilter", "fields": {"mesh": "Game/Nothing.mesh"}}]})");
    // One missing mesh makes the whole prefab fail, rather than giving an object without a shape.
    EXPECT_FALSE(Assets::InstantiatePrefab("Game/BadShape"));
    EXPECT_NE(Errors().find("BadShape"), std::string::npos);
}

TEST_F(RenderAssets, MeshFilesLoadAndBadOnesAreRefused) {
    Write("Game/Tri.mesh", R"({"vertices": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,2]})");
    auto mesh = Assets::Load<Mesh>("Game/Tri");
    ASSERT_TRUE(mesh) << Errors();
    ASSERT_EQ(mesh->normals.size(), 3u);
    // The file has no normals, so they are derived from the winding: (0,1,0) x (1,0,0) = (0,0,-1).
    EXPECT_NEAR(mesh->normals[0].z, -1, 1e-5);  // faces the camera
    Write("Game/Broken.mesh", R"({"vertices": [[0,0,0]], "triangles": [0,1,2]})");
    // With a single vertex only index 0 is valid, so 1 and 2 are refused.
    EXPECT_FALSE(Assets::Load<Mesh>("Game/Broken"));
    EXPECT_NE(Errors().find("out of range"), std::string::npos);
}

TEST_F(RenderAssets, BrokenImagesAreReportedNotCrashed) {
    Write("Game/Textures/garbage.png", "this is not a png");
    EXPECT_FALSE(Assets::Load<Texture>("Game/Textures/garbage"));
    // The load names no extension, yet the message must give the actual file name.
    EXPECT_NE(Errors().find("garbage.png"), std::string::npos);
}

TEST(RenderDrawList, AppendMergesRunsOfOneTextureAndClip) {
    auto t1 = std::make_shared<Texture>(1, 1), t2 = std::make_shared<Texture>(1, 1);
    UIMesh quad;
    quad.AddQuad({0, 0}, {10, 10}, {0, 0}, {1, 1}, Color::white());
    DrawList l;
    quad.texture = t1;
    l.Append(quad);
    l.Append(quad);
    quad.texture = t2;
    l.Append(quad);
    l.Append(quad, true, {0, 0, 5, 5});
    l.Append(quad, true, {0, 0, 5, 5});
    l.Append(quad, true, {1, 0, 5, 5});
    // Six quads of 6 indices become four commands: two with t1 (12), one with t2 unclipped (6),
    // two with the first clip (12), and one with the other clip (6). The last starts at 12 + 6 +
    // 12 = 30. A change of texture, of clipping or of the clip rectangle each starts a new
    // command.
    ASSERT_EQ(l.commands.size(), 4u);
    EXPECT_EQ(l.commands[0].indexCount, 12u);
    EXPECT_EQ(l.commands[1].indexCount, 6u);
    EXPECT_EQ(l.commands[2].indexCount, 12u);
    EXPECT_EQ(l.commands[3].indexStart, 30u);
    // Indices are rebased onto the list's own vertices.
    EXPECT_EQ(l.indices[6], 4u);
    // Merging joins commands, not vertices: six quads keep 4 each.
    EXPECT_EQ(l.vertices.size(), 24u);
}

TEST(RenderOverlay, VersionLabelAndMemory) {
    EXPECT_EQ(DebugOverlay::VersionLabel("1.0.0"), "V1.0.0_K19_P1");
    // Only a lower bound of 1 MiB, as the real figure varies by machine and run.
    EXPECT_GT(DebugOverlay::ResidentBytes(), 1024u * 1024u);
}

}  // namespace
