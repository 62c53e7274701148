#pragma once
// Shared set-up for the UI toolkit tests: a clean scene on a 1080 x 1920
// screen (canvas scale 1, so canvas units are pixels), and builders for rects.
#include <gtest/gtest.h>

#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"
#include "support/runtime_test.h"

namespace uitest {

using namespace engine;

using testsupport::kFrame;

class UITest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        Screen::SetResolution(1080, 1920);
        RegisterUIComponents();
    }

    static void Step(int frames = 1) { Frames(frames); }
    // Screen points are top-left based, y down.
    static void Down(Vector2 p) { Input::QueuePointer(0, TouchPhase::Began, p), Step(); }
    static void Move(Vector2 p) { Input::QueuePointer(0, TouchPhase::Moved, p), Step(); }
    static void Up(Vector2 p) { Input::QueuePointer(0, TouchPhase::Ended, p), Step(); }
    static void Tap(Vector2 p) {
        Down(p);
        Up(p);
    }

    static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* g = GameObject::Create(name);
        auto* c = g->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    // A rect under `parent` with centre anchors: pos is the centre in parent units.
    static RectTransform* MakeRect(const std::string& name, Component* parent, Vector2 pos, Vector2 size,
                                   Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f},
                                   Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* g = GameObject::Create(name, parent ? parent->transform() : nullptr);
        RectTransform* rt = RectTransform::Ensure(g);
        rt->set_anchorMin(anchorMin);
        rt->set_anchorMax(anchorMax);
        rt->set_pivot(pivot);
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(pos);
        return rt;
    }
    static Image* MakeImage(const std::string& name, Component* parent, Vector2 pos, Vector2 size) {
        return MakeRect(name, parent, pos, size)->gameObject()->AddComponent<Image>();
    }
    // A button whose centre sits at the screen point (top-left based).
    static Button* MakeButton(const std::string& name, Component* parent, Vector2 screenCentre,
                              Vector2 size) {
        Vector2 local{screenCentre.x - Screen::width() * 0.5f, Screen::height() * 0.5f - screenCentre.y};
        RectTransform* rt = MakeRect(name, parent, local, size);
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject()->AddComponent<Button>();
    }
};

}  // namespace uitest
