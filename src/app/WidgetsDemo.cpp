// The widgets demo (stackgame --demo widgets): digit numbers with a rolling
// counter, a progress bar, a paged carousel, a list scroller and a touch
// catcher, on one portrait canvas in the game's style.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/DemoKit.h"
#include "app/DemoScenes.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"
#include "ui/HorizontalLayoutGroup.h"
#include "ui/ScrollRandomList.h"
#include "ui/ScrollViewControllr.h"
#include "ui/UINumber.h"
#include "ui/UIWidgets.h"

using namespace engine;
using demokit::AddImage;
using demokit::AddText;
using demokit::Box;
using demokit::Fill;
using demokit::Hex;
using demokit::kInk;
using demokit::MakeCanvas;
using namespace KwBasic::UI;

namespace {

const Color kOrange = Hex("#FF8A3D");
const Color kOrangeDeep = Hex("#FF6A2B");
const Color kGold = Hex("#FFD23F");
const Color kGoldRim = Hex("#E89B00");
// Cards and discs choose from these by index modulo 4, so the array length has to match that
// divisor. The fifth card (data 4) gets the first colour again.
const Color kSeats[4] = {Hex("#FF6B5A"), Hex("#3FA9F5"), Hex("#4CC36A"), Hex("#FFC531")};

// A white rounded panel at 92 % on its soft shadow, with a heading.
GameObject* Panel(const char* name, const char* heading, Transform* parent, Vector2 pos, Vector2 size) {
    // Made before the panel so that it lies behind it. With both hung from their top edge, the
    // extra 24 in size and the 4 upwards let the shadow show 12 at each side, 4 above and 20
    // below, as if lit from above.
    GameObject* shadow = Box("Shadow", parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {pos.x, pos.y + 4},
                             {size.x + 24, size.y + 24});
    AddImage(shadow, UIShapes::SoftShadow(36, 12, 0.25f), Color::white());
    GameObject* p = Box(name, parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, pos, size);
    AddImage(p, UIShapes::RoundedRect(36, 6, 0.88f), {1, 1, 1, 0.92f});
    // Stretched over the panel's width less 96, which leaves 48 free on each side, and set 24
    // below the top edge.
    GameObject* h = Box("Heading", p->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-96, 64});
    AddText(h, heading, 44, kInk, TextAnchor::MiddleLeft);
    return p;
}

// A digit as seven rounded segments in gold with a darker rim.
std::shared_ptr<Sprite> SegmentDigit(int digit, Color fill, Color rim) {
    // The lit segments of each digit, as letters that index segs from 'a': a top, b upper right, c
    // lower right, d bottom, e lower left, f upper left, g middle. The digit 1 is "bc". A digit
    // outside 0 to 9 would read past the table.
    static const char* kMasks[10] = {"abcdef", "bc",     "abged", "abgcd",   "fgbc",
                                     "afgcd",  "afgedc", "abc",   "abcdefg", "abcdfg"};
    struct Seg {
        float x0, y0, x1, y1;
    };
    // Centre lines of the strokes in pixels, with row 0 at the top. A stroke with its rim reaches
    // 8 to either side, so the digit covers x 5 to 51 of 56 and y 3 to 93 of 96 and is not cut off
    // at the edges.
    const float L = 13, R = 43, T = 11, M = 48, B = 85;
    const Seg segs[7] = {{L, T, R, T}, {R, T, R, M}, {R, M, R, B}, {L, B, R, B},
                         {L, M, L, B}, {L, T, L, M}, {L, M, R, M}};
    const int w = 56, h = 96;
    auto tex = std::make_shared<Texture>(w, h);
    const float half = 5.5f, rimW = 2.5f, gap = 4.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from the pixel's centre to the nearest lit segment. It starts huge so that
            // the first segment always replaces it.
            float best = 1e9f;
            for (const char* m = kMasks[digit]; *m; ++m) {
                Seg s = segs[*m - 'a'];
                // Shortened a little at both ends, so segments part at the corners.
                float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
                // No segment has zero length (30 across, 37 down), so the divisions by the length
                // are sound. After the gap is taken off both ends, the upper left stroke runs from
                // y 15.5 to 43.5 instead of 11 to 48.
                float len = std::sqrt(dx * dx + dy * dy);
                float ux = dx / len, uy = dy / len;
                float ax = s.x0 + ux * gap, ay = s.y0 + uy * gap, bx = s.x1 - ux * gap, by = s.y1 - uy * gap;
                float px = x + 0.5f - ax, py = y + 0.5f - ay;
                // Projects the pixel onto the segment as a fraction of its length. Clamping to
                // 0..1 measures pixels beyond an end from that end point, which is what makes the
                // ends round.
                float t = std::clamp(
                    (px * (bx - ax) + py * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0f,
                    1.0f);
                float qx = px - t * (bx - ax), qy = py - t * (by - ay);
                best = std::min(best, std::sqrt(qx * qx + qy * qy));
            }
            // Turns the distance into coverage with a ramp one pixel wide: the shape is opaque up
            // to 7.5 from the centre line, half clear at 8 and gone at 8.5. The same ramp around
            // 5.5 blends the fill into the rim.
            float a = std::clamp(half + rimW - best + 0.5f, 0.0f, 1.0f);
            float inner = std::clamp(half - best + 0.5f, 0.0f, 1.0f);
            Color c = Color::Lerp(rim, fill, inner);
            c.a = a;
            tex->SetPixel(x, y, c);
        }
    tex->Touch();
    return Sprite::Whole(tex);
}

// A pill of the bar's own size, so a partial fill keeps the rounded start.
std::shared_ptr<Sprite> Pill(int w, int h, Color top, Color bottom) {
    auto tex = std::make_shared<Texture>(w, h);
    const float r = h * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The nearest point on the pill's middle line. For 784 by 48 the radius is 24 and cx
            // stays within 24 to 760, so columns between them are straight and those outside form
            // the round caps. The width must not be less than the height, or the clamp's bounds
            // would cross.
            float cx = std::clamp(x + 0.5f, r, w - r), cy = r;
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float a = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            // Sampled at the row's centre, so the gradient depends on the height alone and runs
            // straight through the caps.
            Color c = Color::Lerp(top, bottom, (y + 0.5f) / h);
            c.a = a;
            tex->SetPixel(x, y, c);
        }
    tex->Touch();
    return Sprite::Whole(tex);
}

// Rolls the counter from 0 to a new total, again and again.
class RollAgain : public Component {
  public:
    Ref<UINumGun> gun;
    int target = 1234567;
    void Update() override {
        // While a roll is open nothing is counted down, so the pause below starts only after the
        // roll has ended.
        if (!gun || gun->open) return;
        if (wait_ > 0) {
            wait_ -= Time::deltaTime;
            return;
        }
        // Set when a roll starts but spent after it ends: each finished total stays for about 1.2
        // seconds. The first roll waits only the initial 0.4.
        wait_ = 1.2f;
        // A counter that has ended at the target starts over from 0; one that ended elsewhere goes
        // on from there. Both head for the same target.
        gun->SetData(gun->endValue == target ? 0 : gun->endValue, target, 3);
        gun->GunDong();
    }

  private:
    float wait_ = 0.4f;
};

// Eases the bar back and forth and prints its value.
class BarSwing : public Component {
  public:
    Ref<ProgressBar> bar;
    void Update() override {
        if (!bar) return;
        // Swings between 0.05 and 0.95, so the bar is never quite empty or full, with a period of
        // 2π / 0.9, about 7 seconds. At time 0 it gives 0.59, shown as 59%.
        float v = 0.5f + 0.45f * std::sin(static_cast<float>(Time::time) * 0.9f + 0.2f);
        bar->SetProgress(v);
        bar->SetText(std::to_string(static_cast<int>(std::lround(v * 100))) + "%");
    }
};

// A level card of the carousel.
class DemoCard : public ScrollViewItem<int> {
  public:
    // The card adds no fields of its own, so there is nothing to hand to reflection.
    template <class F>
    static void Reflect(F&) {}
    std::string TypeName() const override { return "DemoCard"; }
    void UpdataThisRenderItem(const int& data) override {
        // Overwrites the alpha along with the colour, so Look has to run after it to dim the card
        // again.
        if (auto* img = GetComponent<Image>()) img->color = kSeats[data % 4];
        // Finds the text by the child's name, which must stay the same as in the card template.
        // The data counts from 0 and the label from 1, so data 0 reads as level 1.
        if (Transform* t = transform()->Find("Label"))
            t->gameObject()->GetComponent<Text>()->text = "第 " + std::to_string(data + 1) + " 关";
        // A freshly filled card has not been told of a page yet; the first one is taken as the
        // front card.
        Look(index == 0);
    }
    void UpdataItemIndex(int page) override { Look(page == index); }
    void SelectedThisItem() override { Look(true); }
    void UnSelectedThisItem() override { Look(false); }

  private:
    // Shows whether the card is in front through scale and alpha only, leaving its colour alone,
    // so it can be called repeatedly in any order with the same result.
    void Look(bool front) {
        float s = front ? 1.0f : 0.86f;
        transform()->set_localScale({s, s, 1});
        if (auto* img = GetComponent<Image>()) img->color.a = front ? 1.0f : 0.75f;
    }
};

// Ties the scroller to plain level numbers as data and DemoCard as their view, giving one concrete
// type to add as a component.
class DemoCarousel : public ScrollViewControllr<int, DemoCard> {};

// Rows of discs that slide to the next one every so often.
class DiscRow : public ScrollRandomList {
  public:
    Ref<Text> label;
    std::vector<Ref<Image>> discs;
    void Update() override {
        next_ -= Time::deltaTime;
        if (next_ > 0) return;
        // Well above the 0.45 seconds set as the row's slide time, so a slide can finish before
        // the next begins.
        next_ = 1.6f;
        // Wraps from the last disc to the first, with six discs from 5 to 0. Datas must not be
        // empty here, since the modulo would divide by zero. As at_ starts at 0, the first move
        // goes to the second disc.
        at_ = (at_ + 1) % static_cast<int>(Datas.size());
        ScrollToIndex(at_);
    }

  protected:
    void SelectdToIndex(int i) override {
        if (label) label->text = "停在第 " + std::to_string(i + 1) + " 个";
        // Goes over all discs, not just the chosen one, so that the disc enlarged before shrinks
        // back to normal. Entry k of discs has to belong to entry k of Datas.
        for (size_t k = 0; k < discs.size(); ++k)
            if (discs[k])
                discs[k]->transform()->set_localScale(static_cast<int>(k) == i ? Vector3{1.15f, 1.15f, 1}
                                                                               : Vector3::one());
    }

  private:
    float next_ = 0.8f;
    int at_ = 0;
};

// Counts taps on the empty band.
class TapCounter : public Component, public IPointerClickHandler {
  public:
    Ref<Text> label;
    int taps = 0;
    // The count changes only through clicks, so the component needs no frame updates.
    bool WantsUpdates() const override { return false; }
    void OnPointerClick(PointerEventData&) override {
        ++taps;
        // The count goes up even without a label, which is attached only at the end of the build.
        if (label) label->text = "空白处点了 " + std::to_string(taps) + " 下";
    }
};

}  // namespace

// Builds the canvas from top to bottom and links each widget to its driver. The sections are
// stacked 40 apart: the numbers panel starts at 190 and is 330 high, so it ends at 520 and the
// next starts at 560. Changing one height means moving all sections below it.
bool BuildWidgetsDemo() {
    RegisterUIComponents();
    // A static local runs the registration once, however often the demo is built.
    static const bool registered = [] {
        TypeRegistry::Register<DemoCard>("DemoCard");
        return true;
    }();
    (void)registered;
    // Checked before any object is made, so a failed build leaves no half-finished canvas behind.
    if (!Font::Default()) {
        Debug::LogError("widgets demo: no font to draw the texts with");
        return false;
    }
    Transform* root = MakeCanvas("控件演示", Hex("#DFF8E8"), Hex("#9FE3C0"), {0.16f, 0.55f, 0.35f, 1});
    // The whole background catches taps, though it draws only its gradient.
    GameObject* catcher = Fill("TapCatcher", root);
    catcher->AddComponent<Empty4Raycast>();
    auto* counter = catcher->AddComponent<TapCounter>();

    // Digits: a rolling gold total and a laid-out level number.
    GameObject* numbers = Panel("Numbers", "数字", root, {0, -190}, {960, 330});
    auto* font = numbers->AddComponent<NumFont>();
    // Sprites are keyed by the digit's text, "0" to "9". Both the gold total and the level number
    // draw from this one font.
    for (int d = 0; d < 10; ++d) font->SetSprite(std::to_string(d), SegmentDigit(d, kGold, kGoldRim));
    GameObject* coinBox =
        Box("Coin", numbers->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {110, 130}, {96, 96});
    AddImage(coinBox, UIShapes::Disc(96, 9, 0.8f), kGold, false);
    // An inset of 22 on each side of the 96 wide coin leaves 52, the size of the disc drawn into
    // it.
    GameObject* coinIn = Fill("Rim", coinBox->transform(), 22);
    AddImage(coinIn, UIShapes::Disc(52), kGoldRim, false);
    GameObject* row = Box("Gold", numbers->transform(), {0, 0}, {0, 0}, {0, 0.5f}, {180, 130}, {7 * 60, 100});
    auto* gold = row->AddComponent<UINumber>();
    gold->font = font;
    // Seven slots, one for each digit of RollAgain's target 1234567; a longer target needs more
    // slots and a wider row. They are 60 apart and 56 wide, leaving 4 between digits, and are
    // added from left to right.
    for (int i = 0; i < 7; ++i) {
        GameObject* d = Box("d", row->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {i * 60.0f, 0}, {56, 96});
        gold->numbers.emplace_back(AddImage(d, nullptr, Color::white(), false));
    }
    // Called once the font and slots are in place, as the slots were made without a sprite.
    gold->SetValue(0);
    auto* gun = numbers->AddComponent<UINumGun>();
    gun->num = gold;
    auto* again = numbers->AddComponent<RollAgain>();
    again->gun = gun;
    GameObject* lvLabel =
        Box("LevelLabel", numbers->transform(), {1, 0}, {1, 0}, {1, 0.5f}, {-200, 130}, {120, 80});
    AddText(lvLabel, "关卡", 44, kInk, TextAnchor::MiddleRight);
    GameObject* lv =
        Box("Level", numbers->transform(), {1, 0}, {1, 0}, {0.5f, 0.5f}, {-110, 130}, {140, 100});
    // Unlike the gold total, this number is given no digit images, only a font, spacing and
    // alignment, all set before its value.
    auto* level = lv->AddComponent<UINumberX>();
    level->font = font;
    level->space = 58;
    level->align = UINumberX::AlignType::center;
    level->SetValue(19);

    // The progress bar.
    GameObject* bars = Panel("Bars", "进度条", root, {0, -560}, {960, 230});
    // The panel's 960 less 176 makes the track 784 wide, the very width Pill is painted at below.
    // Change one and the other must follow, or the round ends get stretched.
    GameObject* track = Box("Track", bars->transform(), {0, 0}, {1, 0}, {0.5f, 0.5f}, {-80, 75}, {-176, 48});
    AddImage(track, UIShapes::RoundedRect(24), Hex("#E3DDF0"));
    GameObject* fillObj = Fill("Fill", track->transform());
    Image* fill = AddImage(fillObj, Pill(784, 48, kOrange, kOrangeDeep), Color::white(), false);
    // The fill is cut off horizontally at the bar's value instead of being squeezed, so its left
    // cap keeps its shape.
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    GameObject* pct = Box("Value", bars->transform(), {1, 0}, {1, 0}, {1, 0.5f}, {-40, 75}, {140, 70});
    auto* bar = bars->AddComponent<ProgressBar>();
    bar->_value = fill;
    bar->_num = AddText(pct, "", 44, kInk, TextAnchor::MiddleRight);
    // BarSwing writes the text on every update, which is why the label could start empty.
    bars->AddComponent<BarSwing>()->bar = bar;

    // The carousel: a strip across the screen, pages of level cards.
    GameObject* strip = Box("Carousel", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, -830}, {0, 470});
    // Clips the neighbouring cards at the strip's edges.
    strip->AddComponent<RectMask2D>();
    AddImage(strip, nullptr, Color::clear())->raycastTarget = true;  // takes drags between cards
    auto* scroll = strip->AddComponent<ScrollRect>();
    scroll->vertical = false;
    // On a strip 1080 wide, a 600 wide card is centred with a margin of 240 on each side, and
    // origin becomes 280.
    const float cardW = 600, spacing = 40, margin = (1080 - cardW) * 0.5f;
    const float origin = spacing + margin;
    // The anchor sits 280 from the left at width 1080, and the offset of -280 puts the content's
    // left edge on the strip's. An offset of -40 moves that edge to 240, where a card starting
    // there is centred.
    GameObject* content = Box("Content", strip->transform(), {origin / 1080, 0.5f}, {origin / 1080, 0.5f},
                              {0, 0.5f}, {-origin, 0}, {0, 420});
    content->AddComponent<HorizontalLayoutGroup>()->spacing = spacing;
    scroll->content = RectTransform::Of(content);
    GameObject* card =
        Box("CardTemplate", strip->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {cardW, 400});
    AddImage(card, UIShapes::RoundedRect(44, 8, 0.85f), Color::white());
    GameObject* cardLabel =
        Box("Label", card->transform(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 40}, {0, 110});
    Text* cl = AddText(cardLabel, "", 72, Color::white(), TextAnchor::MiddleCenter);
    cl->outlineWidth = 4;
    cl->outlineColor = {0, 0, 0, 0.25f};
    GameObject* cardSub =
        Box("Sub", card->transform(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -80}, {0, 70});
    AddText(cardSub, "左右滑动翻页", 34, Color::white(), TextAnchor::MiddleCenter);
    auto* cardItem = card->AddComponent<DemoCard>();
    // The card serves only as the template for the carousel, so it must not show up itself.
    card->SetActive(false);
    auto* carousel = strip->AddComponent<DemoCarousel>();
    carousel->m_ScrollRect = scroll;
    carousel->m_durtingTime = 0.35f;
    carousel->m_MaxVelocity = 120;
    carousel->m_itemRendererPrefab = cardItem;
    // Comes after the scroll rect, timing and template are set, since the cards are built from
    // them. The items 0 to 4 read as levels 1 to 5.
    carousel->SetScrollViewItems({0, 1, 2, 3, 4});
    // Puts the content straight onto the first page, so the demo opens with a card in place and no
    // slide. The pages are asked for only after the items are set.
    RectTransform::Of(content)->set_anchoredPosition({carousel->Pages().Target(0), 0});

    // The list scroller: discs sliding under a fixed marker.
    GameObject* list = Panel("List", "滚动列表", root, {0, -1340}, {960, 330});
    GameObject* window = Box("Window", list->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-60, 190});
    window->AddComponent<RectMask2D>();
    // The marker is a child of the window, not of the content, so it stays put while the discs
    // move. The holder below has the same anchor and offset, so the content's zero position lies
    // at the marker's centre.
    GameObject* marker =
        Box("Marker", window->transform(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {150, 0}, {176, 176});
    AddImage(marker, UIShapes::Disc(176, 6, 0.7f), {1, 1, 1, 0.9f}, false);
    // The content slides inside a holder that sits under the marker.
    GameObject* holder =
        Box("Holder", window->transform(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {150, 0}, {10, 10});
    GameObject* listContent =
        Box("Content", holder->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
    auto* row2 = list->AddComponent<DiscRow>();
    row2->content = RectTransform::Of(listContent);
    row2->type = ScrollRandomList::AxisType::H;
    row2->time = 0.45f;
    row2->CellSize = {140, 140};
    row2->Spaceing = {-190, 0};  // element i sits to the right, i × 190
    for (int i = 0; i < 6; ++i) {
        GameObject* d =
            Box("Disc", listContent->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1, 1});
        Image* img = AddImage(d, UIShapes::Disc(140, 8, 0.8f), kSeats[i % 4], false);
        GameObject* n = Fill("N", d->transform());
        Text* nt = AddText(n, std::to_string(i + 1), 52, Color::white(), TextAnchor::MiddleCenter);
        nt->outlineWidth = 3;
        nt->outlineColor = {0, 0, 0, 0.3f};
        // Both lists grow in the same step, so an index means the same disc in Datas and in discs.
        row2->Datas.emplace_back(RectTransform::Of(d));
        row2->discs.emplace_back(img);
    }
    // Has to follow the axis, cell size, spacing and all six entries.
    row2->Init();
    GameObject* where = Box("Where", list->transform(), {1, 1}, {1, 1}, {1, 1}, {-48, -24}, {400, 64});
    // Attached after Init, so its first text is written by hand to agree with at_ starting at 0.
    row2->label = AddText(where, "停在第 1 个", 34, kInk, TextAnchor::MiddleRight);

    // The tap count, in a dark bubble at the bottom.
    GameObject* tip = Box("Tip", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 70}, {640, 100});
    AddImage(tip, UIShapes::RoundedRect(50), {0, 0, 0, 0.7f});
    GameObject* tipLabel = Fill("Text", tip->transform());
    // Links the bubble to the catcher made at the start; from here on each tap replaces this hint
    // with the count.
    counter->label = AddText(tipLabel, "轻点空白处试试", 40, Color::white(), TextAnchor::MiddleCenter);
    return true;
}
