/*
 * Flattens the canvas hierarchy into ordered lists of graphics, then meshes those into draw lists
 * with few commands. CollectUI sorts the canvases and runs Walk on each, which carries opacity,
 * look, scale and clip down the tree and stores them with every graphic it meets. BuildUIDrawLists
 * takes that result, transforms and tints each graphic's vertices, groups graphics into batches
 * and writes one draw list per canvas. The installed provider runs this build whenever draw lists
 * are asked for, into storage kept with the runtime.
 */
#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <unordered_set>

#include "engine/GameObject.h"
#include "engine/RuntimeLocal.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Sibling indices from the scene root down: compares objects by hierarchy order.
std::vector<int> HierarchyPath(const GameObject* g) {
    // Indices are gathered from the object upwards and then reversed, so that comparing two paths
    // compares the outermost level first. The third child of the second root gives {1, 2}, which
    // sorts after its parent's {1}. An object whose top is not among the scene's roots gets
    // roots.size() there and so sorts after them.
    std::vector<int> path;
    const Transform* t = g->transform();
    for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
    const auto& roots = Scene::Current().roots();
    auto it = std::find(roots.begin(), roots.end(), t->gameObject());
    path.push_back(it == roots.end() ? static_cast<int>(roots.size()) : static_cast<int>(it - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

// Scales x and y by s while p stays where it is; z is untouched. With p.x = 100 and s = 0.9 the
// offset is 10, so x = 100 maps to 100 and x = 200 to 190.
Matrix4x4 ScaleAbout(Vector3 p, float s) {
    Matrix4x4 m = Matrix4x4::identity();
    m.Set(0, 0, s);
    m.Set(1, 1, s);
    m.Set(0, 3, p.x - s * p.x);
    m.Set(1, 3, p.y - s * p.y);
    return m;
}

// The axis-aligned box around the transformed corners, so a rotated rectangle yields a box larger
// than itself.
Rect ListBounds(const RectTransform* rt, const Matrix4x4& toList) {
    auto c = rt->GetWorldCorners();
    for (auto& v : c) v = toList.MultiplyPoint(v);
    Vector2 mn{c[0].x, c[0].y}, mx = mn;
    for (auto& v : c) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y)};
    }
    return Rect::MinMax(mn, mx);
}

Rect Intersect(const Rect& a, const Rect& b) {
    Vector2 mn{std::max(a.xMin(), b.xMin()), std::max(a.yMin(), b.yMin())};
    Vector2 mx{std::min(a.xMax(), b.xMax()), std::min(a.yMax(), b.yMax())};
    if (mx.x < mn.x) mx.x = mn.x;
    if (mx.y < mn.y) mx.y = mn.y;
    return Rect::MinMax(mn, mx);
}

// What the ancestors pass down. Walk takes it by value, so changes made for one object reach its
// descendants but not its siblings.
struct WalkState {
    float alpha = 1;
    bool blocks = true;
    Selectable::Look look;
    Matrix4x4 visual = Matrix4x4::identity();
    bool clipped = false;
    Rect clip;
};

void Walk(GameObject* g, const Canvas* owner, WalkState st, UISortedCanvas& out) {
    // (out.toListSpace is set before the walk.)
    if (!g->activeSelf() || g->IsDestroyed()) return;
    // Such a canvas gets its own walk from CollectUI; going on here would list its graphics twice.
    // The owner is exempt, or a nested canvas would stop at its own first object.
    if (g != owner->gameObject())
        for (Canvas* c : g->GetComponents<Canvas>())
            if (c->enabled() && c->overrideSorting) return;  // sorts on its own
    for (CanvasGroup* cg : g->GetComponents<CanvasGroup>()) {
        if (!cg->enabled()) continue;
        // The reset comes before this group's own values are applied. Under a parent at 0.5, a
        // group of 0.8 gives 0.4, or 0.8 when it ignores its parents.
        if (cg->ignoreParentGroups) {
            st.alpha = 1;
            st.blocks = true;
        }
        st.alpha *= Mathf::Clamp01(cg->alpha);
        st.blocks = st.blocks && cg->blocksRaycasts;
    }
    RectTransform* rt = RectTransform::Of(g);
    if (rt) {
        for (Selectable* s : g->GetComponents<Selectable>()) {
            if (!s->enabled()) continue;
            Selectable::Look l = s->CurrentLook();
            st.look.darken *= l.darken;
            if (l.disabled) {
                st.look.disabled = true;
                st.look.greyMix = std::max(st.look.greyMix, l.greyMix);
            }
            // The new scale goes on the right, so it acts first, about this control's unscaled
            // world position; the scales of outer controls then apply to the result.
            if (l.scale != 1) st.visual = st.visual * ScaleAbout(rt->position(), l.scale);
        }
        for (Component* c : g->GetComponents<RectMask2D>()) {
            if (!c->enabled()) continue;
            Rect r = ListBounds(rt, out.toListSpace);
            st.clip = st.clipped ? Intersect(st.clip, r) : r;
            st.clipped = true;
        }
    }
    // An object's graphics are added before its children are visited, so children draw over them.
    // They also get the object's own mask and group, which were merged into the state above.
    for (Graphic* gr : g->GetComponents<Graphic>()) {
        if (!gr->enabled() || !RectTransform::Of(g)) continue;
        UIElement e;
        e.graphic = gr;
        e.alpha = st.alpha;
        e.blocksRaycasts = st.blocks;
        e.look = st.look;
        e.visual = st.visual;
        e.clipped = st.clipped;
        e.clip = st.clip;
        e.depth = static_cast<int>(out.elements.size());
        out.elements.push_back(e);
    }
    // Children may be added or removed by nothing here, but copy anyway: graphics may build layouts.
    std::vector<Transform*> kids = g->transform()->children();
    for (Transform* ch : kids) Walk(ch->gameObject(), owner, st, out);
}

}  // namespace

std::vector<UISortedCanvas> CollectUI() {
    std::vector<UISortedCanvas> list;
    std::vector<Canvas*> canvases = Canvas::allCanvases();
    struct Entry {
        Canvas* c;
        std::vector<int> path;
    };
    std::vector<Entry> sorting;
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled()) continue;
        if (!c->isRootCanvas() && !c->overrideSorting) continue;
        // Fitted in this first loop, so that every canvas has its final layout before any walk
        // reads world corners for the masks.
        c->FitToScreen();
        sorting.push_back({c, HierarchyPath(c->gameObject())});
    }
    // Paths compare element by element and a shorter prefix comes first, so at equal sorting order
    // an outer canvas draws before one nested in it.
    std::stable_sort(sorting.begin(), sorting.end(), [](const Entry& a, const Entry& b) {
        if (a.c->sortingOrder != b.c->sortingOrder) return a.c->sortingOrder < b.c->sortingOrder;
        return a.path < b.path;
    });
    for (auto& e : sorting) {
        UISortedCanvas sc;
        sc.canvas = e.c;
        sc.root = e.c->rootCanvas();
        sc.sortingOrder = e.c->sortingOrder;
        sc.screenSpace = sc.root->renderMode != RenderMode::WorldSpace;
        if (!sc.screenSpace) sc.toListSpace = e.c->transform()->worldToLocalMatrix();
        WalkState st;
        // Groups above a nested canvas still count.
        if (Transform* p = e.c->transform()->parent()) {
            // Starts from the parent because Walk applies the groups on the canvas object itself;
            // starting at the canvas would count those twice.
            CanvasGroup::Effect fx = CanvasGroup::Of(p->gameObject());
            st.alpha = fx.alpha;
            st.blocks = fx.blocksRaycasts;
        }
        Walk(e.c->gameObject(), e.c, st, sc);
        list.push_back(std::move(sc));
    }
    return list;
}

namespace {

// Graphics of one canvas, meshed, waiting to be sorted into draw commands.
struct Piece {
    // Ranges into the canvas's shared vertex and index arrays. The indices stay relative to the
    // piece's own first vertex until the piece is written to the list.
    uint32_t vStart, vCount, iStart, iCount;
    Rect bounds;
};
struct Batch {
    std::shared_ptr<Texture> texture;
    bool clip = false;
    ClipRect clipRect;
    Rect bounds;  // of all its pieces, for a quick miss
    std::vector<size_t> pieces;
};

// The joint bounds can hit where no piece does: pieces at 0..10 and 90..100 span 0..100, yet a
// graphic at 40..50 touches neither, hence the second test.
bool Overlaps(const Batch& b, const std::vector<Piece>& pieces, const Rect& r) {
    if (!b.bounds.Overlaps(r)) return false;
    for (size_t p : b.pieces)
        if (pieces[p].bounds.Overlaps(r)) return true;
    return false;
}

// The batch a graphic can join: one with its texture and clip that no graphic
// drawn after it overlaps, so that nothing changes on screen; -1 for none.
// Graphics side by side in different places (a grid of cells) share batches
// this way instead of switching texture with every graphic.
int BatchFor(const std::vector<Batch>& batches, const std::vector<Piece>& pieces,
             const std::shared_ptr<Texture>& texture, bool clip, const ClipRect& clipRect, const Rect& r) {
    // Searched from the newest batch back. The match is tested before the overlap because a
    // joining graphic is drawn after the batch's pieces anyway, so covering those is fine. With
    // textures A, B, A, the third graphic joins the first batch unless it overlaps B, in which
    // case it needs a new one.
    for (size_t b = batches.size(); b-- > 0;) {
        const Batch& batch = batches[b];
        if (batch.texture == texture && batch.clip == clip && (!clip || batch.clipRect == clipRect))
            return static_cast<int>(b);
        if (Overlaps(batch, pieces, r)) return -1;
    }
    return -1;
}

// Runs to the end of the array, so it must be called while the piece's vertices are the last ones
// in it.
Rect BoundsOf(const std::vector<UIVertex>& verts, size_t from) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = from; i < verts.size(); ++i) {
        x0 = std::min(x0, verts[i].position.x);
        y0 = std::min(y0, verts[i].position.y);
        x1 = std::max(x1, verts[i].position.x);
        y1 = std::max(y1, verts[i].position.y);
    }
    return Rect::MinMax({x0, y0}, {x1, y1});
}

}  // namespace

void BuildUIDrawLists(std::vector<DrawList>& out) {
    std::vector<UISortedCanvas> canvases = CollectUI();
    // A font atlas cleared mid-build leaves earlier texts pointing at stale
    // glyphs; build once more when that happens.
    const unsigned clearsBefore = Font::atlasClears();
    out.resize(canvases.size());
    UIMesh mesh;
    std::vector<UIVertex> verts;
    std::vector<uint32_t> tris;
    std::vector<Piece> pieces;
    std::vector<Batch> batches;
    for (size_t i = 0; i < canvases.size(); ++i) {
        UISortedCanvas& sc = canvases[i];
        DrawList& list = out[i];
        list.Clear();
        list.worldSpace = !sc.screenSpace;
        list.localToWorld =
            sc.screenSpace ? Matrix4x4::identity() : sc.canvas->transform()->localToWorldMatrix();
        list.camera = sc.screenSpace ? nullptr : sc.root->worldCamera.get();
        list.sortingOrder = sc.sortingOrder;
        UIBuildContext ctx;
        ctx.pixelScale = sc.root ? sc.root->scaleFactor() : 1;
        verts.clear();
        tris.clear();
        pieces.clear();
        batches.clear();
        for (auto& el : sc.elements) {
            if (el.alpha <= 0) continue;
            mesh.Clear();
            el.graphic->PopulateMesh(mesh, ctx);
            if (mesh.empty()) continue;
            // Read from right to left: graphic space to world, then the controls' scale, which is
            // defined in world space, then world to list space.
            const Matrix4x4 m = sc.toListSpace * el.visual * el.graphic->transform()->localToWorldMatrix();
            Piece piece;
            piece.vStart = static_cast<uint32_t>(verts.size());
            piece.vCount = static_cast<uint32_t>(mesh.vertices.size());
            for (auto& v : mesh.vertices) {
                UIVertex w = v;
                w.position = m.MultiplyPoint(v.position);
                Color c = Selectable::ApplyLook(v.color, el.look);
                c.a *= el.alpha;
                w.color = c;
                verts.push_back(w);
            }
            // A graphic of no opacity (a touch area) draws nothing; left out, it
            // neither costs a draw nor keeps the graphics around it apart.
            bool visible = false;
            // Checked after look and group alpha are applied. Only the vertices need taking back,
            // as the indices have not been added yet.
            for (size_t k = piece.vStart; k < verts.size() && !visible; ++k) visible = verts[k].color.a > 0;
            if (!visible) {
                verts.resize(piece.vStart);
                continue;
            }
            piece.iStart = static_cast<uint32_t>(tris.size());
            piece.iCount = static_cast<uint32_t>(mesh.indices.size());
            tris.insert(tris.end(), mesh.indices.begin(), mesh.indices.end());
            piece.bounds = BoundsOf(verts, piece.vStart);
            ClipRect clip;
            if (el.clipped) clip = {el.clip.x, el.clip.y, el.clip.width, el.clip.height};
            int b = BatchFor(batches, pieces, mesh.texture, el.clipped, clip, piece.bounds);
            if (b < 0) {
                Batch nb;
                nb.texture = mesh.texture;
                nb.clip = el.clipped;
                nb.clipRect = clip;
                nb.bounds = piece.bounds;
                batches.push_back(std::move(nb));
                b = static_cast<int>(batches.size()) - 1;
            } else {
                // The bounds must grow with each piece, or the quick miss in Overlaps would let
                // later graphics slip beneath this one.
                Rect& u = batches[static_cast<size_t>(b)].bounds;
                u = Rect::MinMax(
                    {std::min(u.xMin(), piece.bounds.xMin()), std::min(u.yMin(), piece.bounds.yMin())},
                    {std::max(u.xMax(), piece.bounds.xMax()), std::max(u.yMax(), piece.bounds.yMax())});
            }
            // The size before the push below is the index this piece is about to get.
            batches[static_cast<size_t>(b)].pieces.push_back(pieces.size());
            pieces.push_back(piece);
        }
        // Each batch's graphics in their own order, batch after batch: one command each.
        for (const Batch& batch : batches) {
            for (size_t p : batch.pieces) {
                const Piece& piece = pieces[p];
                // Batching changes the order of pieces, so indices are rebased here: index 2 of a
                // piece whose vertices start at 8 becomes 10.
                const auto base = static_cast<uint32_t>(list.vertices.size());
                list.vertices.insert(list.vertices.end(), verts.begin() + piece.vStart,
                                     verts.begin() + piece.vStart + piece.vCount);
                const auto start = static_cast<uint32_t>(list.indices.size());
                for (uint32_t k = 0; k < piece.iCount; ++k)
                    list.indices.push_back(base + tris[piece.iStart + k]);
                DrawCommand* last = list.commands.empty() ? nullptr : &list.commands.back();
                // The first piece of a batch opens a command and the following ones extend it,
                // since their indices are appended directly behind. Two quads grow one command
                // from 6 indices to 12.
                if (last && last->texture == batch.texture && last->clip == batch.clip &&
                    (!batch.clip || last->clipRect == batch.clipRect) &&
                    last->indexStart + last->indexCount == start) {
                    last->indexCount += piece.iCount;
                    continue;
                }
                DrawCommand c;
                c.texture = batch.texture;
                c.indexStart = start;
                c.indexCount = piece.iCount;
                c.clip = batch.clip;
                c.clipRect = batch.clipRect;
                list.commands.push_back(std::move(c));
            }
        }
    }
    // Shared with the nested call, which sees 1 and does not build again, so an atlas that is
    // cleared during every build costs one repeat and not endless recursion.
    static int depth = 0;
    if (Font::atlasClears() != clearsBefore && depth == 0) {
        ++depth;
        BuildUIDrawLists(out);
        --depth;
    }
}

void InstallUIDrawListProvider() {
    // Once per runtime; the lists hold textures, so they end with it too.
    static RuntimeLocal<std::vector<DrawList>> lists;
    if (lists.Find()) return;
    std::vector<DrawList>& own = lists.Get();
    DrawLists::SetProvider([&own](std::vector<const DrawList*>& out) {
        BuildUIDrawLists(own);
        // These pointers refer to elements of the kept vector, so they hold only until a later
        // build resizes or refills it.
        for (const DrawList& l : own) out.push_back(&l);
    });
}

}  // namespace engine
