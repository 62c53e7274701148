/*
 * Exercises digit displays, a progress bar, an invisible touch target, drag axes, followers across
 * cameras and a sliding list as live components in a small UI scene. The digit fixture makes a
 * font whose sprites carry their digit as path, so a row of images can be read back as text. Tests
 * set a component's fields, call it, and use Step() or Seconds() where the result depends on
 * frames passing. Several overwrite a shown value by hand first, so that an unwanted redraw would
 * give itself away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Tracelet.h"
#include "engine/Camera.h"
#include "engine/Tween.h"
#include "engine/physics/Physics3D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui_fixture.h"
#include "support/case_name.h"
#include "ui/ScrollRandomList.h"
#include "ui/UINumber.h"
#include "ui/UIWidgets.h"

using namespace KwBasic::UI;
using engine::Vector2;
using engine::Vector3;

namespace {

// A font whose sprites are named by their digit, so a shown image says which digit it holds.
class DigitTest : public uitest::UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        canvas = MakeCanvas("Canvas");
        font = engine::GameObject::Create("Font")->AddComponent<NumFont>();
        for (int d = 0; d < 10; ++d) {
            // Each digit gets its own width, 10 plus its value, so a native size also tells which
            // sprite was used: the 5 is 15 wide.
            auto s = engine::Sprite::Whole(std::make_shared<engine::Texture>(10 + d, 30));
            s->path = std::to_string(d);
            font->SetSprite(std::to_string(d), s);
        }
    }
    // The row as text: a digit per shown image, "." for a hidden one.
    static std::string Row(const std::vector<engine::Ref<engine::Image>>& images) {
        std::string out;
        // The enabled flag is asked first, so a hidden image that still holds an old sprite reads
        // as ".". A "?" marks a shown image without a sprite.
        for (auto& img : images) out += !img->enabled() ? "." : img->sprite ? img->sprite->path : "?";
        return out;
    }
    // Builds a number with a fixed set of images; it can't show more digits than that. Alignment
    // and padding are set before the first SetValue(), because setting the same value again
    // doesn't redraw.
    UINumber* Number(size_t images, UINumber::AlignType align, bool zeros) {
        auto* n = MakeRect("Num", canvas, {}, {200, 40})->gameObject()->AddComponent<UINumber>();
        for (size_t i = 0; i < images; ++i)
            n->numbers.emplace_back(MakeImage("d" + std::to_string(i), n, {}, {20, 40}));
        n->font = font;
        n->align = align;
        n->showZreo = zeros;
        return n;
    }
    engine::Canvas* canvas = nullptr;
    NumFont* font = nullptr;
};

TEST_F(DigitTest, TheFontAnswersOnlyForItsTenDigits) {
    EXPECT_EQ(font->NumSprite(7)->path, "7");
    EXPECT_EQ(font->NumSprite(10), nullptr);
    EXPECT_EQ(font->NumSprite(-1), nullptr);
    // Had either name been taken for a slot, the null would have wiped that digit's sprite.
    font->SetSprite("num_3", nullptr);  // not a slot name
    font->SetSprite("12", nullptr);
    EXPECT_EQ(font->NumSprite(3)->path, "3");
    // Held by the font and by this variable. Once the font is destroyed the count must drop to
    // one, or the sprite would stay alive for good.
    std::shared_ptr<engine::Sprite> held = font->NumSprite(5);
    engine::DestroyImmediate(font->gameObject());
    EXPECT_EQ(held.use_count(), 1);  // the font let its sprites go
}

TEST_F(DigitTest, SplitNumGivesDigitsMostSignificantFirst) {
    // Zero gives one digit, not an empty list, so there is something to show for it.
    EXPECT_EQ(UINumBase::splitNum(0), std::vector<int>{0});
    EXPECT_EQ(UINumBase::splitNum(907), (std::vector<int>{9, 0, 7}));
    EXPECT_EQ(UINumBase::splitNum(9223372036854775807LL).size(), 19u);
}

// One row of the table: the setup, the value given and the expected text in the notation of Row().
struct RowCase {
    std::string name;
    size_t images;
    UINumber::AlignType align;
    bool zeros;
    int64_t value;
    std::string row;
};
// Cases print by name in test listings and failures.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberRow : public DigitTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(NumberRow, ShowsTheDigitsItHasRoomFor) {
    const RowCase& c = GetParam();
    UINumber* n = Number(c.images, c.align, c.zeros);
    n->SetValue(c.value);
    EXPECT_EQ(Row(n->numbers), c.row);
    // The value is kept as given even where the row can't show it: -5 shows 0 and 12345 in three
    // images shows 123, yet both read back unchanged.
    EXPECT_EQ(n->Value(), c.value);
}

using A = UINumber::AlignType;
// When room runs out the leading digits are kept, on either side. Padding with zeros applies to
// right alignment only: 42 in four images gives "0042" there, but "42.." on the left although
// zeros are on.
INSTANTIATE_TEST_SUITE_P(Cases, NumberRow,
                         ::testing::Values(RowCase{"right with zeros", 4, A::rihgt, true, 42, "0042"},
                                           RowCase{"right without zeros", 4, A::rihgt, false, 42, "..42"},
                                           RowCase{"left", 4, A::left, true, 42, "42.."},
                                           RowCase{"more digits than images", 3, A::rihgt, false, 12345,
                                                   "123"},
                                           RowCase{"more digits, left", 3, A::left, false, 98765, "987"},
                                           RowCase{"negative shows zero", 3, A::rihgt, false, -5, "..0"},
                                           RowCase{"zero", 2, A::left, false, 0, "0."}),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(DigitTest, ANumberRedrawsOnlyForANewValue) {
    UINumber* n = Number(3, A::rihgt, false);
    n->SetValue(7);
    n->numbers[2]->sprite = nullptr;  // marks the image: a redraw would put "7" back
    n->SetValue(7);
    EXPECT_EQ(n->numbers[2]->sprite, nullptr);
    n->SetValue(8);
    EXPECT_EQ(Row(n->numbers), "..8");
}

TEST_F(DigitTest, ALaidOutNumberPlacesItsDigitsBySpacing) {
    // Starts without images; this kind of number creates as many as the value needs.
    auto* n = MakeRect("NumX", canvas, {}, {200, 40})->gameObject()->AddComponent<UINumberX>();
    n->gameObject()->set_layer(5);
    n->font = font;
    n->space = 20;
    n->align = UINumberX::AlignType::center;
    n->SetValue(305);
    ASSERT_EQ(n->numbers.size(), 3u);
    EXPECT_EQ(Row(n->numbers), "305");
    std::vector<float> xs;
    for (auto& img : n->numbers) {
        xs.push_back(img->transform()->localPosition().x);
        EXPECT_EQ(img->transform()->localPosition().y, 1);
        EXPECT_EQ(img->transform()->localPosition().z, 1);
        // Created images take over the layer of the number, 5, instead of keeping the default.
        EXPECT_EQ(img->gameObject()->layer(), 5);
    }
    // Centred: three digits 20 apart are spread around 0, so the first is at -20 and the last at
    // 20.
    EXPECT_EQ(xs, (std::vector<float>{-20, 0, 20}));
    EXPECT_EQ(n->numbers[0]->gameObject()->name(), "0");
    EXPECT_EQ(n->numbers[2]->rectTransform()->sizeDelta(), (Vector2{15, 30}));  // the 5's native size

    // Right-aligned: the last digit stays at 0 and earlier ones go left, so 42 has its 4 at -20.
    // The third image is hidden but kept for a longer value.
    n->align = UINumberX::AlignType::rihgt;
    n->SetValue(42);
    EXPECT_EQ(Row(n->numbers), "42.");
    EXPECT_EQ(n->numbers[0]->transform()->localPosition().x, -20);
    EXPECT_EQ(n->numbers[1]->transform()->localPosition().x, 0);
    EXPECT_EQ(n->transform()->childCount(), 3);  // images are reused

    // Left-aligned: digit i is at i times 20, so the fourth is at 60. Three images exist, so one
    // more has to be made.
    n->align = UINumberX::AlignType::left;
    n->SetValue(1234);
    EXPECT_EQ(Row(n->numbers), "1234");
    EXPECT_EQ(n->numbers[3]->transform()->localPosition().x, 60);
}

TEST_F(DigitTest, ALaidOutNumberAdoptsTheImagesItHasOnFirstUse) {
    auto* n = MakeRect("NumX", canvas, {}, {200, 40})->gameObject()->AddComponent<UINumberX>();
    // Present before the first SetValue(), so it becomes digit 0; the missing second image is
    // created and named after its index, 1.
    engine::Image* own = MakeImage("mine", n, {}, {10, 10});
    n->font = font;
    n->SetValue(19);
    ASSERT_EQ(n->numbers.size(), 2u);
    EXPECT_EQ(n->numbers[0].get(), own);
    EXPECT_EQ(n->numbers[1]->gameObject()->name(), "1");
}

TEST_F(DigitTest, TheRollingCounterRunsFromStartToEndOverItsTime) {
    UINumber* shown = Number(3, A::rihgt, false);
    auto* gun = engine::GameObject::Create("Gun")->AddComponent<UINumGun>();
    gun->num = shown;
    // Shows the start value at once; the counting begins with GunDong().
    gun->SetData(0, 100, 2);
    EXPECT_EQ(shown->Value(), 0);
    gun->GunDong();
    // The count is linear: 1 of 2 seconds from 0 to 100 gives 50.
    Seconds(1);
    EXPECT_EQ(shown->Value(), 50);
    EXPECT_TRUE(gun->open);
    // Runs 0.1 s past the end: the value must stop at 100 and not overshoot.
    Seconds(1.1f);
    EXPECT_EQ(shown->Value(), 100);
    EXPECT_FALSE(gun->open);

    gun->SetData(10, 0);  // keeps the 2 s
    EXPECT_EQ(gun->time, 2);
    EXPECT_EQ(shown->Value(), 10);
    gun->GunDong();
    // Counts down as well: 10 to 0 over 2 s is 7.5 after half a second.
    Seconds(0.5f);
    EXPECT_EQ(shown->Value(), 7);  // 7.5, whole part
}

// ---- the other widgets --------------------------------------------------------------

using Widgets = uitest::UITest;

TEST_F(Widgets, AProgressBarFillsItsImageAndLetsItsSpriteGoWhenDestroyed) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* bar = MakeRect("Bar", canvas, {}, {400, 40})->gameObject()->AddComponent<ProgressBar>();
    engine::Image* fill = MakeImage("Fill", bar, {}, {400, 40});
    fill->type = engine::Image::Type::Filled;
    fill->sprite = std::make_shared<engine::Sprite>();
    bar->_value = fill;
    bar->SetProgress(0.25f);
    EXPECT_EQ(fill->fillAmount, 0.25f);
    // Changed behind the bar's back, so a repeated 0.25 would be seen if it were written again.
    fill->fillAmount = 0.9f;
    bar->SetProgress(0.25f);  // the same value: nothing set
    EXPECT_EQ(fill->fillAmount, 0.9f);
    bar->SetText("25%");  // no text: nothing happens
    auto* label = MakeRect("Label", bar, {}, {100, 40})->gameObject()->AddComponent<engine::Text>();
    bar->_num = label;
    bar->SetText("25%");
    EXPECT_EQ(label->text, "25%");
    // Destroys only the component. The fill image lives on, but its reference to the sprite is
    // dropped.
    engine::DestroyImmediate(bar);
    EXPECT_EQ(fill->sprite, nullptr);
}

TEST_F(Widgets, AnEmptyGraphicDrawsNothingButTakesTouches) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* catcher = MakeRect("Catcher", canvas, {}, {300, 300})->gameObject()->AddComponent<Empty4Raycast>();
    engine::UIMesh mesh;
    catcher->PopulateMesh(mesh, {});
    EXPECT_TRUE(mesh.vertices.empty());
    Step();
    // The catcher is hit although it has no vertices, so the raycast goes by its rectangle and not
    // by what is drawn.
    std::vector<engine::GameObject*> hits = engine::UIRaycast({540, 960});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0], catcher->gameObject());
    EXPECT_TRUE(engine::UIRaycast({10, 10}).empty());
}

TEST_F(Widgets, ScrollingIsOnOnlyAlongAxesWhereTheContentOverflows) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::RectTransform* view = MakeRect("View", canvas, {}, {400, 300});
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
    engine::RectTransform* content = MakeRect("Content", view, {}, {900, 200});
    scroll->content = content;
    // Added after scroll->content is set, because the rule applies itself at once: 900 is wider
    // than 400, while 200 fits into 300. Later size changes are picked up by a step.
    auto* rule = content->gameObject()->AddComponent<SizeToDragMode>();
    EXPECT_EQ(rule->scrollRect.get(), scroll);  // found above it, applied at once
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);

    content->set_sizeDelta({300, 500});
    Step();
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_TRUE(scroll->vertical);
    content->set_sizeDelta({400, 300});  // equal is no overflow
    Step();
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
}

TEST_F(Widgets, WithoutAScrollViewTheRuleSaysSoOnTheSysChannel) {
    LogHelper::Init();
    Tracelet::SetLogActive(LogHelper::SYS);
    std::vector<std::string> lines;
    int token = engine::Debug::AddLogHandler(
        [&](const std::string& line, const std::string&, engine::LogType) { lines.push_back(line); });
    engine::Canvas* canvas = MakeCanvas("Canvas");
    MakeRect("Loose", canvas, {}, {100, 100})->gameObject()->AddComponent<SizeToDragMode>();
    Step();
    engine::Debug::RemoveLogHandler(token);
    Tracelet::SetLogActive(0);
    // One line in all, although both adding the component and a step ran without a scroll view.
    EXPECT_EQ(lines, std::vector<std::string>{"[sys] scrollRect is null"});
}

TEST_F(Widgets, FollowersTrackTheirTargetsAcrossCameras) {
    auto* worldCam = engine::GameObject::Create("World")->AddComponent<engine::Camera>();
    worldCam->transform()->set_position({0, 0, -10});
    auto* hudCam = engine::GameObject::Create("Hud")->AddComponent<engine::Camera>();
    hudCam->orthographic = true;
    hudCam->transform()->set_position({100, 0, -5});
    engine::Transform* target = engine::GameObject::Create("Target")->transform();
    target->set_position({2, 1, 0});
    engine::Transform* follower = engine::GameObject::Create("Label")->transform();
    follower->set_position({100, 0, 0});  // 5 in front of the HUD camera

    HUDMgr* hud = HUDMgr::Instance();
    hud->Add("a", worldCam, target, hudCam, follower);
    // The depth is taken when the item is added: the follower's z of 0 minus the camera's -5. It
    // is kept from then on, so only the place on screen follows the target.
    EXPECT_FLOAT_EQ(hud->itemDic.at("a").followZ, 5);
    Step();
    // Captures by reference, so after target is reassigned the same check applies to the new one.
    // Both positions are compared in screen points, since the two cameras have different places
    // and projections.
    auto sameSpot = [&] {
        Vector3 want = worldCam->WorldToScreenPoint(target->position());
        Vector3 got = hudCam->WorldToScreenPoint(follower->position());
        return std::abs(want.x - got.x) < 0.01f && std::abs(want.y - got.y) < 0.01f &&
               std::abs(got.z - 5) < 1e-4f;
    };
    EXPECT_TRUE(sameSpot());
    target->set_position({-3, 2, 4});
    Step();
    EXPECT_TRUE(sameSpot());

    engine::Transform* other = engine::GameObject::Create("Other")->transform();
    hud->Add("a", worldCam, other, hudCam, follower);  // a taken key: ignored
    EXPECT_EQ(hud->itemDic.at("a").target.get(), target);
    // Changes the target of an existing item in place, which adding under a taken key doesn't do.
    hud->SetTarget("a", other);
    Step();
    EXPECT_TRUE([&] {
        target = other;
        return sameSpot();
    }());

    engine::DestroyImmediate(other->gameObject());  // a missing reference: the item waits
    Vector3 before = follower->position();
    Step();
    EXPECT_EQ(follower->position(), before);
    // HUDMgr is reached through a shared instance, so the item is taken out again and doesn't
    // linger.
    hud->Remove("a");
    EXPECT_TRUE(hud->itemDic.empty());
}

// Records the calls of the protected hook, so the test can tell when a slide has finished and on
// which index.
class Slider : public ScrollRandomList {
  public:
    std::vector<int> selected;

  protected:
    void SelectdToIndex(int index) override { selected.push_back(index); }
};

TEST_F(Widgets, AListScrollerSizesItsCellsAndSlidesToAnIndex) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::RectTransform* content = MakeRect("Content", canvas, {}, {100, 100});
    auto* list = content->gameObject()->AddComponent<Slider>();
    list->content = content;
    list->CellSize = {80, 60};
    list->Spaceing = {90, 70};
    list->time = 0.5f;
    for (int i = 0; i < 3; ++i)
        list->Datas.emplace_back(MakeRect("c" + std::to_string(i), content, {}, {1, 1}));
    // Cell i is placed at -90 times i and 70 times i, so the third is at (-180, 140). The content
    // must later move by the opposite amount to bring it to the origin.
    list->Init();
    EXPECT_EQ(list->Datas[2]->sizeDelta(), (Vector2{80, 60}));
    EXPECT_EQ(list->Datas[2]->anchoredPosition(), (Vector2{-180, 140}));

    list->ScrollToIndex(2);
    // Halfway in time only a range is checked, so the test doesn't depend on the easing. The hook
    // must not have run yet.
    Seconds(0.25f);
    EXPECT_GT(content->anchoredPosition().x, 0);
    EXPECT_LT(content->anchoredPosition().x, 180);
    EXPECT_TRUE(list->selected.empty());
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 180);
    EXPECT_EQ(list->selected, std::vector<int>{2});
    // Kill returns how many tweens it stopped for that id; a finished one is no longer counted.
    EXPECT_EQ(engine::Tweens::Kill(list->GetInstanceID()), 0);  // done, so gone

    list->type = ScrollRandomList::AxisType::V;
    list->ScrollToIndex(1);
    // Stops the slide just begun, so its hook never runs. That is why index 1 is recorded once
    // although it is requested twice.
    EXPECT_EQ(engine::Tweens::Kill(list->GetInstanceID()), 1);  // found by the component's id
    list->ScrollToIndex(1);
    Seconds(0.6f);
    // The vertical type moves y only: index 1 sits at 70, so y becomes -70 while x keeps the 180
    // of the earlier slide.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -70);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 180);
    EXPECT_EQ(list->selected, (std::vector<int>{2, 1}));
}

}  // namespace
