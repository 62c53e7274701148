// The level screen opened from the real hall: the order, the lock texts, the
// one video offer and what watching it changes, on the recycling grid.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hall_fixture.h"
#include "screens/LevelItem.h"
#include "screens/UILevel.h"
#include "ui/UITextureSprite.h"

namespace {

using showStatues = UILevel::showStatues;

// Each test sets up the record or the shape table first, then presses the hall's button through
// Open(), because the screen is checked against what was stored before it opened. Cells are reused
// while the grid scrolls, so a test goes from a data index to its cell through CellOf(), or
// gathers the visible offers by key with Offers(). Presses on a cell's video button then have to
// show up in the record, in gm->lastShowPolyKey and, after a frame, in the cells.
class LevelTest : public HallFixture {
  protected:
    UILevel* Level() const { return dynamic_cast<UILevel*>(Mgr()->GetUIByPath(UILevel::Path)); }
    UILevel* Open() {
        Frames(1);
        HallButton("grade")->Press();
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void. On
        // failure Open() still returns null.
        EXPECT_TRUE(Level()) << "the hall's grade button opens the level screen";
        Frames(2);
        return Level();
    }
    const std::vector<PolyStruct>& Shapes() const { return gm->polyPathCfg->polyStructs; }
    static bool Owned(const std::string& key) {
        auto it = Record().ownBox.find(key);
        // A missing key and a stored false both mean not owned, and find() leaves the map without
        // a new entry.
        return it != Record().ownBox.end() && it->second;
    }
    // Every shape owned except these.
    void OwnAllBut(const std::set<std::string>& locked) {
        // This only adds ownership. A key in locked is skipped, not taken away, so it must be
        // unowned beforehand.
        for (const PolyStruct& p : Shapes())
            if (!locked.count(p.key)) Record().SeveBox(p.key);
    }
    // The cell showing data index d, or null when no cell does.
    LevelItem* CellOf(UILevel* level, int d) const {
        KwBasic::UI::CircularList* list = level->m_List.get();
        int cell = list->CellIndex(d % UILevel::kColumns, d / UILevel::kColumns);
        // Fifteen shapes share twelve cells, so a cell found by position may hold another index;
        // recordArr tells which one it holds now. The negative test comes first, as the cast would
        // turn -1 into a huge index.
        if (cell < 0 || list->recordArr[static_cast<size_t>(cell)] != d) return nullptr;
        return level->levelList[static_cast<size_t>(cell)].get();
    }
    static bool VideoShown(LevelItem* item) { return item->ADGet->gameObject()->activeSelf(); }
    static bool LockedBackground(LevelItem* item) {
        return item->bg->sprite && item->bg->sprite->texture == item->sprites[1];
    }
    // The cells on screen with their video button.
    std::vector<std::string> Offers(UILevel* level) const {
        std::vector<std::string> keys;
        // The button's own active flag says nothing about its cell, so a hidden cell is ruled out
        // first. Keys come out in cell order, which need not be data order once the grid has
        // scrolled.
        for (auto& item : level->levelList)
            if (item->gameObject()->activeSelf() && VideoShown(item.get())) keys.push_back(item->myData.key);
        return keys;
    }
};

TEST_F(LevelTest, ShapesComeInUnlockOrderOnTwelveCellsAndFiveRows) {
    Set(GameInfo::Gold, 345);
    UILevel* level = Open();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->gold->text, "345");
    ASSERT_EQ(level->levelDatas.size(), Shapes().size());
    for (size_t i = 1; i < level->levelDatas.size(); ++i)
        EXPECT_LE(level->levelDatas[i - 1].unLockLevel, level->levelDatas[i].unLockLevel) << i;
    EXPECT_EQ(level->levelList.size(), 12u);
    EXPECT_EQ(level->m_List->cell_xcount, 3);
    EXPECT_EQ(level->m_List->cell_ycount, 4);
    EXPECT_EQ(level->m_List->data_xcount, 3);
    // Adding 2 before the integer division rounds up: 15 shapes give 17 / 3 = 5 rows, and 14 give
    // 16 / 3 = 5 as well.
    EXPECT_EQ(level->m_List->data_ycount, static_cast<int>((Shapes().size() + 2) / 3));
    for (int d = 0; d < 12; ++d) {
        LevelItem* item = CellOf(level, d);
        ASSERT_TRUE(item) << d;
        EXPECT_EQ(item->myData.key, level->levelDatas[static_cast<size_t>(d)].key);
        ASSERT_TRUE(item->_icon->sprite);
        EXPECT_EQ(item->_icon->sprite->texture,
                  UITextureSprite::Load(level->levelDatas[static_cast<size_t>(d)].icon)->texture);
    }
}

TEST_F(LevelTest, TheRoundButtonAndTheGradeBadgeBothOpenIt) {
    Frames(1);
    std::vector<engine::Button*> grades;
    for (auto& b : Hall()->M_Buttons)
        if (b && b->gameObject()->name() == "grade") grades.push_back(b.get());
    ASSERT_EQ(grades.size(), 2u);
    EXPECT_NE(grades[0]->transform()->parent(), grades[1]->transform()->parent())
        << "a side button and the badge";
    for (engine::Button* b : grades) {
        b->Press();
        Frames(1);
        ASSERT_TRUE(Level());
        Level()->Close();
        Frames(1);
        EXPECT_FALSE(Level());
    }
}

TEST_F(LevelTest, WithEveryShapeOwnedNoCellIsLockedAndNoneOffersAVideo) {
    OwnAllBut({});
    UILevel* level = Open();
    for (const auto& d : level->levelDatas) EXPECT_EQ(d.GetStatues, showStatues::unLock) << d.key;
    EXPECT_FALSE(level->HasShown);
    for (int d = 0; d < 12; ++d) {
        LevelItem* item = CellOf(level, d);
        EXPECT_FALSE(LockedBackground(item)) << d;
        EXPECT_EQ(item->_unLock->text, "") << d;
        EXPECT_FALSE(VideoShown(item)) << d;
    }
}

TEST_F(LevelTest, OnlyTheLowerOfTwoLockedShapesOffersTheVideoAndAfterWatchingTheOther) {
    // round_2 needs grade 3, triangle_3 grade 4.
    OwnAllBut({"round_2", "triangle_3"});
    UILevel* level = Open();
    // Row 2 starts at index 2 * 3 = 6. Both shapes must be on screen together, since the checks
    // below read their cells.
    level->m_List->GoTo(0, 2);  // the last rows: data 6..14
    Frames(2);
    LevelItem* first = nullptr;
    LevelItem* second = nullptr;
    for (int d = 6; d < static_cast<int>(level->levelDatas.size()); ++d) {
        LevelItem* item = CellOf(level, d);
        ASSERT_TRUE(item) << d;
        if (item->myData.key == "round_2") first = item;
        if (item->myData.key == "triangle_3") second = item;
    }
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(VideoShown(first));
    EXPECT_FALSE(VideoShown(second));
    EXPECT_TRUE(LockedBackground(first));
    EXPECT_TRUE(LockedBackground(second));
    EXPECT_EQ(first->_unLock->text, "LV.3 解锁");
    EXPECT_EQ(second->_unLock->text, "LV.4 解锁");
    EXPECT_EQ(Offers(level), (std::vector<std::string>{"round_2"})) << "a single video offer";

    // No frame runs before the next three checks, so the press itself must store the shape and
    // move the hall on. The cells get one frame to redraw.
    first->ADGet->Press();
    EXPECT_TRUE(Owned("round_2"));
    EXPECT_FALSE(Owned("triangle_3"));
    EXPECT_EQ(gm->lastShowPolyKey, "triangle_3") << "the hall's next box moved on";
    Frames(1);
    EXPECT_FALSE(LockedBackground(first));
    EXPECT_EQ(first->_unLock->text, "");
    EXPECT_FALSE(VideoShown(first));
    EXPECT_TRUE(VideoShown(second));
    EXPECT_EQ(Offers(level), (std::vector<std::string>{"triangle_3"}));
    // Two rows of scroll are two cell heights. A refresh that rebuilt the list from the top would
    // put this back to 0, and first and second would then show other shapes.
    EXPECT_FLOAT_EQ(level->m_List->_container->anchoredPosition().y, 2 * level->m_List->_cellSize.y)
        << "the grid stays where it was scrolled";
}

TEST_F(LevelTest, AFailedVideoUnlocksNothing) {
    OwnAllBut({"triangle_2"});
    UILevel* level = Open();
    // The platform is swapped after the screen is open and before the press, so only the video's
    // outcome differs from the successful case.
    OppoSDK::Platform() = std::make_unique<FailingVideoPlatform>();
    std::vector<std::string> offers = Offers(level);
    ASSERT_EQ(offers, (std::vector<std::string>{"triangle_2"}));
    for (auto& item : level->levelList)
        if (item->myData.key == "triangle_2") item->ADGet->Press();
    EXPECT_FALSE(Owned("triangle_2"));
    EXPECT_EQ(Tip(), std::optional<std::string>("广告还没准备好"));
    EXPECT_EQ(Offers(level), offers);
}

TEST_F(LevelTest, FourteenShapesLeaveTheLastCellHiddenWhenScrolledDown) {
    // The table has to shrink before Open(), as the screen takes its list from it.
    gm->polyPathCfg->polyStructs.pop_back();
    ASSERT_EQ(Shapes().size(), 14u);
    UILevel* level = Open();
    EXPECT_EQ(level->m_List->data_ycount, 5);
    level->m_List->GoTo(0, 1);
    Frames(2);
    for (int d = 12; d < 14; ++d) {
        LevelItem* item = CellOf(level, d);
        ASSERT_TRUE(item) << d;
        EXPECT_TRUE(item->gameObject()->activeSelf()) << d;
    }
    KwBasic::UI::CircularList* list = level->m_List.get();
    // Column 2 of row 4 is index 4 * 3 + 2 = 14, one past the last shape, 13. The cell still
    // records that index, so it is its active flag that must keep it out of sight.
    int cell = list->CellIndex(2, 4);
    EXPECT_EQ(list->recordArr[static_cast<size_t>(cell)], 14);
    EXPECT_FALSE(level->levelList[static_cast<size_t>(cell)]->gameObject()->activeSelf())
        << "beyond the list";
}

TEST_F(LevelTest, TheScreenStopsListeningWhenClosedAndTheHallKeepsItsRefresh) {
    OwnAllBut({"triangle_2", "cross_1"});
    UILevel* level = Open();
    level->M_CloseButton->Press();
    Frames(1);
    EXPECT_FALSE(Level());
    // A video unlock after the screen is gone still reaches the hall.
    Record().SeveBox("triangle_2");
    // Ownership is stored before the event is raised, so the hall has to pass over triangle_2 and
    // settle on cross_1, the one shape still locked.
    LevelItem::GetBoxEvent(1);
    EXPECT_EQ(gm->lastShowPolyKey, "cross_1");
}

}  // namespace
