/*
 * Lays out one sample screen that shows the UI widgets together: panels, a slider, a toggle group,
 * a scrolling list, buttons in three looks and a tip on its own canvas. BuildUIDemo creates
 * everything in drawing order, the background first, with small helpers that each add a finished
 * piece under a given parent. Widgets are wired after their parts exist, and listeners are added
 * before the first value is set where that value has to show. Most of the content is fixed; user
 * input changes the volume text, the toggle colours, the scroll position and the tip's text.
 */
#include "app/UIDemo.h"

#include <cmath>
#include <string>

#include "app/DemoKit.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/UI.h"

using namespace engine;
using demokit::AddText;
using demokit::Box;
using demokit::Fill;
using demokit::Hex;
using demokit::kInk;

namespace {

// Top and bottom of the gradient on the primary button and the chosen toggle; the gold pair
// colours the coins.
const Color kOrange = Hex("#FF8A3D");
const Color kOrangeDeep = Hex("#FF6A2B");
const Color kGold = Hex("#FFD23F");
const Color kGoldRim = Hex("#E89B00");

// Sliced drawing keeps rounded corners in shape when the rect is stretched, so panels and pills
// use it; discs and the gradient pass false and are scaled as a whole. The sprite may be null,
// which leaves a plain coloured rect. Returning the image lets callers switch off raycastTarget in
// the same statement.
Image* AddImage(GameObject* g, std::shared_ptr<Sprite> sprite, Color c, bool sliced = true) {
    auto* img = g->AddComponent<Image>();
    img->sprite = std::move(sprite);
    img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    img->color = c;
    return img;
}

// A white rounded panel at 92 % with its soft shadow under it.
GameObject* Panel(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    // The shadow is 12 larger on each side and lowered by 8. As its pivot is at the top, y needs
    // +12 to stay centred: for the rules panel at -190 that gives -186, so the shadow shows 4
    // above, 20 below and 12 at the sides. It is created first in order to be drawn beneath the
    // panel.
    GameObject* shadow = Box("Shadow", parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {pos.x, pos.y - 8 + 12},
                             {size.x + 24, size.y + 24});
    AddImage(shadow, UIShapes::SoftShadow(36, 12, 0.25f), Color::white())->raycastTarget = false;
    GameObject* p = Box(name, parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, pos, size);
    AddImage(p, UIShapes::RoundedRect(36, 6, 0.88f), {1, 1, 1, 0.92f});
    // Only the panel is returned. The shadow is its sibling, not its child, so code that moves or
    // hides the panel has to treat the shadow as well.
    return p;
}

Button* PillButton(const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                   const std::string& label, bool primary) {
    GameObject* g = Box(name, parent, anchor, anchor, {0.5f, 0.5f}, pos, size);
    // Half the height turns the short sides into half circles: 80 for the start button, 70 for the
    // two below it.
    const int radius = static_cast<int>(size.y * 0.5f);
    if (primary) {
        UIShapes::RoundedRectStyle st;
        st.radius = radius;
        st.top = kOrange;
        st.bottom = kOrangeDeep;
        st.rimWidth = 6;
        st.rimShade = 0.85f;
        AddImage(g, UIShapes::RoundedRect(st), Color::white());
    } else {
        AddImage(g, UIShapes::RoundedRect(radius, 6, 0.88f), Color::white());
    }
    auto* b = g->AddComponent<Button>();
    GameObject* l = Fill("Text", g->transform());
    Text* t = AddText(l, label, 52, primary ? Color::white() : kInk, TextAnchor::MiddleCenter);
    if (primary) {
        // Labels on colour read on any background with an outline.
        t->outlineWidth = 4;
        t->outlineColor = {0.72f, 0.27f, 0.08f, 0.9f};
    }
    return b;
}

// Three nested discs, gold, rim and gold again, all scaled from `size`. The sprite sizes follow
// from the insets: 1 - 2 * 0.22 = 0.56 and 0.56 - 2 * 0.07 = 0.42, so changing an inset means
// changing its factor. At 72 the discs are 72, 40 and 30 across. None of them takes pointer hits,
// so a coin on a list row leaves clicks to the row.
GameObject* Coin(Transform* parent, Vector2 anchor, Vector2 pos, float size) {
    GameObject* c = Box("Coin", parent, anchor, anchor, {0.5f, 0.5f}, pos, {size, size});
    AddImage(c, UIShapes::Disc(static_cast<int>(size), static_cast<int>(size * 0.1f), 0.8f), kGold, false)
        ->raycastTarget = false;
    GameObject* inner = Fill("Rim", c->transform(), size * 0.22f);
    AddImage(inner, UIShapes::Disc(static_cast<int>(size * 0.56f)), kGoldRim, false)->raycastTarget = false;
    GameObject* dot = Fill("Shine", inner->transform(), size * 0.07f);
    AddImage(dot, UIShapes::Disc(static_cast<int>(size * 0.42f)), kGold, false)->raycastTarget = false;
    return c;
}

}  // namespace

// Like the other demo, it gives up before creating anything when there is no font.
bool BuildUIDemo() {
    RegisterUIComponents();
    if (!Font::Default()) {
        Debug::LogError("ui demo: no font to draw the texts with");
        return false;
    }
    GameObject* canvasObj = GameObject::Create("Canvas");
    auto* canvas = canvasObj->AddComponent<Canvas>();
    auto* scaler = canvasObj->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0;
    scaler->Apply();
    Transform* root = canvasObj->transform();
    (void)canvas;

    GameObject* bg = Fill("Background", root);
    AddImage(bg, UIShapes::VerticalGradient(Hex("#CFEFFF"), Hex("#8FD3FF")), Color::white(), false);

    // Top bar: title on the sky, gold counter on the right.
    GameObject* title = Box("Title", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {1000, 120});
    Text* tt = AddText(title, "界面演示", 72, Color::white(), TextAnchor::MiddleCenter);
    tt->outlineWidth = 4;
    tt->outlineColor = {0.16f, 0.47f, 0.75f, 1};
    GameObject* goldBar = Box("GoldBar", root, {1, 1}, {1, 1}, {1, 1}, {-40, -60}, {260, 84});
    AddImage(goldBar, UIShapes::RoundedRect(42, 4, 0.85f), {0, 0, 0, 0.25f});
    // Centred 42 from the left of a bar 84 high, so the disc of radius 36 keeps a margin of 6 on
    // three sides.
    Coin(goldBar->transform(), {0, 0.5f}, {42, 0}, 72);
    // The bar's 260 less 100 gives a text 160 wide; moved 40 to the right it runs from 90 to 250
    // and clears the coin, which ends at 78.
    GameObject* gold = Box("Gold", goldBar->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {40, 0}, {-100, 0});
    Text* goldText = AddText(gold, "1280", 44, Color::white(), TextAnchor::MiddleCenter);
    goldText->shadowOffset = {0, -3};

    // The rules panel: a heading, wrapped body text, a slider and a toggle group.
    GameObject* panel = Panel("RulesPanel", root, {0, -190}, {960, 760});
    Transform* pt = panel->transform();
    GameObject* heading = Box("Heading", pt, {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-96, 72});
    AddText(heading, "玩法介绍", 52, kInk, TextAnchor::MiddleLeft);
    GameObject* body = Box("Body", pt, {0, 1}, {1, 1}, {0.5f, 1}, {0, -130}, {-96, 200});
    Text* bodyText =
        AddText(body,
                "轮到你时，左右移动找准位置，松手让砖块落到中间的砖堆上。谁的砖块掉下去，谁就出局；"
                "坚持到最后的人获胜！",
                44, kInk, TextAnchor::UpperLeft);
    bodyText->lineSpacing = 1.05f;

    // Slider: label, track with an orange fill, a white handle, the value.
    GameObject* volLabel = Box("VolumeLabel", pt, {0, 1}, {0, 1}, {0, 0.5f}, {48, -420}, {160, 80});
    AddText(volLabel, "音量", 44, kInk, TextAnchor::MiddleLeft);
    GameObject* sliderObj = Box("Volume", pt, {0, 1}, {0, 1}, {0, 0.5f}, {190, -420}, {560, 80});
    auto* slider = sliderObj->AddComponent<Slider>();
    GameObject* track =
        Box("Background", sliderObj->transform(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {}, {0, 28});
    AddImage(track, UIShapes::RoundedRect(14), Hex("#E3DDF0"));
    GameObject* fillArea =
        Box("Fill Area", sliderObj->transform(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {}, {0, 28});
    // The anchors are just a starting value: the slider moves the fill's right edge and the
    // handle's position along their parent areas as its value changes.
    GameObject* fill = Box("Fill", fillArea->transform(), {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {}, {});
    AddImage(fill, UIShapes::RoundedRect(14), kOrange);
    GameObject* handleArea =
        Box("Handle Slide Area", sliderObj->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    GameObject* handle =
        Box("Handle", handleArea->transform(), {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {}, {80, 0});
    Image* handleImg = AddImage(handle, UIShapes::Disc(80, 5, 0.85f), Color::white(), false);
    // The handle's rect is 80 wide and as high as its area, and this keeps the disc round should
    // the two differ.
    handleImg->preserveAspect = true;
    slider->fillRect = Ref<RectTransform>(RectTransform::Of(fill));
    slider->handleRect = Ref<RectTransform>(RectTransform::Of(handle));
    slider->targetGraphic = Ref<Graphic>(handleImg);
    GameObject* volValue = Box("VolumeValue", pt, {1, 1}, {1, 1}, {1, 0.5f}, {-48, -420}, {150, 80});
    Text* volText = AddText(volValue, "", 44, kInk, TextAnchor::MiddleRight);
    // Rounds to the nearest percent, where the cast alone would cut off: 0.756 shows as 76% and
    // not 75%.
    slider->onValueChanged.Add(volText, [volText](float v) {
        volText->text = std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
    });
    // Set after the listener is added, so this change also fills the empty label, with 75%.
    slider->set_value(0.75f);

    // Difficulty: three pill toggles in a group; the chosen one turns orange.
    GameObject* groupObj = Box("Difficulty", pt, {0, 1}, {1, 1}, {0.5f, 1}, {0, -540}, {-96, 120});
    auto* group = groupObj->AddComponent<ToggleGroup>();
    const char* names[3] = {"简单", "普通", "困难"};
    for (int i = 0; i < 3; ++i) {
        // Pills 260 wide at -290, 0 and 290 leave gaps of 30 and take up 840 of the group's 864.
        GameObject* tg = Box(names[i], groupObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                             {(i - 1) * 290.0f, 0}, {260, 112});
        Image* bgImg = AddImage(tg, UIShapes::RoundedRect(56, 5, 0.88f), Hex("#F4F0FA"));
        auto* toggle = tg->AddComponent<Toggle>();
        toggle->targetGraphic = Ref<Graphic>(bgImg);
        GameObject* on = Fill("Checkmark", tg->transform());
        UIShapes::RoundedRectStyle st;
        st.radius = 56;
        st.top = kOrange;
        st.bottom = kOrangeDeep;
        st.rimWidth = 5;
        st.rimShade = 0.85f;
        Image* onImg = AddImage(on, UIShapes::RoundedRect(st), Color::white());
        onImg->raycastTarget = false;
        // The orange pill lies over the pale one and is shown while the toggle is on, so choosing
        // needs no sprite change.
        toggle->graphic = Ref<Graphic>(onImg);
        GameObject* l = Fill("Label", tg->transform());
        Text* lt = AddText(l, names[i], 44, kInk, TextAnchor::MiddleCenter);
        // Shared by the listener and the first setup below, so the label is white on orange and
        // dark on the pale pill in both cases.
        auto colour = [lt](bool isOn) { lt->color = isOn ? Color::white() : kInk; };
        toggle->onValueChanged.Add(lt, colour);
        // Setting the state without notifying skips the listener, hence the direct call to
        // `colour` after it. Each toggle has its state before it joins the group, and only the
        // middle one is on, as a group of exclusive choices expects.
        toggle->SetIsOnWithoutNotify(i == 1);
        colour(i == 1);
        toggle->set_group(group);
    }

    // Skins in a scroll view: rows clipped by the viewport.
    GameObject* listPanel = Panel("SkinList", root, {0, -1000}, {960, 470});
    GameObject* viewport = Fill("Viewport", listPanel->transform(), 24);
    // Rows reaching past the viewport are cut off here; without the mask they would be drawn over
    // the panel's edge and beyond.
    viewport->AddComponent<RectMask2D>();
    AddImage(viewport, nullptr, Color::clear());  // catches drags between rows
    auto* scroll = listPanel->AddComponent<ScrollRect>();
    scroll->viewport = Ref<RectTransform>(RectTransform::Of(viewport));
    scroll->horizontal = false;
    const char* skins[10] = {"樱桃", "柠檬", "蓝莓", "西瓜", "椰子", "葡萄", "桃子", "香橙", "草莓", "蜜瓜"};
    const float rowH = 120, gap = 16;
    // Ten rows of 120 with a gap after each but the last: 10 * 136 - 16 = 1344. The viewport is
    // 470 - 2 * 24 = 422 high, so there are 922 units to scroll.
    GameObject* content =
        Box("Content", viewport->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 10 * (rowH + gap) - gap});
    scroll->content = Ref<RectTransform>(RectTransform::Of(content));
    for (int i = 0; i < 10; ++i) {
        // Row i starts at -136 * i. The last one starts at -1224 and ends at -1344, exactly the
        // content's lower edge.
        GameObject* row =
            Box(skins[i], content->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -i * (rowH + gap)}, {0, rowH});
        AddImage(row, UIShapes::RoundedRect(28, 4, 0.9f), i % 2 ? Hex("#FFF4E6") : Hex("#EEF7FF"));
        row->AddComponent<Button>();
        GameObject* name = Box("Name", row->transform(), {0, 0}, {0.6f, 1}, {0, 0.5f}, {36, 0}, {-36, 0});
        AddText(name, std::string(skins[i]) + "砖块", 44, kInk, TextAnchor::MiddleLeft);
        Coin(row->transform(), {1, 0.5f}, {-200, 0}, 60);
        GameObject* price = Box("Price", row->transform(), {1, 0}, {1, 1}, {1, 0.5f}, {-36, 0}, {140, 0});
        AddText(price, std::to_string(200 + 100 * i), 44, kInk, TextAnchor::MiddleRight);
    }
    // Moves the content up by 70, so the visible part runs from 70 to 492: the first row shows its
    // lower 50 and the fourth, from 408 to 528, its upper 84.
    RectTransform::Of(content)->set_anchoredPosition({0, 70});  // part way down: rows cut at the edges

    // Buttons: the primary action, a secondary one and a disabled one.
    Button* start = PillButton("StartButton", root, {0.5f, 0}, {0, 330}, {640, 160}, "开始游戏", true);
    // This button and the next are 300 wide at -170 and 170, so together they span -320 to 320,
    // the width of the start button above them.
    PillButton("SettingsButton", root, {0.5f, 0}, {-170, 140}, {300, 140}, "设置", false);
    Button* owned = PillButton("OwnedButton", root, {0.5f, 0}, {170, 140}, {300, 140}, "已获得", false);
    owned->interactable = false;

    // A tip in its own canvas above everything: dark bubble, white text.
    GameObject* tipCanvas = Box("TipLayer", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto* tc = tipCanvas->AddComponent<Canvas>();
    // Needed for sortingOrder to count on a nested canvas; the tip then stays on top whatever is
    // added to the root later.
    tc->overrideSorting = true;
    tc->sortingOrder = 10;
    GameObject* tip =
        Box("Tip", tipCanvas->transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -975}, {640, 100});
    // The tip overlaps both panels, from 925 to 1025 below the top, so it must let the pointer
    // through to what lies under it.
    AddImage(tip, UIShapes::RoundedRect(50), {0, 0, 0, 0.7f})->raycastTarget = false;
    GameObject* tipLabel = Fill("Text", tip->transform());
    Text* tipText = AddText(tipLabel, "金币不足，看视频领取吧", 40, Color::white(), TextAnchor::MiddleCenter);
    // Changing the tip's text is all the start button does here, as visible proof that the click
    // arrived.
    start->onClick.Add(tipText, [tipText] { tipText->text = "开始游戏！"; });
    return true;
}
