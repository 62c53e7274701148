// The arena background keeps the last few textures it loaded by path, so a
// new match's arena does not decode its image again; memory stays bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/GameBgControl.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;

namespace {

int g_decodes = 0;

// Backgrounds loaded by path stay loaded after their quad lets go, so the next
// match's arena finds them without decoding again; only the last few are kept.
class KeptBackgroundTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        GameObject* holder = GameObject::Create("GameBg");
        holder->SetActive(false);
        GameObject* quad = GameObject::Create("Bg", holder->transform());
        quad->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Quad());
        renderer = quad->AddComponent<MeshRenderer>();
        gbc = holder->AddComponent<GameBgControl>();
        gbc->bg = quad->transform();
        holder->SetActive(true);
        ASSERT_FALSE(root_.empty()) << "no scratch folder";
        std::filesystem::create_directories(root_ / "Resources" / "Bg");
        for (int i = 0; i < 6; ++i) std::ofstream(root_ / "Resources" / "Bg" / (Name(i) + ".bgtex")) << i;
        Assets::SetRoot(root_.string());
        // Loaders are registered for the process: this one counts into a counter of the file's own.
        Assets::RegisterLoader(".bgtex", [](const std::string&, std::string&) -> std::shared_ptr<Asset> {
            ++g_decodes;
            return std::make_shared<Texture>(2, 2);
        });
        decodesBefore_ = g_decodes;
    }
    int Decodes() const { return g_decodes - decodesBefore_; }
    static std::string Name(int i) { return "bg" + std::to_string(i); }
    static std::string Path(int i) { return "Assets/Resources/Bg/" + Name(i) + ".bgtex"; }
    std::shared_ptr<Texture> Shown() const { return renderer->sharedMaterial()->mainTexture(); }
    // The arena goes and a new one comes: nothing but the keeper holds the old texture.
    void NewArena() { renderer->set_sharedMaterial(std::make_shared<Material>("Unlit")); }

    MeshRenderer* renderer = nullptr;
    GameBgControl* gbc = nullptr;
    testsupport::ScratchDir scratch_{"kept-bg-test"};
    const std::filesystem::path root_ = scratch_.path();
    int decodesBefore_ = 0;
};

TEST_F(KeptBackgroundTest, ARecentBackgroundIsNotDecodedAgain) {
    gbc->ChangeBg(Path(0));
    ASSERT_TRUE(Shown());
    std::weak_ptr<Texture> first = Shown();
    NewArena();
    EXPECT_FALSE(first.expired()) << "kept after its quad let go";
    gbc->ChangeBg(Path(1));
    NewArena();
    gbc->ChangeBg(Path(0));
    EXPECT_EQ(Shown(), first.lock()) << "the same texture, not a new decode";
    EXPECT_EQ(Decodes(), 2);
}

TEST_F(KeptBackgroundTest, OnlyTheLastFewAreKeptAndForgettingReleasesThem) {
    std::vector<std::weak_ptr<Texture>> loaded;
    for (int i = 0; i < 6; ++i) {
        gbc->ChangeBg(Path(i));
        loaded.push_back(Shown());
        NewArena();
    }
    EXPECT_EQ(GameBgControl::KeptTextures().size(), GameBgControl::kKeptBackgrounds);
    const size_t dropped = loaded.size() - GameBgControl::kKeptBackgrounds;
    for (size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(loaded[i].expired(), i < dropped) << "texture " << i;
    // Showing a kept one again makes it the most recent: the oldest goes next.
    gbc->ChangeBg(Path(static_cast<int>(dropped)));
    NewArena();
    gbc->ChangeBg(Path(0));
    NewArena();
    EXPECT_FALSE(loaded[dropped].expired());
    EXPECT_TRUE(loaded[dropped + 1].expired());
    EXPECT_EQ(Decodes(), 7);
    GameBgControl::ForgetKeptTextures();
    for (auto& w : loaded) EXPECT_TRUE(w.expired());
}

// The keeper holds textures of its runtime's renderer: they go with that runtime.
TEST_F(KeptBackgroundTest, ARuntimeMadeAfterTheFirstEndedKeepsNoneOfItsTextures) {
    gbc->ChangeBg(Path(0));
    std::weak_ptr<Texture> kept = Shown();
    NewArena();
    ASSERT_EQ(GameBgControl::KeptTextures().size(), 1u);
    FreshRuntime();
    EXPECT_TRUE(GameBgControl::KeptTextures().empty());
    EXPECT_TRUE(kept.expired());
}

}  // namespace
