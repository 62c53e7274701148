/*
 * Builds the demo canvases' UI pieces from game objects. Box makes and places the object, then
 * AddImage, AddText or direct component setup gives it its look, with shapes drawn by UIShapes.
 * Panel, PillButton and MakeCanvas are assembled this way. Pictures and texts made here take no
 * touches; the pill button's own image does.
 */
#include "app/DemoKit.h"

using namespace engine;

namespace demokit {

// With equal anchors `size` is the box's own size; with stretched anchors it is added to the
// parent's, so zero fills the parent and a negative size shrinks the box.
GameObject* Box(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                Vector2 pos, Vector2 size) {
    GameObject* g = GameObject::Create(name, parent);
    RectTransform* rt = RectTransform::Ensure(g);
    rt->set_anchorMin(anchorMin);
    rt->set_anchorMax(anchorMax);
    rt->set_pivot(pivot);
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(pos);
    return g;
}

GameObject* Fill(const char* name, Transform* parent, float inset) {
    // An inset of 10 gives a size of -20 on each axis, and the centre pivot splits that into 10 a
    // side.
    return Box(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-2 * inset, -2 * inset});
}

Image* AddImage(GameObject* g, std::shared_ptr<Sprite> sprite, Color c, bool sliced) {
    auto* img = g->AddComponent<Image>();
    img->sprite = std::move(sprite);
    img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    img->color = c;
    img->raycastTarget = false;
    return img;
}

Text* AddText(GameObject* g, const std::string& s, int size, Color c, TextAnchor align) {
    auto* t = g->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

Transform* MakeCanvas(const char* title, Color top, Color bottom, Color outline) {
    GameObject* canvasObj = GameObject::Create("Canvas");
    canvasObj->AddComponent<engine::Canvas>();
    auto* scaler = canvasObj->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0;
    scaler->Apply();
    Transform* root = canvasObj->transform();

    GameObject* bg = Box("Background", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto* bgImg = bg->AddComponent<Image>();
    bgImg->sprite = UIShapes::VerticalGradient(top, bottom);
    bgImg->raycastTarget = false;

    GameObject* t = Box("Title", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {1000, 120});
    Text* tt = AddText(t, title, 72, Color::white(), TextAnchor::MiddleCenter);
    tt->outlineWidth = 4;
    tt->outlineColor = outline;
    return root;
}

GameObject* Panel(const char* name, Transform* parent, float top, Vector2 size) {
    // The shadow is created first so that it comes before the panel among the parent's children.
    // It is a sibling, so moving or hiding the returned panel leaves it behind. With top 200 and
    // height 300 the panel spans -200 to -500 and the shadow -192 to -516: 8 more above, 16 below,
    // and 12 at each side.
    GameObject* shadow = Box((std::string(name) + "Shadow").c_str(), parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                             {0, -top + 8}, {size.x + 24, size.y + 24});
    auto* si = shadow->AddComponent<Image>();
    si->sprite = UIShapes::SoftShadow(36, 12, 0.25f);
    si->type = Image::Type::Sliced;
    si->raycastTarget = false;
    GameObject* panel = Box(name, parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -top}, size);
    auto* img = panel->AddComponent<Image>();
    img->sprite = UIShapes::RoundedRect(36, 6, 0.9f);
    img->type = Image::Type::Sliced;
    img->color = {1, 1, 1, 0.92f};
    img->raycastTarget = false;
    return panel;
}

Button* PillButton(const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                   const std::string& label, bool primary, int fontSize) {
    GameObject* btn = Box(name, parent, anchor, anchor, {0.5f, 0.5f}, pos, size);
    UIShapes::RoundedRectStyle st;
    // Half the height makes the ends full half circles: a height of 120 gives a radius of 60, and
    // an odd height rounds down.
    st.radius = static_cast<int>(size.y / 2);
    st.top = primary ? Hex("#FF8A3D") : Color::white();
    st.bottom = primary ? Hex("#FF6A2B") : Hex("#F1ECFA");
    st.rimWidth = 6;
    st.rimShade = primary ? 0.85f : 0.88f;
    auto* img = btn->AddComponent<Image>();
    img->sprite = UIShapes::RoundedRect(st);
    img->type = Image::Type::Sliced;
    // The image is the button's touch area. The label covers all of it but has its own
    // raycastTarget off, so it does not get in the way.
    img->raycastTarget = true;
    auto* button = btn->AddComponent<Button>();
    GameObject* l = Box("Text", btn->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    Text* t = AddText(l, label, fontSize, primary ? Color::white() : kInk, TextAnchor::MiddleCenter);
    if (primary) {
        t->outlineWidth = 4;
        t->outlineColor = {0.72f, 0.27f, 0.08f, 0.9f};
    }
    return button;
}

}  // namespace demokit
