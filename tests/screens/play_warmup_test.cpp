// The hall makes ahead what the first start of a match would otherwise make in
// one frame: colour materials and brick skins loaded off the main thread, the
// HUD's and the result's shape pictures and glyphs.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/UIShapes.h"
#include "game/GameLogic.h"
#include "game/KovPlayer.h"
#include "hall_fixture.h"

using Status = SBGameStatus::GameStatus;

namespace {

class PlayWarmupTest : public HallFixture {};

// The loads run on the asset worker: the tests wait for it, a player does not need to.
TEST_F(PlayWarmupTest, AfterASecondInTheHallStartingAMatchLoadsAndDrawsNothingNew) {
    Run(0.5f);
    engine::Assets::WaitForWorker();
    Run(0.5f);
    for (const char* name : {"ColorMaterial", "KuoSanColor", "Cabines"})
        for (int seat = -1; seat <= 3; ++seat) {
            std::string path = fmt::format(fmt::runtime(GameMain::ColorMaterialPath), name, seat);
            auto it = gm->colorMaterials.find(path);
            ASSERT_TRUE(it != gm->colorMaterials.end() && it->second)
                << path << " is loaded while the hall shows";
        }
    const size_t shapeBytes = engine::UIShapes::CachedPixelBytes();
    engine::Font* font = engine::Font::Default().get();
    ASSERT_TRUE(font);
    const int glyphs = font->glyphCount();

    gm->SwitchToGameStatus(Status::Play);
    Frames(1);
    ASSERT_EQ(gm->GameStatus, Status::Play);
    EXPECT_EQ(engine::UIShapes::CachedPixelBytes(), shapeBytes) << "the HUD's pictures were made in the hall";
    EXPECT_EQ(font->glyphCount(), glyphs) << "the HUD's glyphs were rasterised in the hall";
}

TEST_F(PlayWarmupTest, AStartBeforeTheWarmupEndsStillPlaysAndTheNextHallFinishesIt) {
    gm->SwitchToGameStatus(Status::Play);
    Frames(5);
    ASSERT_EQ(gm->GameStatus, Status::Play);
    if (KovPlayer* p = GameLogic::Current() ? GameLogic::Current()->LivePlayer() : nullptr) p->OnBeDestory();
    ASSERT_TRUE(Until([&] { return gm->GameStatus == Status::OverLoading; }, 10.0f));
    gm->SwitchToGameStatus(Status::Over);
    ASSERT_EQ(gm->GameStatus, Status::Hall);
    Run(0.5f);
    engine::Assets::WaitForWorker();
    Run(0.5f);
    for (const auto& [path, material] : gm->colorMaterials) EXPECT_TRUE(material) << path;
    EXPECT_EQ(gm->colorMaterials.size(), 15u);
}

}  // namespace
