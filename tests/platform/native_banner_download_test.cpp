// The native banner with a delivered ad whose picture comes from a local
// server: the panel fills in, reports its show and clicks, replaces the
// previous picture, and retries after a failed download.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Http.h"
#include "engine/ui/Font.h"
#include "game/GameMain.h"
#include "platform/Native_Banner.h"
#include "platform_fixture.h"
#include "support/TestServer.h"
#include "support/start_scene.h"

using engine::GameObject;

namespace {

// Plays the phone SDK's part for a Native_Banner and serves its pictures from a local HTTP server.
// SetUp builds the start scene and then installs a ParkingPlatform, so a load request waits in the
// bridge's map until a test sends OnNativeLoad with text from AdJson. The panel then downloads the
// picture, and the tests step frames until isloading drops before they look at its texture, texts
// and reports. Each answer uses up the waiting callback, so another one needs a new request from
// the panel first.
std::string AdJson(const std::string& adId, const std::string& icon, const std::string& big = "") {
    nlohmann::json ad = {{"adId", adId},
                         {"clickBtnTxt", "立即下载"},
                         {"title", "叠叠乐 " + adId},
                         {"desc", "好玩的堆叠"},
                         {"icon", icon},
                         {"imgUrlList", nlohmann::json::array()}};
    if (!big.empty()) ad["imgUrlList"].push_back(big);
    // The inner braces make adList a one-element array: nlohmann reads a brace list as an object
    // only when every entry is a pair that starts with a string.
    return nlohmann::json{{"code", 0}, {"msg", ""}, {"adList", {ad}}}.dump();
}

class NativeBannerDownload : public PlatformTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        gm = FreshStartScene();
        ASSERT_NE(gm, nullptr);
        platform = UseParking();
    }
    Native_Banner* MakePanel(bool isOver, float refreshCD) {
        GameObject* g =
            gm->CreateGameObjectPath(Native_Banner::PanelPath, GameObject::Find("Canvas")->transform());
        auto* nb = g->GetComponent<Native_Banner>();
        nb->ID = "888";
        nb->isOver = isOver;
        nb->RefreshCD = refreshCD;
        // ID, isOver and RefreshCD are filled in first so that they are in place by the time the
        // panel is switched on.
        g->SetActive(true);
        return nb;
    }
    // isloading also drops after a failed download, so true means the attempt ended, not that a
    // picture arrived.
    bool Loaded(Native_Banner* nb) {
        return FramesUntil([nb] { return !nb->isloading; }, 10);
    }
    testsupport::TestServer server;
    GameMain* gm = nullptr;
    ParkingPlatform* platform = nullptr;
};

TEST_F(NativeBannerDownload, ADeliveredAdFillsThePanelAndReportsItsShow) {
    gm->isShowAD = true;
    Native_Banner* nb = MakePanel(false, 1.0f);
    Frames(2);
    ASSERT_EQ(platform->nativeLoads.size(), 1u);
    // Only the first underscore separates the unit id 888 from the JSON, so the one inside ad_1
    // does no harm.
    ASSERT_TRUE(Send("OnNativeLoad", "888_" + AdJson("ad_1", server.url("/image.png?w=40&h=30"))));
    EXPECT_TRUE(nb->isloading) << "the picture is still on its way";
    ASSERT_TRUE(Loaded(nb));
    ASSERT_NE(nb->img_icon->texture, nullptr);
    EXPECT_EQ(nb->img_icon->texture->width, 40);
    EXPECT_EQ(nb->img_icon->texture->height, 30);
    EXPECT_EQ(nb->m_icontexture, nb->img_icon->texture);
    // A 4:3 picture in the square frame shows its middle square.
    EXPECT_NEAR(nb->img_icon->uvRect.x, 0.125f, 1e-4);
    // 30 / 40 = 0.75 of the width is kept, which leaves (1 - 0.75) / 2 = 0.125 on each side.
    EXPECT_NEAR(nb->img_icon->uvRect.width, 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(nb->img_icon->uvRect.height, 1);
    EXPECT_TRUE(nb->go_main->activeInHierarchy());
    EXPECT_EQ(nb->txt_title->text, "叠叠乐 ad_1");
    EXPECT_EQ(nb->txt_des->text, "好玩的堆叠");
    EXPECT_EQ(nb->txt_go->text, "立即下载");
    EXPECT_EQ(platform->shows, (std::vector<std::pair<std::string, std::string>>{{"888", "ad_1"}}));
    EXPECT_TRUE(nb->__listpool.empty());

    nb->btn_go->onClick.Invoke();
    EXPECT_EQ(platform->clicks, (std::vector<std::pair<std::string, std::string>>{{"888", "ad_1"}}));

    // RefreshCD later the next ad replaces the picture; the old one is let go.
    std::weak_ptr<engine::Texture> old = nb->img_icon->texture;
    ASSERT_TRUE(FramesUntil([&] { return platform->nativeLoads.size() == 2; }, 5));
    ASSERT_TRUE(Send("OnNativeLoad", "888_" + AdJson("ad_2", server.url("/image.png?w=20&h=10"))));
    ASSERT_TRUE(Loaded(nb));
    EXPECT_EQ(nb->img_icon->texture->width, 20);
    // A weak_ptr does not keep the texture alive, so expired() proves that no owner is left.
    EXPECT_TRUE(old.expired()) << "the previous picture is released";
    EXPECT_EQ(nb->txt_title->text, "叠叠乐 ad_2");
    nb->btn_go->onClick.Invoke();
    EXPECT_EQ(platform->clicks.back(), (std::pair<std::string, std::string>{"888", "ad_2"}));
}

TEST_F(NativeBannerDownload, AdTextsTheGameFontLacksUseTheSystemFace) {
    Native_Banner* nb = MakePanel(true, 15);
    nlohmann::json ad = {
        {"adId", "r"}, {"title", "鑫淼犇"}, {"desc", "开始游戏"}, {"icon", server.url("/image.png")}};
    // The record leaves out code, msg, clickBtnTxt and imgUrlList; the panel must still load with
    // icon as its only picture address.
    ASSERT_TRUE(Send("OnNativeLoad", "888_" + nlohmann::json{{"adList", {ad}}}.dump()));
    ASSERT_TRUE(Loaded(nb));
    EXPECT_EQ(nb->txt_title->text, "鑫淼犇");
    auto game = engine::Font::Default();
    ASSERT_NE(game, nullptr);
    int face = 0;
    // The expected font depends on the machine: it stays null if the game font has the glyph or if
    // no system CJK face is installed.
    if (game->HasGlyph(U'鑫') || engine::Font::SystemCjkPath(face).empty())
        EXPECT_EQ(nb->txt_title->font, nullptr);
    else
        EXPECT_NE(nb->txt_title->font, nullptr) << "the rare characters need the full face";
    EXPECT_EQ(nb->txt_des->font, nullptr) << "the game's own characters keep the game font";
}

TEST_F(NativeBannerDownload, IsOverShowsTheLargePicture) {
    Native_Banner* nb = MakePanel(true, 15);
    ASSERT_TRUE(Send("OnNativeLoad", "888_" + AdJson("ad_1", server.url("/image.png?w=8&h=8"),
                                                     server.url("/image.png?w=64&h=32"))));
    ASSERT_TRUE(Loaded(nb));
    ASSERT_NE(nb->img_icon->texture, nullptr);
    // The icon is 8 wide and the large picture 64, so the width tells which address was used.
    EXPECT_EQ(nb->img_icon->texture->width, 64);
}

TEST_F(NativeBannerDownload, AFailedDownloadChangesNothingAndTriesAgain) {
    gm->isShowAD = true;
    Native_Banner* nb = MakePanel(false, 0.5f);
    Frames(2);
    ASSERT_TRUE(Send("OnNativeLoad", "888_" + AdJson("ad_1", server.url("/image.png?w=40&h=30"))));
    ASSERT_TRUE(Loaded(nb));
    // Holding the texture here keeps its address from being reused, so the comparison below cannot
    // match a new one by chance.
    auto shown = nb->img_icon->texture;
    ASSERT_TRUE(FramesUntil([&] { return platform->nativeLoads.size() == 2; }, 5));
    for (const char* path : {"/status/404", "/garbage", "/big?n=100"}) {
        ASSERT_TRUE(Send("OnNativeLoad", "888_" + AdJson("ad_bad", server.url(path)))) << path;
        ASSERT_TRUE(Loaded(nb)) << path;
        EXPECT_EQ(nb->img_icon->texture, shown) << path;
        EXPECT_EQ(nb->txt_title->text, "叠叠乐 ad_1") << path;
        EXPECT_TRUE(nb->go_main->activeSelf()) << path;
        // The count starts at 2, so the three rounds wait for 3, 4 and 5 requests: one retry after
        // each failure.
        size_t loads = platform->nativeLoads.size();
        ASSERT_TRUE(FramesUntil([&] { return platform->nativeLoads.size() == loads + 1; }, 5)) << path;
    }
    // Four ads were delivered, but only the one whose picture arrived is reported as shown.
    EXPECT_EQ(platform->shows.size(), 1u);
    nb->btn_go->onClick.Invoke();
    EXPECT_EQ(platform->clicks.back().second, "ad_1") << "a click reports the ad on screen";
}

TEST_F(NativeBannerDownload, DisablingStopsTheDownload) {
    Native_Banner* nb = MakePanel(true, 15);
    ASSERT_TRUE(Send("OnNativeLoad", "888_" + AdJson("ad_1", server.url("/slow?s=5"))));
    // The slow answer keeps one download running, so there is something for SetActive(false) to
    // stop.
    ASSERT_EQ(nb->__listpool.size(), 1u);
    nb->gameObject()->SetActive(false);
    EXPECT_TRUE(nb->__listpool.empty());
    EXPECT_FALSE(nb->isloading);
    // The request may need some frames to leave the HTTP layer, so the count is polled rather than
    // read once.
    EXPECT_TRUE(FramesUntil([] { return engine::Http::Active() == 0; }, 3));
    EXPECT_TRUE(platform->shows.empty());
}

}  // namespace
