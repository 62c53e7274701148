// Image geometry (simple, sliced, filled, native size, aspect) and the draw
// lists handed to the renderer: order, space, alpha and clipping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui_fixture.h"

namespace uitest {
namespace {

// Checks the geometry an Image builds for itself and the draw lists that whole canvases turn into.
// The Images fixture holds one image; a test changes its fields and calls Mesh for a fresh mesh,
// which Area and Centroid reduce to numbers that do not depend on how a shape was cut into
// triangles. The later tests build small scenes, call BuildUIDrawLists and look at the vertices,
// commands and clip rects that come out. No frame is stepped and no input is sent: meshes and
// lists are built on request from the current state.
std::shared_ptr<Sprite> MakeSprite(int w, int h, Vector4 border = {}, float ppu = 100) {
    auto t = std::make_shared<Texture>(w, h);
    auto s = Sprite::Whole(t);
    s->border = border;
    // At the default of 100 one texel covers one canvas unit, so borders and native sizes can be
    // read straight from the texture size.
    s->pixelsPerUnit = ppu;
    return s;
}

// Adds up half the absolute cross product of each triangle. Winding does not matter, but
// overlapping triangles count twice, so matching the expected area also rules out overlaps.
float Area(const UIMesh& m) {
    float a = 0;
    // Writing i + 2 on the left avoids an unsigned underflow for an empty index list, which simply
    // gives an area of 0.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector3 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
                r = m.vertices[m.indices[i + 2]].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

// Mean of the triangle centres weighted by their areas, so a shape gives the same point however it
// is split up.
Vector2 Centroid(const UIMesh& m) {
    Vector2 c;
    float total = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector3 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
                r = m.vertices[m.indices[i + 2]].position;
        float a = std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
        c += Vector2{(p.x + q.x + r.x) / 3, (p.y + q.y + r.y) / 3} * a;
        total += a;
    }
    // A mesh without area skips the division by zero and returns the sum as it stands.
    return total > 0 ? c / total : c;
}

// The image is 400 x 200 with a centred pivot, so its local corners lie at x -200 and 200 and y
// -100 and 100; the expected positions below rest on these.
class Images : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        canvas = MakeCanvas("Canvas");
        image = MakeImage("Image", canvas, {}, {400, 200});
    }
    UIMesh Mesh() {
        UIMesh m;
        // Asks the image directly, without a canvas pass, so positions are in the image's own
        // units and not yet in screen pixels.
        image->PopulateMesh(m, {});
        return m;
    }
    Canvas* canvas = nullptr;
    Image* image = nullptr;
};

TEST_F(Images, SimpleFillsTheRectWithTheSpriteFrame) {
    auto tex = std::make_shared<Texture>(256, 128);
    auto s = std::make_shared<Sprite>();
    s->texture = tex;
    // The frame covers texels 64 to 192 of 256 across and 32 to 96 of 128 down, so u and v both
    // run from 0.25 to 0.75.
    s->x = 64;
    s->y = 32;
    s->w = 128;
    s->h = 64;
    image->sprite = s;
    UIMesh m = Mesh();
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.texture, tex);
    EXPECT_FLOAT_EQ(Area(m), 400 * 200);
    // Bottom-left vertex samples the frame's bottom-left texel corner (uv origin top-left).
    EXPECT_FLOAT_EQ(m.vertices[0].uv.x, 0.25f);
    // v grows downwards, so the bottom vertex has the larger value although its y is the smaller
    // one.
    EXPECT_FLOAT_EQ(m.vertices[0].uv.y, 0.75f);
    EXPECT_FLOAT_EQ(m.vertices[2].uv.x, 0.75f);
    EXPECT_FLOAT_EQ(m.vertices[2].uv.y, 0.25f);
    // No sprite: a plain colour quad.
    image->sprite.reset();
    UIMesh plain = Mesh();
    EXPECT_FALSE(plain.texture);
    EXPECT_FLOAT_EQ(Area(plain), 400 * 200);
}

TEST_F(Images, PreserveAspectFitsTheSpriteInside) {
    image->sprite = MakeSprite(100, 100);
    image->preserveAspect = true;
    UIMesh m = Mesh();
    // The largest square that fits into 400 x 200 has a side of 200.
    EXPECT_FLOAT_EQ(Area(m), 200 * 200);
    EXPECT_NEAR(Centroid(m).x, 0, 1e-3f);
    // With the pivot on the left edge the rect runs from 0 to 400 and the picture takes 0 to 200,
    // so its centre is at 100.
    image->rectTransform()->set_pivot({0, 0.5f});
    EXPECT_NEAR(Centroid(Mesh()).x, 100, 1e-3f) << "the spare room goes to the side away from the pivot";
}

TEST_F(Images, SlicedKeepsTheCornersAndStretchesTheMiddle) {
    image->sprite = MakeSprite(100, 100, {30, 30, 30, 30});
    image->type = Image::Type::Sliced;
    UIMesh m = Mesh();
    // Three rows of three quads, with two triangles or six indices apiece.
    ASSERT_EQ(m.indices.size(), 9u * 6);
    EXPECT_FLOAT_EQ(Area(m), 400 * 200);
    // The first quad is the bottom-left corner: 30 x 30 units over 30 x 30 texels.
    const UIVertex* c = &m.vertices[0];
    EXPECT_FLOAT_EQ(c[2].position.x - c[0].position.x, 30);
    EXPECT_FLOAT_EQ(c[2].position.y - c[0].position.y, 30);
    // 30 of 100 texels is 0.3 of the texture, so corners are drawn unscaled.
    EXPECT_NEAR(c[2].uv.x - c[0].uv.x, 0.3f, 1e-6f);
    EXPECT_NEAR(c[0].uv.y - c[2].uv.y, 0.3f, 1e-6f);
    image->fillCenter = false;
    EXPECT_EQ(Mesh().indices.size(), 8u * 6);
    // The left-out middle measures 400 - 60 = 340 by 200 - 60 = 140.
    EXPECT_FLOAT_EQ(Area(Mesh()), 400 * 200 - 340 * 140);
    // Sprites at 200 pixels per unit have borders half as thick.
    image->sprite = MakeSprite(100, 100, {30, 30, 30, 30}, 200);
    UIMesh half = Mesh();
    // 30 texels at 200 per unit, measured against the reference of 100, come to 30 * 100 / 200 =
    // 15 units.
    EXPECT_FLOAT_EQ(half.vertices[2].position.x - half.vertices[0].position.x, 15);
    // A rect smaller than both borders shrinks them together.
    image->sprite = MakeSprite(100, 100, {30, 30, 30, 30});
    image->fillCenter = true;
    image->rectTransform()->set_sizeDelta({40, 200});
    UIMesh small = Mesh();
    // Two borders of 30 need 60 units but the rect is 40 wide, so both are scaled by 40 / 60 down
    // to 20, and the quads still cover the rect without overlapping.
    EXPECT_FLOAT_EQ(small.vertices[2].position.x - small.vertices[0].position.x, 20);
    EXPECT_FLOAT_EQ(Area(small), 40 * 200);
}

TEST_F(Images, LinearFillsCutFromTheirOrigin) {
    image->sprite = MakeSprite(100, 100);
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Horizontal;
    image->fillAmount = 0.25f;
    UIMesh m = Mesh();
    EXPECT_FLOAT_EQ(Area(m), 100 * 200);
    EXPECT_FLOAT_EQ(m.vertices[0].position.x, -200);
    // The texture is cut along with the shape: a quarter of the width shows a quarter of the
    // picture, not the whole picture squeezed.
    EXPECT_FLOAT_EQ(m.vertices[2].uv.x, 0.25f);
    // Origin 1 fills from the right edge, so the visible part is x 100 to 200 and shows the
    // picture from u 0.75 on.
    image->fillOrigin = 1;
    m = Mesh();
    EXPECT_FLOAT_EQ(m.vertices[2].position.x, 200);
    EXPECT_FLOAT_EQ(m.vertices[0].uv.x, 0.75f);
    image->fillMethod = Image::FillMethod::Vertical;
    // For a vertical fill origin 0 is the bottom: half of the height runs from y -100 up to 0,
    // where vertex 1 sits.
    image->fillOrigin = 0;
    image->fillAmount = 0.5f;
    m = Mesh();
    EXPECT_FLOAT_EQ(Area(m), 400 * 100);
    EXPECT_FLOAT_EQ(m.vertices[1].position.y, 0);
    // Nothing to show means no geometry at all, not a quad of zero width.
    image->fillAmount = 0;
    EXPECT_TRUE(Mesh().empty());
    image->fillAmount = 7;  // clamped
    EXPECT_FLOAT_EQ(Area(Mesh()), 400 * 200);
}

// One row of the radial fill table. What origin means depends on the method: for Radial360 and
// Radial180 the rows use it as an edge, with 0 the bottom and 2 the top, and for Radial90 as a
// corner, with 0 the bottom left and 2 the top right.
struct RadialCase {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vector2 centroidSign;  // which side of the centre the filled part leans to (0: none)
};
// Builds the test name from all fields that set up the fill. GoogleTest accepts only letters,
// digits and underscores there, so the amount is written in thousandths: 0.125 becomes
// 125permille.
std::string Name(const RadialCase& c) {
    const char* method = c.method == Image::FillMethod::Radial360   ? "Radial360"
                         : c.method == Image::FillMethod::Radial180 ? "Radial180"
                                                                    : "Radial90";
    return std::string(method) + "_origin" + std::to_string(c.origin) +
           (c.clockwise ? "_clockwise_" : "_counter_") +
           std::to_string(static_cast<int>(std::lround(c.amount * 1000))) + "permille";
}
// GoogleTest finds this by overload and uses it in its messages; without it a failing row would be
// shown as raw bytes.
void PrintTo(const RadialCase& c, std::ostream* os) {
    *os << Name(c);
}

// Adds the parameter through WithParamInterface because Images already brings in the test base
// class; TestWithParam would bring in a second one.
class RadialFill : public Images, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(RadialFill, CoversItsShareOfASquare) {
    const RadialCase& c = GetParam();
    // A square is needed for the area check: the sweep goes by angle, and here the amounts end on
    // a side's middle or on a diagonal, where the share of angle equals the share of area. An
    // amount of 0.1 would sweep 36 degrees and cover about 3630 units, not 4000.
    image->rectTransform()->set_sizeDelta({200, 200});
    image->sprite = MakeSprite(64, 64);
    image->type = Image::Type::Filled;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->fillAmount = c.amount;
    UIMesh m = Mesh();
    EXPECT_NEAR(Area(m), 200 * 200 * c.amount, 1);
    Vector2 k = Centroid(m);
    // Multiplying by the expected sign makes one comparison serve both sides. For the lower left
    // quarter the centre is at x -50, and -50 * -1 = 50 is clearly above 1.
    if (c.centroidSign.x != 0) {
        EXPECT_GT(k.x * c.centroidSign.x, 1) << "x " << k.x;
    }
    if (c.centroidSign.y != 0) {
        EXPECT_GT(k.y * c.centroidSign.y, 1) << "y " << k.y;
    }
    for (auto& v : m.vertices) {
        // Cutting must not push vertices outside the square, whose half side is 100.
        EXPECT_GE(v.position.x, -100 - 1e-3f);
        EXPECT_LE(v.position.x, 100 + 1e-3f);
        // uv follows the position (the sprite is mapped over the whole rect).
        EXPECT_NEAR(v.uv.x, (v.position.x + 100) / 200, 1e-4f);
        EXPECT_NEAR(v.uv.y, 1 - (v.position.y + 100) / 200, 1e-4f);
    }
}

// New rows must differ from the others in method, origin, direction or amount, since the names are
// made from these and GoogleTest refuses duplicates. Keep the amounts at multiples of 45 degrees,
// or the area check no longer holds.
INSTANTIATE_TEST_SUITE_P(Table, RadialFill,
                         ::testing::Values(
                             // From the bottom, clockwise: the first quarter is the lower left.
                             RadialCase{Image::FillMethod::Radial360, 0, true, 0.25f, {-1, -1}},
                             RadialCase{Image::FillMethod::Radial360, 0, false, 0.25f, {1, -1}},
                             RadialCase{Image::FillMethod::Radial360, 2, true, 0.25f, {1, 1}},
                             RadialCase{Image::FillMethod::Radial360, 0, true, 0.125f, {-1, -1}},
                             RadialCase{Image::FillMethod::Radial360, 1, true, 0.5f, {0, -1}},
                             RadialCase{Image::FillMethod::Radial360, 3, false, 0.75f, {0, 0}},
                             RadialCase{Image::FillMethod::Radial180, 0, true, 0.5f, {-1, 0}},
                             RadialCase{Image::FillMethod::Radial180, 2, false, 0.5f, {-1, 0}},
                             RadialCase{Image::FillMethod::Radial90, 0, true, 0.5f, {0, 1}},
                             RadialCase{Image::FillMethod::Radial90, 0, false, 0.5f, {1, 0}},
                             RadialCase{Image::FillMethod::Radial90, 2, true, 0.5f, {0, -1}}),
                         [](const ::testing::TestParamInfo<RadialCase>& i) { return Name(i.param); });

TEST_F(Images, NativeSizeFollowsPixelsPerUnit) {
    image->sprite = MakeSprite(120, 80);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), (Vector2{120, 80}));
    image->sprite = MakeSprite(120, 80, {}, 200);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), (Vector2{60, 40}));
    // A stretched rect is pulled to its anchor first.
    image->rectTransform()->set_anchorMin({0, 0});
    image->rectTransform()->set_anchorMax({1, 1});
    // While the anchors are apart the size is added to the parent's, so 60 x 40 would come out
    // larger than the canvas unless the anchors are first brought together.
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), (Vector2{60, 40}));
}

// ---- draw lists -------------------------------------------------------------------

TEST_F(UITest, DrawListsFollowSortingAndHierarchyInScreenPixels) {
    Canvas* back = MakeCanvas("Back", 0);
    Canvas* front = MakeCanvas("Front", 3);
    // Made before the images of the other canvas on purpose: sorting order, not creation order,
    // must decide which list comes first.
    Image* f = MakeImage("F", front, {}, {100, 100});
    Image* b1 = MakeImage("B1", back, {}, {200, 200});
    Image* b2 = MakeImage("B2", back, {}, {50, 50});
    b1->color = {1, 0, 0, 1};
    b2->color = {0, 1, 0, 1};
    f->color = {0, 0, 1, 1};
    std::vector<DrawList> lists;
    BuildUIDrawLists(lists);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].sortingOrder, 0);
    EXPECT_EQ(lists[1].sortingOrder, 3);
    // Four vertices per quad: B1 holds 0 to 3 and B2 holds 4 to 7, which is why index 4 is checked
    // for the second colour.
    ASSERT_EQ(lists[0].vertices.size(), 8u);
    EXPECT_EQ(lists[0].vertices[0].color, b1->color) << "hierarchy order inside a canvas";
    EXPECT_EQ(lists[0].vertices[4].color, b2->color);
    EXPECT_EQ(lists[1].vertices[0].color, f->color);
    EXPECT_FALSE(lists[0].worldSpace);
    // Render-target pixels, origin bottom-left: the 200-unit box around the centre.
    EXPECT_FLOAT_EQ(lists[0].vertices[0].position.x, 440);
    // The box of 200 reaches 100 to either side of (540, 960), so its lower left corner is (440,
    // 860).
    EXPECT_FLOAT_EQ(lists[0].vertices[0].position.y, 860);
    EXPECT_EQ(lists[0].commands.size(), 1u) << "two plain quads share one command";

    // Canvas groups fade; a group at zero alpha draws nothing.
    auto* g = back->gameObject()->AddComponent<CanvasGroup>();
    g->alpha = 0.5f;
    // The same vector is passed again: its contents are replaced, not added to, as the final size
    // of 1 confirms.
    BuildUIDrawLists(lists);
    EXPECT_FLOAT_EQ(lists[0].vertices[0].color.a, 0.5f);
    g->alpha = 0;
    BuildUIDrawLists(lists);
    // The faded canvas keeps its entry in the lists, just without vertices.
    EXPECT_TRUE(lists[0].vertices.empty());
    // Inactive canvases are left out.
    front->gameObject()->SetActive(false);
    BuildUIDrawLists(lists);
    EXPECT_EQ(lists.size(), 1u);
}

// Which command draws the quad whose first vertex has this colour.
int CommandOf(const DrawList& l, Color c) {
    // Goes through the commands in draw order and returns the first match, so it works only if the
    // graphics looked for have distinct colours. Returns -1 if no command uses the colour.
    for (size_t i = 0; i < l.commands.size(); ++i) {
        const DrawCommand& cmd = l.commands[i];
        for (uint32_t k = cmd.indexStart; k < cmd.indexStart + cmd.indexCount; ++k)
            if (l.vertices[l.indices[k]].color == c) return static_cast<int>(i);
    }
    return -1;
}

TEST_F(UITest, GraphicsSideBySideShareCommandsWhileOverlapsKeepTheirOrder) {
    Canvas* canvas = MakeCanvas("Canvas");
    // Two sprites with separate textures. A command draws with one texture, so switching between
    // these is what would split the list.
    auto red = MakeSprite(8, 8), blue = MakeSprite(8, 8);
    // Captures canvas by reference, so pointing that variable at another canvas later makes the
    // same helper build there.
    auto image = [&](const char* name, Vector2 pos, const std::shared_ptr<Sprite>& s, Color c) {
        Image* i = MakeImage(name, canvas, pos, {100, 100});
        i->sprite = s;
        i->color = c;
        return i;
    };
    // A row of cells, each a picture under a label: in draw order the texture
    // switches eight times, but no cell covers another.
    for (int k = 0; k < 4; ++k) {
        // Centres at -300, -100, 100 and 300 with a width of 100 leave gaps of 100 between the
        // cells, so labels can move behind all cards without changing the picture.
        float x = -300 + 200.0f * static_cast<float>(k);
        image("Card", {x, 0}, red, {1, 1, 1, 1});
        image("Label", {x, 0}, blue, {1, 1, 1, 1});
    }
    std::vector<DrawList> lists;
    BuildUIDrawLists(lists);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].commands.size(), 2u) << "all cards, then all labels";
    EXPECT_EQ(lists[0].commands[0].texture, red->texture);
    EXPECT_EQ(lists[0].commands[1].texture, blue->texture);
    // Four cells with two quads of four vertices.
    EXPECT_EQ(lists[0].vertices.size(), 32u) << "every quad drawn once";
    // A clear touch area over each cell draws nothing and so keeps nothing apart.
    for (Transform* t : canvas->transform()->children())
        if (t->gameObject()->name() == "Card") {
            Image* area = MakeImage("Area", t->GetComponent<RectTransform>(), {}, {100, 100});
            area->color = Color::clear();
        }
    BuildUIDrawLists(lists);
    EXPECT_EQ(lists[0].commands.size(), 2u);
    EXPECT_EQ(lists[0].vertices.size(), 32u);

    // Overlapping graphics keep their order: A (red), B (blue) over A, C (red)
    // over B must come after B; D (red) overlaps A alone: it needs no command of its own.
    canvas->gameObject()->SetActive(false);
    Canvas* second = MakeCanvas("Second");
    // Redirects the image helper to the second canvas; the first one is inactive and gives no list
    // any more.
    canvas = second;
    // Unlike the white cells above, these four need a colour each, because CommandOf tells quads
    // apart by colour.
    const Color a{1, 0, 0, 1}, b{0, 0, 1, 1}, c{0, 1, 0, 1}, d{1, 1, 0, 1};
    image("A", {0, 0}, red, a);
    image("B", {50, 0}, blue, b);
    image("C", {100, 0}, red, c);
    // D spans x -110 to -10. It overlaps A, which spans -50 to 50, but stops short of B, which
    // starts at 0, so it can be drawn right after A and before B.
    image("D", {-60, 0}, red, d);
    BuildUIDrawLists(lists);
    ASSERT_EQ(lists.size(), 1u);
    const DrawList& l = lists[0];
    EXPECT_LT(CommandOf(l, a), CommandOf(l, b));
    EXPECT_LT(CommandOf(l, b), CommandOf(l, c)) << "C covers B: it cannot move before it";
    EXPECT_GE(CommandOf(l, d), CommandOf(l, a)) << "D covers A";
    EXPECT_EQ(l.commands[static_cast<size_t>(CommandOf(l, d))].texture, red->texture);
    // The commands are A with D, then B, then C. C spans 50 to 150 and lies over B, so it cannot
    // join the first red command.
    EXPECT_EQ(l.commands.size(), 3u) << "D shares a red command";
}

TEST_F(UITest, WorldSpaceCanvasesDrawInTheirLocalUnits) {
    GameObject* g = GameObject::Create("WorldCanvas");
    auto* c = g->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    RectTransform* rt = RectTransform::Of(g);
    rt->set_sizeDelta({10, 20});
    rt->set_position({5, 6, 7});
    rt->set_localScale({0.01f, 0.01f, 0.01f});
    Image* img = MakeImage("Img", c, {1, 2}, {4, 4});
    (void)img;
    std::vector<DrawList> lists;
    BuildUIDrawLists(lists);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0].worldSpace);
    // An image of 4 x 4 centred at (1, 2) has its lower left corner at (-1, 0), still in canvas
    // units and without the scale of 0.01.
    EXPECT_NEAR(lists[0].vertices[0].position.x, -1, 1e-4f);
    EXPECT_NEAR(lists[0].vertices[0].position.y, 0, 1e-4f);
    Vector3 w = lists[0].localToWorld.MultiplyPoint(lists[0].vertices[0].position);
    // The matrix applies scale and position: -1 * 0.01 + 5 = 4.99, while z stays at the canvas's
    // 7.
    EXPECT_NEAR(w.x, 5 - 0.01f, 1e-5f);
    EXPECT_NEAR(w.z, 7, 1e-5f);
    EXPECT_FLOAT_EQ(rt->sizeDelta().x, 10) << "not fitted to the screen";
}

TEST_F(UITest, MasksBecomeClipRectsOfTheirSubtree) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* mask = MakeRect("Mask", canvas, {100, 0}, {300, 300});
    mask->gameObject()->AddComponent<RectMask2D>();
    MakeImage("A", mask, {}, {1000, 1000});
    // Both anchors at (0, 0) with a centred pivot put the middle of this mask on the outer mask's
    // lower left corner, so only a quarter of it lies inside.
    RectTransform* inner = MakeRect("Inner", mask, {}, {100, 100}, {0, 0}, {0, 0});
    inner->gameObject()->AddComponent<RectMask2D>();
    MakeImage("B", inner, {}, {1000, 1000});
    MakeImage("Outside", canvas, {}, {10, 10});
    std::vector<DrawList> lists;
    BuildUIDrawLists(lists);
    ASSERT_EQ(lists.size(), 1u);
    // Three plain quads would share one command, but each has its own clip state: outer mask, both
    // masks, none.
    ASSERT_EQ(lists[0].commands.size(), 3u);
    const DrawCommand& a = lists[0].commands[0];
    EXPECT_TRUE(a.clip);
    // The mask's centre is 100 right of the screen centre and its half width is 150, which gives a
    // left edge of 490.
    EXPECT_FLOAT_EQ(a.clipRect.x, 540 + 100 - 150);
    EXPECT_FLOAT_EQ(a.clipRect.y, 960 - 150);
    EXPECT_FLOAT_EQ(a.clipRect.w, 300);
    // Nested masks intersect: the inner one sits at the outer one's bottom-left corner.
    const DrawCommand& b = lists[0].commands[1];
    EXPECT_TRUE(b.clip);
    EXPECT_FLOAT_EQ(b.clipRect.x, 490);
    // Inner alone spans x 440 to 540 and y 760 to 860. Cut by the outer mask, which starts at
    // (490, 810), a box of 50 x 50 remains.
    EXPECT_FLOAT_EQ(b.clipRect.w, 50);
    EXPECT_FLOAT_EQ(b.clipRect.y, 810);
    EXPECT_FLOAT_EQ(b.clipRect.h, 50);
    EXPECT_FALSE(lists[0].commands[2].clip);
}

TEST_F(UITest, ShapeSpritesAreSmoothAndSliceable) {
    auto s = UIShapes::RoundedRect(36, 6, 0.8f);
    ASSERT_TRUE(s->texture);
    EXPECT_EQ(s->texture->width, 76);
    EXPECT_FLOAT_EQ(s->border.x, 37);
    const Texture& t = *s->texture;
    EXPECT_FLOAT_EQ(t.GetPixel(0, 0).a, 0) << "the corner is cut";
    // Pixel (38, 38) is the middle of the 76 wide texture and must be solid and white, while (38,
    // 2) near the edge shows the rim shade of 0.8 passed as the third argument.
    EXPECT_FLOAT_EQ(t.GetPixel(38, 38).a, 1);
    EXPECT_NEAR(t.GetPixel(38, 38).r, 1, 1e-2f);
    EXPECT_NEAR(t.GetPixel(38, 2).r, 0.8f, 1e-2f) << "rim";
    float edge = t.GetPixel(38, 0).a;
    EXPECT_GT(edge, 0.2f);
    auto d = UIShapes::Disc(64);
    EXPECT_FLOAT_EQ(d->texture->GetPixel(0, 0).a, 0);
    EXPECT_FLOAT_EQ(d->texture->GetPixel(32, 32).a, 1);
    auto grad = UIShapes::VerticalGradient({1, 0, 0, 1}, {0, 0, 1, 1}, 100);
    // Row 0 is the top and carries the first colour; row 99, the last of 100, carries the second.
    EXPECT_GT(grad->texture->GetPixel(0, 0).r, 0.95f);
    EXPECT_GT(grad->texture->GetPixel(0, 99).b, 0.95f);
}

}  // namespace
}  // namespace uitest
