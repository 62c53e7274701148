// Shapes the engine draws or builds in code are made once and copied out
// afterwards: every caller still gets objects of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/ui/UIShapes.h"

using namespace engine;

namespace {

// Shapes drawn again come out as objects of their own with the same pixels
// as the first drawing, however the earlier copies were changed since; the
// pixels remembered stay within their budget.
TEST(DrawnOnce, ShapeSpritesDrawnAgainAreFreshCopiesOfTheSamePixels) {
    UIShapes::ClearCache();
    using Make = std::shared_ptr<Sprite> (*)();
    const struct {
        const char* name;
        Make make;
    } shapes[] = {
        {"rounded", [] { return UIShapes::RoundedRect(20, 3, 0.7f); }},
        {"gradient rounded",
         [] {
             UIShapes::RoundedRectStyle st;
             st.radius = 20;
             st.top = Color(1, 0, 0, 1);
             st.bottom = Color(0, 0, 1, 1);
             return UIShapes::RoundedRect(st);
         }},
        {"shadow", [] { return UIShapes::SoftShadow(12, 8, 0.3f); }},
        {"disc", [] { return UIShapes::Disc(40, 2, 0.6f); }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        auto first = shape.make();
        const std::vector<uint8_t> drawn = first->texture->pixels;
        first->texture->SetPixel(first->texture->width / 2, first->texture->height / 2, Color(0, 1, 0, 0.5f));
        first->border = {1, 2, 3, 4};
        auto again = shape.make();
        EXPECT_NE(again.get(), first.get());
        EXPECT_NE(again->texture.get(), first->texture.get());
        EXPECT_EQ(again->texture->width, first->texture->width);
        EXPECT_EQ(again->texture->height, first->texture->height);
        EXPECT_EQ(again->texture->pixels, drawn) << "the change to the first copy is not passed on";
        EXPECT_NE(again->border.y, 2.0f);
        again->texture->pixels.assign(again->texture->pixels.size(), 7);
        EXPECT_EQ(shape.make()->texture->pixels, drawn) << "nor the change to the second";
    }
    // Parameters that differ draw different pixels.
    EXPECT_NE(UIShapes::Disc(40, 2, 0.6f)->texture->pixels, UIShapes::Disc(40, 2, 0.9f)->texture->pixels);
    EXPECT_NE(UIShapes::RoundedRect(20, 3, 0.7f)->texture->pixels,
              UIShapes::RoundedRect(20, 0, 0.7f)->texture->pixels);
    // Many large shapes: the memory kept stays bounded.
    for (int d : {700, 800, 900, 1000}) UIShapes::Disc(d);  // 11.8 MB of pixels
    EXPECT_GT(UIShapes::CachedPixelBytes(), 0u);
    EXPECT_LE(UIShapes::CachedPixelBytes(), size_t{8} << 20);
    auto big = UIShapes::Disc(1000);
    EXPECT_FLOAT_EQ(big->texture->GetPixel(500, 500).a, 1);
    UIShapes::ClearCache();
    EXPECT_EQ(UIShapes::CachedPixelBytes(), 0u);
}

// Primitives by name are built once and handed out as copies: each filter's
// mesh is its own to change.
TEST(DrawnOnce, PrimitivesByNameAreCopiesOfOneShape) {
    for (const char* name : {"Quad", "Cube", "Sphere", "Cylinder", "Capsule"}) {
        SCOPED_TRACE(name);
        auto a = Mesh::Primitive(name);
        auto b = Mesh::Primitive(name);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(a->name(), b->name());
        EXPECT_EQ(a->Validate(), "");
        EXPECT_EQ(a->vertices.size(), b->vertices.size());
        EXPECT_EQ(a->triangles, b->triangles);
        EXPECT_EQ(a->tangents.size(), a->vertices.size());
        EXPECT_EQ(a->bounds().size.x, b->bounds().size.x);
        EXPECT_EQ(a->version(), b->version());
        const Vector3 before = a->vertices[0];
        a->vertices[0] = {9, 9, 9};
        a->triangles.clear();
        auto c = Mesh::Primitive(name);
        EXPECT_EQ(c->vertices[0].x, before.x) << "a change to one copy stays in it";
        EXPECT_EQ(c->triangles, b->triangles);
    }
    // The copies match a shape built directly.
    auto sphere = Mesh::Primitive("Sphere");
    auto direct = Mesh::Sphere();
    ASSERT_EQ(sphere->vertices.size(), direct->vertices.size());
    for (size_t i = 0; i < direct->vertices.size(); ++i) {
        EXPECT_EQ(sphere->vertices[i].y, direct->vertices[i].y);
        EXPECT_EQ(sphere->normals[i].x, direct->normals[i].x);
    }
    EXPECT_EQ(sphere->triangles, direct->triangles);
}

}  // namespace
