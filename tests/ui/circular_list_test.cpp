// The recycling grid on a real scroll view: which cells render which data as
// the content moves, jumps, is dragged and glides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "engine/ui_fixture.h"
#include "ui/CircularList.h"

namespace {

using namespace engine;
using KwBasic::UI::CircularList;
using KwBasic::UI::RankType;

struct Render {
    int cell, data;
    Vector3 pos;
};

// A 900 x 960 view centred on the 1080 x 1920 screen (screen y 480..1440) with
// cells of 300 x 320: three columns, three rows in view, a grid of 3 x 4 cells.
class CircularListTest : public uitest::UITest {
  protected:
    static constexpr float kW = 300, kH = 320;

    void SetUp() override {
        UITest::SetUp();
        Canvas* canvas = MakeCanvas("Canvas");
        RectTransform* view = MakeRect("View", canvas, {}, {900, 960});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        // Centre pivot and anchors on purpose: InitData moves them to the top-left.
        content = MakeRect("Content", view, {0, 0}, {900, 960});
        scroll->content = Ref<RectTransform>(content);
        list = content->gameObject()->AddComponent<CircularList>();
        list->_cellSize = {kW, kH};
    }
    // A grid of cellsX x cellsY over data of dataX x dataY.
    void Make(RankType rank, int cellsX, int cellsY, int dataX, int dataY) {
        list->_rankType = rank;
        for (int i = 0; i < cellsX * cellsY; ++i) {
            RectTransform* cell =
                MakeRect("Cell" + std::to_string(i), content, {}, {kW, kH}, {0, 1}, {0, 1}, {0, 1});
            cell->gameObject()->AddComponent<Image>();
            cells.push_back(cell);
        }
        list->InitData(cellsX, cellsY, [this](int cell, int data, Vector3 pos) {
            renders.push_back({cell, data, pos});
            cells[static_cast<size_t>(cell)]->set_anchoredPosition({pos.x, pos.y});
        });
        list->RefreshData(dataX, dataY);
        Step();
    }
    float y() const { return content->anchoredPosition().y; }
    void SetY(float v) {
        content->set_anchoredPosition({content->anchoredPosition().x, v});
        Step();
    }
    std::vector<int> Data() const {
        std::vector<int> d;
        for (auto& r : renders) d.push_back(r.data);
        return d;
    }
    std::vector<int> Cells() const {
        std::vector<int> d;
        for (auto& r : renders) d.push_back(r.cell);
        return d;
    }
    // The data index each cell shows, as last rendered.
    const std::vector<int>& Shown() const { return list->recordArr; }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    CircularList* list = nullptr;
    std::vector<RectTransform*> cells;
    std::vector<Render> renders;
};

TEST_F(CircularListTest, InitDataMovesPivotAndAnchorsToTheTopLeftWithoutMovingTheContent) {
    auto before = content->GetWorldCorners();
    list->InitData(3, 4, nullptr);
    auto after = content->GetWorldCorners();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f) << i;
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f) << i;
    }
    EXPECT_EQ(content->pivot(), Vector2(0, 1));
    EXPECT_EQ(content->anchorMin(), Vector2(0, 1));
    EXPECT_EQ(content->anchorMax(), Vector2(0, 1));
    EXPECT_EQ(content->anchoredPosition(), Vector2(0, 0)) << "it filled the view: its corner is the view's";
    EXPECT_EQ(list->recordArr, std::vector<int>(12, -1));
}

TEST_F(CircularListTest, FourteenItemsMakeFiveRowsAndTheTopRendersTheFirstTwelve) {
    Make(RankType::Horizontal, 3, 4, 3, (14 + 2) / 3);
    EXPECT_EQ(list->data_ycount, 5);
    EXPECT_EQ(content->sizeDelta(), Vector2(900, 5 * kH));
    std::vector<int> first;
    for (int i = 0; i < 12; ++i) first.push_back(i);
    std::vector<int> data = Data();
    std::sort(data.begin(), data.end());
    EXPECT_EQ(data, first) << "each of data 0..11 once";
    // Data runs along x first: cell i shows data i at row i / 3, column i % 3.
    EXPECT_EQ(Shown(), first);
    for (auto& r : renders) {
        EXPECT_FLOAT_EQ(r.pos.x, kW * static_cast<float>(r.data % 3));
        EXPECT_FLOAT_EQ(r.pos.y, -kH * static_cast<float>(r.data / 3));
    }
    renders.clear();
    Step(10);
    EXPECT_TRUE(renders.empty()) << "nothing moved: nothing renders";
}

TEST_F(CircularListTest, ScrollingOneRowRendersOnlyTheRowThatLeftTheView) {
    Make(RankType::Horizontal, 3, 4, 3, 5);
    renders.clear();
    SetY(kH);
    ASSERT_EQ(renders.size(), 3u) << "one row of three cells";
    EXPECT_EQ(Cells(), (std::vector<int>{0, 1, 2})) << "the top row's cells were recycled";
    EXPECT_EQ(Data(), (std::vector<int>{12, 13, 14})) << "14 is past the data: the screen hides that cell";
    for (auto& r : renders) EXPECT_FLOAT_EQ(r.pos.y, -4 * kH) << "below the last row shown";
    // Back up: the same cells show the first row again.
    renders.clear();
    SetY(0);
    EXPECT_EQ(Cells(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Data(), (std::vector<int>{0, 1, 2}));
    // Past the last row the first shown row stays clamped: nothing more to render.
    renders.clear();
    SetY(kH);
    renders.clear();
    SetY(3 * kH);
    EXPECT_TRUE(renders.empty());
}

TEST_F(CircularListTest, MovesOfLessThanAQuarterCellRenderNothingUntilARowComesIntoView) {
    Make(RankType::Horizontal, 3, 4, 3, 6);
    renders.clear();
    // oldPos tells whether a pass ran; a pass that finds nothing new renders nothing.
    SetY(0.2f * kH);
    SetY(0.1f * kH);
    SetY(0.24f * kH);
    EXPECT_TRUE(renders.empty());
    EXPECT_EQ(list->oldPos.y, 0) << "no pass ran: the last one was at the top";
    SetY(0.5f * kH);
    EXPECT_FLOAT_EQ(list->oldPos.y, 0.5f * kH) << "a quarter cell: a pass, still nothing new";
    EXPECT_TRUE(renders.empty());
    // Crossing into the next row by less than a quarter since the last pass
    // still draws the row that came into view, at once.
    SetY(0.9f * kH);
    renders.clear();
    SetY(1.05f * kH);
    EXPECT_EQ(Data(), (std::vector<int>{12, 13, 14}));
    // The same going back up: row 0 is drawn again as soon as it shows.
    renders.clear();
    SetY(0.95f * kH);
    EXPECT_EQ(Data(), (std::vector<int>{0, 1, 2}));
    // RefreshData renders every cell, moved or not.
    renders.clear();
    list->RefreshData(3, 6);
    EXPECT_EQ(renders.size(), 12u);
}

TEST_F(CircularListTest, GoToShowsTheGivenRowOrColumnFirst) {
    // Vertical: data runs down the columns (y first). Data of 3 columns x 6 rows.
    Make(RankType::Vertical, 3, 4, 3, 6);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 6, 12, 1, 7, 13, 2, 8, 14, 3, 9, 15}));
    renders.clear();
    list->GoTo(0, 2);
    EXPECT_EQ(content->anchoredPosition(), Vector2(0, 2 * kH));
    Step();
    // Rows 0 and 1 left the view; their cells show rows 4 and 5.
    EXPECT_EQ(Cells(), (std::vector<int>{0, 3, 1, 4, 2, 5}));
    EXPECT_EQ(Data(), (std::vector<int>{4, 5, 10, 11, 16, 17}));
    // The top row on screen is data row 2, in cells 6..8: in each column the index y + x * 6.
    EXPECT_EQ(std::vector<int>(Shown().begin() + 6, Shown().begin() + 9), (std::vector<int>{2, 8, 14}));
}

TEST_F(CircularListTest, GoToOnAHorizontalListShowsTheGivenColumnAtTheLeft) {
    // Four cell columns by three rows, data of 6 columns x 3 rows running along x.
    Make(RankType::Horizontal, 4, 3, 6, 3);
    scroll->horizontal = true;
    scroll->vertical = false;
    renders.clear();
    list->GoTo(1, 0);
    EXPECT_EQ(content->anchoredPosition(), Vector2(-kW, 0));
    Step();
    // Column 0 left the view; its cells now show column 4: 4, 10, 16.
    ASSERT_EQ(renders.size(), 3u);
    for (auto& r : renders) {
        EXPECT_EQ(r.cell % 4, 0);
        EXPECT_FLOAT_EQ(r.pos.x, 4 * kW);
    }
    EXPECT_EQ(Data(), (std::vector<int>{4, 10, 16}));
    // The leftmost cell on screen shows column 1.
    std::vector<int> leftColumn;
    for (int row = 0; row < 3; ++row) leftColumn.push_back(Shown()[static_cast<size_t>(row * 4 + 1)]);
    EXPECT_EQ(leftColumn, (std::vector<int>{1, 7, 13}));
}

TEST_F(CircularListTest, GoToStopsAGlide) {
    Make(RankType::Horizontal, 3, 4, 3, 10);
    scroll->set_velocity({0, 3000});
    list->GoTo(0, 1);
    Step(5);
    EXPECT_FLOAT_EQ(y(), kH) << "stays where it was sent";
}

TEST_F(CircularListTest, DraggingScrollsWithInertiaAndSpringsBackAtTheEdge) {
    Make(RankType::Horizontal, 3, 4, 3, 10);  // 30 items, 10 rows: 7 rows of travel
    renders.clear();
    // A quick flick upwards from the view's centre.
    Down({540, 960});
    for (int i = 1; i <= 4; ++i) Move({540, 960 - 60.0f * static_cast<float>(i)});
    Up({540, 720});
    const float released = y();
    EXPECT_GE(released, 240) << "followed the finger";
    Step(20);
    EXPECT_GT(y(), released + kH) << "glides on after the finger left";
    EXPECT_FALSE(renders.empty());
    // Every render is for a row that is now in or next to the view, and no cell
    // ever shows two data at once.
    const int top = static_cast<int>(std::floor(y() / kH));
    for (int cell = 0; cell < 12; ++cell) {
        int data = Shown()[static_cast<size_t>(cell)];
        int row = data / 3;
        EXPECT_GE(row, std::min(top, 6)) << cell;
        EXPECT_LE(row, std::min(top, 6) + 3) << cell;
        EXPECT_EQ(row % 4, cell / 3) << "a cell keeps its row slot";
    }
    // Dragged far past the bottom, it stretches, then springs back to the last rows.
    Down({540, 1400});
    for (int i = 1; i <= 10; ++i) Move({540, 1400 - 300.0f * static_cast<float>(i)});
    EXPECT_GT(y(), 7 * kH) << "pulled past the end";
    Up({540, -1600});
    Step(120);
    EXPECT_NEAR(y(), 7 * kH, 1) << "back at the end";
    for (int cell = 0; cell < 12; ++cell)
        EXPECT_GE(Shown()[static_cast<size_t>(cell)], 18) << "the last four rows";
}

TEST_F(CircularListTest, WithoutCellsOrContainerNothingRenders) {
    list->InitData(0, 0, [this](int cell, int data, Vector3 pos) { renders.push_back({cell, data, pos}); });
    list->RefreshData(3, 5);
    content->set_anchoredPosition({0, 900});
    Step(2);
    EXPECT_TRUE(renders.empty());
    // A list on an object that is not a rect and has no container set.
    GameObject* plain = GameObject::Create("Plain");
    auto* bare = plain->AddComponent<CircularList>();
    bare->InitData(3, 4, [this](int cell, int data, Vector3 pos) { renders.push_back({cell, data, pos}); });
    bare->RefreshData(3, 5);
    Step(2);
    EXPECT_TRUE(renders.empty());
}

}  // namespace
