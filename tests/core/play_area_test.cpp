// The joystick and the helpers that keep the play area fitted to the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Camera3DBG.h"
#include "core/Event_OnPointerEvent.h"
#include "core/Event_OnTriggerEnter.h"
#include "core/FullScreenWorldCanvas.h"
#include "core/GameBgControl.h"
#include "core/JoysticksPanel.h"
#include "core/PlayerCamera.h"
#include "core/RotaSelf.h"
#include "core/Rotate.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.f;

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
void ExpectNear2(Vector2 a, Vector2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

class PlayAreaTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        GameObject* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        // The expected values further down build on these numbers: height 4, 20 units in front of
        // the z = 0 plane, and a vertical field of view of 60 degrees, hence the tan(30) terms.
        g->transform()->set_position({0, 4, -20});
        cam = g->AddComponent<Camera>();
    }
    Camera* cam = nullptr;
};

// ---- pointer relay -----------------------------------------------------------------

TEST_F(PlayAreaTest, PointerRelayForwardsEachNotificationToItsOwnCallback) {
    GameObject* g = GameObject::Create("Button");
    Event_OnPointerEvent* relay = Event_OnPointerEvent::Add(g);
    ASSERT_TRUE(relay);
    EXPECT_EQ(Event_OnPointerEvent::Add(g), relay);  // one per object
    EXPECT_EQ(g->GetComponents<Event_OnPointerEvent>().size(), 1u);
    EXPECT_EQ(Event_OnPointerEvent::Add(nullptr), nullptr);

    std::vector<std::string> seen;
    auto record = [&](const char* name) {
        // The name is captured by value because the lambda outlives this call, while the list is
        // shared by reference so that the order across callbacks is kept.
        return Event_OnPointerEvent::Callback::Bind(&seen, [&seen, name](PointerEventData& e) {
            seen.push_back(std::string(name) + ":" + std::to_string(e.pointerId));
        });
    };
    relay->OnPointerEventUpEvent = record("up");
    relay->OnPointerEnterEvent = record("enter");
    relay->OnPointerEventExitEvent = record("exit");
    relay->OnBeginDragEvent = record("begin");
    relay->OnPointerClickEvent = record("click");
    relay->OnDragEvent = record("drag");
    relay->OnEndDragEvent = record("end");

    PointerEventData e;
    e.pointerId = 3;
    // Through the toolkit's interfaces, as the event system calls them.
    static_cast<IPointerEnterHandler*>(relay)->OnPointerEnter(e);
    static_cast<IPointerUpHandler*>(relay)->OnPointerUp(e);
    static_cast<IPointerExitHandler*>(relay)->OnPointerExit(e);
    static_cast<IBeginDragHandler*>(relay)->OnBeginDrag(e);
    static_cast<IPointerClickHandler*>(relay)->OnPointerClick(e);
    static_cast<IDragHandler*>(relay)->OnDrag(e);
    static_cast<IEndDragHandler*>(relay)->OnEndDrag(e);
    // The order is that of the calls above, not that of the assignments, and the 3 shows that the
    // caller's event data reached every callback.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter:3", "up:3", "exit:3", "begin:3", "click:3", "drag:3",
                                              "end:3"}));

    // Unset callbacks are passed over.
    relay->OnDragEvent.Clear();
    relay->OnDrag(e);
    EXPECT_EQ(seen.size(), 7u);
}

TEST_F(PlayAreaTest, TriggerRelayForwardsEachContactToItsOwnCallback) {
    GameObject* g = GameObject::Create("Zone");
    Event_OnTriggerEnter* relay = Event_OnTriggerEnter::Add(g);
    ASSERT_TRUE(relay);
    EXPECT_EQ(Event_OnTriggerEnter::Add(g), relay);
    EXPECT_EQ(Event_OnTriggerEnter::Add(nullptr), nullptr);

    std::vector<std::string> seen;
    // Nothing set yet: contacts are passed over.
    relay->OnTriggerEnter2D(nullptr);
    relay->OnTriggerEnter(nullptr);
    relay->OnTriggerStay(nullptr);
    relay->OnTriggerExit(nullptr);
    relay->OnTriggerEnter2DEvent.Add(&seen, [&](Collider2D*) { seen.push_back("enter2D"); });
    relay->OnTriggerEnterEvent.Add(&seen, [&](Collider*) { seen.push_back("enter"); });
    relay->OnTriggerStayEvent.Add(&seen, [&](Collider*) { seen.push_back("stay"); });
    relay->OnTriggerExitEvent.Add(&seen, [&](Collider*) { seen.push_back("exit"); });
    // Through the physics interfaces, as the worlds deliver them.
    static_cast<ITriggerEnter2D*>(relay)->OnTriggerEnter2D(nullptr);
    static_cast<ITriggerEnter3D*>(relay)->OnTriggerEnter(nullptr);
    static_cast<ITriggerStay3D*>(relay)->OnTriggerStay(nullptr);
    static_cast<ITriggerStay3D*>(relay)->OnTriggerStay(nullptr);
    static_cast<ITriggerExit3D*>(relay)->OnTriggerExit(nullptr);
    // Two stay calls give two entries: the relay passes on each contact and merges none.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter2D", "enter", "stay", "stay", "exit"}));
}

TEST_F(PlayAreaTest, TriggerRelayHearsTheWorldsContacts) {
    // 3D: a kinematic box passes through a trigger zone.
    GameObject* zone = GameObject::Create("Zone");
    zone->AddComponent<BoxCollider>()->set_isTrigger(true);
    Event_OnTriggerEnter* relay = Event_OnTriggerEnter::Add(zone);
    GameObject* mover = GameObject::Create("Mover");
    mover->transform()->set_position({5, 0, 0});
    // Kinematic, so gravity leaves the box alone and it moves only when the test places it: clear
    // of the zone at x = 5, overlapping it at x = 0.5.
    mover->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* moverBox = mover->AddComponent<BoxCollider>();
    int enters = 0, stays = 0, exits = 0;
    Collider* seen = nullptr;
    relay->OnTriggerEnterEvent.Add(&seen, [&](Collider* c) {
        ++enters;
        seen = c;
    });
    relay->OnTriggerStayEvent.Add(&seen, [&](Collider*) { ++stays; });
    relay->OnTriggerExitEvent.Add(&seen, [&](Collider*) { ++exits; });
    Frames(3);
    EXPECT_EQ(enters, 0);
    mover->transform()->set_position({0.5f, 0, 0});
    Frames(6);
    EXPECT_EQ(enters, 1);
    // The callback receives the other party's collider, not the zone's own.
    EXPECT_EQ(seen, moverBox);
    // Stay repeats while the boxes overlap, so only its presence is checked; enter must come once
    // for the whole overlap.
    EXPECT_GT(stays, 0);
    EXPECT_EQ(exits, 0);
    mover->transform()->set_position({5, 0, 0});
    Frames(3);
    EXPECT_EQ(exits, 1);

    // 2D: the same with a floating 2D body.
    GameObject* zone2 = GameObject::Create("Zone2D");
    zone2->transform()->set_position({0, 20, 0});
    zone2->AddComponent<BoxCollider2D>()->set_isTrigger(true);
    Event_OnTriggerEnter* relay2 = Event_OnTriggerEnter::Add(zone2);
    GameObject* mover2 = GameObject::Create("Mover2D");
    mover2->transform()->set_position({5, 20, 0});
    // Without gravity the body stays level with the zone at y = 20, so only the move along x can
    // bring them together.
    mover2->AddComponent<Rigidbody2D>()->set_gravityScale(0);
    auto* box2 = mover2->AddComponent<BoxCollider2D>();
    std::vector<Collider2D*> seen2;
    relay2->OnTriggerEnter2DEvent.Add(&seen2, [&](Collider2D* c) { seen2.push_back(c); });
    Frames(3);
    EXPECT_TRUE(seen2.empty());
    mover2->transform()->set_position({0.2f, 20, 0});
    Frames(3);
    // One entry after three overlapping frames: enter is not repeated.
    EXPECT_EQ(seen2, std::vector<Collider2D*>{box2});
}

TEST_F(PlayAreaTest, TriggerRelayLetsGoOfItsCallbacksWhenDestroyed) {
    GameObject* g = GameObject::Create("Zone");
    Event_OnTriggerEnter* relay = Event_OnTriggerEnter::Add(g);
    auto held = std::make_shared<int>(0);
    relay->OnTriggerEnterEvent.Add(held.get(), [held](Collider*) { ++*held; });
    relay->OnTriggerExitEvent.Add(held.get(), [held](Collider*) { ++*held; });
    // The local pointer and one copy captured in each of the two callbacks make three.
    EXPECT_EQ(held.use_count(), 3);
    DestroyImmediate(relay);
    // Only the local pointer is left. A callback that survived the relay would keep whatever it
    // captured alive.
    EXPECT_EQ(held.use_count(), 1);
}

// ---- joystick ------------------------------------------------------------------------

// A canvas of 1080 x 1920 units over the 540 x 960 screen (two units a pixel),
// a full-canvas panel whose pivot is the joystick's home, and the three
// rectangles anchored at the panel's bottom-left corner.
class JoystickTest : public PlayAreaTest {
  protected:
    static constexpr Vector2 kHome{540, 400};
    static constexpr float kRadius = 100;  // half the base's 200 width

    void SetUp() override {
        PlayAreaTest::SetUp();
        canvas = RectTransform::Ensure(GameObject::Create("Canvas"));
        canvas->set_sizeDelta({1080, 1920});
        panel = Rect("Panel", canvas->transform(), {0, 0});
        // Anchored to all four corners with a zero size delta, the panel is exactly as large as
        // the canvas, replacing the corner anchors that Rect gave it.
        panel->set_anchorMin({0, 0});
        panel->set_anchorMax({1, 1});
        panel->set_sizeDelta({0, 0});
        // The pivot is a fraction of the size: 540 / 1080 = 0.5 and 400 / 1920 = 0.208. It makes a
        // child's local position of zero the same point as kHome, which the snap back at the end
        // of a drag relies on.
        panel->set_pivot({kHome.x / 1080, kHome.y / 1920});
        panel->set_anchoredPosition({0, 0});
    }

    RectTransform* Rect(const char* name, Transform* parent, Vector2 size) {
        GameObject* g = GameObject::Create(name, parent);
        RectTransform* rt = RectTransform::Ensure(g);
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_sizeDelta(size);
        // Measured from the parent's bottom-left corner, because both anchors are zero; under the
        // panel this is the pivot point.
        rt->set_anchoredPosition(kHome);
        return rt;
    }

    // The joystick, started; `floating` chooses the mode before it is enabled.
    void Build(bool floating) {
        base = Rect("Joystick", panel, {200, 200});
        handle = Rect("Handle", panel, {60, 60});
        knob = Rect("Bar", panel, {80, 80});
        // Kept inactive while the fields are filled in, because enabling the joystick reads the
        // mode and hooks its handlers to the matching relay.
        base->gameObject()->SetActive(false);
        joy = base->gameObject()->AddComponent<JoysticksPanel>();
        joy->isMove = floating;
        joy->handlerbarRect = handle;
        joy->barRect = knob;
        joy->canvasRect = canvas;
        joy->BeginJoysticks = Delegate<void(bool)>::Bind(this, [this](bool b) { begins.push_back(b); });
        // Each callback adds its own letter, so the string shows the order of the reports within
        // and across drag steps.
        joy->UpdateAngle = Delegate<void(float)>::Bind(this, [this](float) { order += "A"; });
        joy->UpdateVertical = Delegate<void(float)>::Bind(this, [this](float) { order += "V"; });
        joy->UpdateHorizontal = Delegate<void(float)>::Bind(this, [this](float h) {
            order += "H";
            horizontals.push_back(h);
        });
        base->gameObject()->SetActive(true);
        Frames(1);  // Start
        // The joystick itself puts the relay in place: on the whole panel when floating, so that a
        // drag can begin anywhere on it, and on the base when fixed.
        relay = (floating ? panel->gameObject() : base->gameObject())->GetComponent<Event_OnPointerEvent>();
        ASSERT_TRUE(relay);
    }

    // Moves the primary pointer to a canvas point (the screen has half the units, y down).
    void PointerAt(Vector2 canvasPoint, TouchPhase phase = TouchPhase::Moved) {
        // Turns canvas units, y up, into pixels, y down: home (540, 400) becomes (270, 760). The
        // frame that follows lets Input take the new position before a handler reads it.
        Input::QueuePointer(0, phase, {canvasPoint.x / 2, 960 - canvasPoint.y / 2});
        Frames(1);
    }
    // The relay is called directly, not by the event system. The tests never fill in a position in
    // ev, so the joystick has to take the pointer from Input, which is why the move comes first.
    void BeginAt(Vector2 p) {
        PointerAt(p, TouchPhase::Began);
        relay->OnBeginDrag(ev);
    }
    void DragTo(Vector2 p) {
        PointerAt(p);
        relay->OnDrag(ev);
    }
    // The drag end comes before the pointer up, and both reach the joystick, so a release is
    // handled twice.
    void End() {
        relay->OnEndDrag(ev);
        relay->OnPointerUp(ev);
    }

    RectTransform* canvas = nullptr;
    RectTransform* panel = nullptr;
    RectTransform* base = nullptr;
    RectTransform* handle = nullptr;
    RectTransform* knob = nullptr;
    JoysticksPanel* joy = nullptr;
    Event_OnPointerEvent* relay = nullptr;
    PointerEventData ev;
    std::vector<bool> begins;
    std::vector<float> horizontals;
    std::string order;
};

TEST_F(JoystickTest, StartTakesRadiusHomeAndScreenRatios) {
    Build(false);
    EXPECT_FLOAT_EQ(joy->radius, kRadius);
    ExpectNear(joy->oldPos, {kHome.x, kHome.y, 0});
    // Canvas units per pixel: 1080 / 540 across and 1920 / 960 down.
    EXPECT_FLOAT_EQ(joy->xSreenWRadio, 2);
    EXPECT_FLOAT_EQ(joy->yScreenHRadio, 2);
    // Taken once: a resolution change afterwards is not followed.
    ASSERT_TRUE(Screen::SetResolution(1080, 1920));
    Frames(2);
    EXPECT_FLOAT_EQ(joy->xSreenWRadio, 2);
    // The y of 1920 is the bottom edge, so canvas y is 0, and x becomes 100 * 2 = 200. Ratios
    // taken again for the new resolution would be 1 and give 100.
    Input::QueuePointer(0, TouchPhase::Began, {100, 1920});  // bottom-left area of the bigger screen
    Frames(1);
    joy->TransfomToUguiPos(handle);
    ExpectNear2(handle->anchoredPosition(), {200, 0});  // still two canvas units a pixel
}

TEST_F(JoystickTest, HandleFollowsThePointerAndKnobStaysWithinTheRadius) {
    Build(false);
    BeginAt(kHome);
    struct Case {
        Vector2 offset;  // from home, canvas units
        float horizontal;
        float knobDistance;
    };
    // Horizontal is the handle's x offset over the radius and is not clamped: 300 / 100 = 3. The
    // knob's distance is the handle's, capped at the radius: {-30, 40} is 50 long and stays 50,
    // while 300 is cut to 100.
    const Case cases[] = {
        {{50, 0}, 0.5f, 50},
        {{-30, 40}, -0.3f, 50},
        {{300, 0}, 3.0f, kRadius},
        {{-250, -10}, -2.5f, kRadius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal);
        DragTo(kHome + c.offset);
        DragTo(kHome + c.offset);  // the knob's direction is the one the last step left
        ExpectNear2(handle->anchoredPosition(), kHome + c.offset, 1e-2f);
        EXPECT_NEAR(joy->Horizontal(), c.horizontal, 1e-4f);
        EXPECT_NEAR(Vector2::Distance(knob->anchoredPosition(), kHome), c.knobDistance, 1e-2f);
        EXPECT_LE(std::fabs(joy->Vertical()), 1.0f);
        // The knob points where the handle is.
        Vector2 dir = (knob->anchoredPosition() - kHome).normalized();
        ExpectNear2(dir, c.offset.normalized(), 1e-3f);
        // Vertical comes from the capped knob, unlike Horizontal. For {-30, 40} it is 0.8 * 50 /
        // 100 = 0.4; it cannot leave -1..1 because the knob's distance never exceeds the radius.
        EXPECT_NEAR(joy->Vertical(), dir.y * c.knobDistance / kRadius, 1e-3f);
    }
    // Beyond the circle to one side: knob on the edge, |Horizontal| > 1, Vertical within -1..1.
    DragTo(kHome + Vector2{400, 5});
    // The repeat lets the knob's direction catch up with the handle.
    DragTo(kHome + Vector2{400, 5});
    EXPECT_GT(joy->Horizontal(), 1);
    EXPECT_NEAR(Vector2::Distance(knob->anchoredPosition(), kHome), kRadius, 1e-2f);
    EXPECT_LE(std::fabs(joy->Vertical()), 1.0f);
}

TEST_F(JoystickTest, AngleRunsClockwiseFromUpAndUpIs360) {
    Build(false);
    struct Case {
        Vector2 offset;
        float angle;
        float vertical;
    };
    // Straight up reads 360, not 0, so code that compares angles must not expect a zero there.
    // {100, 100} is about 141 long, so the knob is capped at 100 and its height is 70.711, or
    // 0.70711 of the radius.
    const Case cases[] = {
        {{0, 200}, 360, 1},  {{200, 0}, 90, 0},          {{0, -200}, 180, -1},
        {{-200, 0}, 270, 0}, {{100, 100}, 45, 0.70711f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Each case begins afresh, after End has put the handle back at home, so no direction
        // carries over from the case before.
        BeginAt(kHome);
        DragTo(kHome + c.offset);
        // The first step still uses the direction the handle had before it moved; the second one
        // reads the new direction.
        DragTo(kHome + c.offset);
        EXPECT_NEAR(joy->Angle(), c.angle, 1e-3f);
        EXPECT_NEAR(joy->Vertical(), c.vertical, 1e-4f);
        End();
    }
}

TEST_F(JoystickTest, AngleLagsOneStepBehindTheHandle) {
    Build(false);
    BeginAt(kHome);
    // The first step measures from the centre itself: no direction, read as straight up.
    DragTo(kHome + Vector2{150, 0});
    EXPECT_NEAR(joy->Angle(), 360, 1e-3f);
    // Only the direction lags. The distance already comes from the new handle position, 150 capped
    // to 100, so the knob stands a full radius straight up although the pointer is to the right.
    ExpectNear2(knob->anchoredPosition(), kHome + Vector2{0, kRadius}, 1e-2f);
    DragTo(kHome + Vector2{0, -150});
    EXPECT_NEAR(joy->Angle(), 90, 1e-3f);  // towards where the handle was
    DragTo(kHome + Vector2{0, -150});
    // With the pointer held still, one more step is enough for the angle to catch up.
    EXPECT_NEAR(joy->Angle(), 180, 1e-3f);
}

TEST_F(JoystickTest, EachDragStepReportsAngleVerticalThenHorizontal) {
    Build(false);
    BeginAt(kHome);
    DragTo(kHome + Vector2{20, 0});
    DragTo(kHome + Vector2{-60, 0});
    EXPECT_EQ(order, "AVHAVH");
    ASSERT_EQ(horizontals.size(), 2u);
    // One step for each position is enough here: Horizontal is taken from the handle after it
    // moves, 20 / 100 and then -60 / 100, and does not lag as the angle does.
    EXPECT_NEAR(horizontals[0], 0.2f, 1e-4f);
    EXPECT_NEAR(horizontals[1], -0.6f, 1e-4f);
}

TEST_F(JoystickTest, EndSnapsBackAndZeroesTheOffsetsButKeepsTheAngle) {
    Build(false);
    BeginAt(kHome);
    DragTo(kHome + Vector2{-300, 0});
    // Needed for the angle: after the first step alone it would still read 360.
    DragTo(kHome + Vector2{-300, 0});
    ASSERT_NEAR(joy->Angle(), 270, 1e-3f);
    End();
    // Compared exactly, since the offsets are set to zero rather than worked out from the snapped
    // positions.
    EXPECT_EQ(joy->Horizontal(), 0);
    EXPECT_EQ(joy->Vertical(), 0);
    // The angle outlives the drag, so a reader that needs to know whether the stick is held cannot
    // tell from the angle.
    EXPECT_NEAR(joy->Angle(), 270, 1e-3f);
    // Local zero is the panel's pivot: the joystick's home.
    ExpectNear(handle->localPosition(), Vector3::zero());
    ExpectNear(knob->localPosition(), Vector3::zero());
    ExpectNear2(knob->anchoredPosition(), kHome, 1e-2f);
    ExpectNear2(base->anchoredPosition(), kHome, 1e-2f);  // the fixed base never moves
}

TEST_F(JoystickTest, ReleaseAfterADragSignalsTheEndTwice) {
    Build(false);
    BeginAt(kHome);
    DragTo(kHome + Vector2{10, 10});
    End();  // drag end, then pointer up
    // True from the drag's begin, then false from the drag's end and false again from the pointer
    // up. Whatever listens to BeginJoysticks must accept a repeated false.
    EXPECT_EQ(begins, (std::vector<bool>{true, false, false}));
    // A tap with no drag: only the pointer up.
    begins.clear();
    relay->OnPointerUp(ev);
    // A false can also arrive with no true before it.
    EXPECT_EQ(begins, (std::vector<bool>{false}));
}

TEST_F(JoystickTest, ClickGoesToOnPointEnter) {
    Build(false);
    int clicks = 0;
    // Despite its name, OnPointEnter is fed by the relay's click, and the event data is passed
    // through, as the id shows.
    joy->OnPointEnter = Delegate<void(PointerEventData&)>::Bind(this, [&](PointerEventData& e) {
        EXPECT_EQ(e.pointerId, 7);
        ++clicks;
    });
    ev.pointerId = 7;
    relay->OnPointerClick(ev);
    EXPECT_EQ(clicks, 1);
    // A click on its own neither begins nor ends a joystick movement.
    EXPECT_TRUE(begins.empty());
}

TEST_F(JoystickTest, EnablingRepeatedlyHoldsEachHandlerOnce) {
    Build(false);
    // Counts the handlers on the five relay callbacks that the joystick uses, in a fixed order, so
    // one comparison covers them all.
    auto sizes = [&] {
        return std::vector<size_t>{relay->OnBeginDragEvent.size(), relay->OnDragEvent.size(),
                                   relay->OnEndDragEvent.size(), relay->OnPointerClickEvent.size(),
                                   relay->OnPointerEventUpEvent.size()};
    };
    EXPECT_EQ(sizes(), std::vector<size_t>(5, 1));
    for (int i = 0; i < 3; ++i) {
        joy->set_enabled(false);
        // Disabling removes every handler. If one stayed behind, each enabling would add another
        // and a single drag would be reported several times.
        EXPECT_EQ(sizes(), std::vector<size_t>(5, 0));
        joy->set_enabled(true);
        EXPECT_EQ(sizes(), std::vector<size_t>(5, 1));
    }
    // Switching the whole object off and on must balance the handlers just as toggling the
    // component does.
    base->gameObject()->SetActive(false);
    base->gameObject()->SetActive(true);
    EXPECT_EQ(sizes(), std::vector<size_t>(5, 1));
    relay->OnBeginDrag(ev);
    // A single true for a single call: no handler is doubled after all the toggling.
    EXPECT_EQ(begins, (std::vector<bool>{true}));
    // Disabled: drag events no longer reach it.
    joy->set_enabled(false);
    relay->OnBeginDrag(ev);
    relay->OnPointerUp(ev);
    EXPECT_EQ(begins, (std::vector<bool>{true}));
}

TEST_F(JoystickTest, FloatingModeRecentresWhereTheDragBeginsAndReturnsHome) {
    Build(true);
    EXPECT_EQ(base->gameObject()->GetComponent<Event_OnPointerEvent>(), nullptr);  // listens on the panel
    // Well away from home, so that offsets measured from the wrong centre would show.
    const Vector2 start{800, 1200};
    BeginAt(start);
    EXPECT_EQ(begins, (std::vector<bool>{true}));
    ExpectNear2(base->anchoredPosition(), start, 1e-2f);
    DragTo(start + Vector2{50, 0});
    DragTo(start + Vector2{50, 0});
    // Measured from where the drag began: 50 / 100. From home it would be (850 - 540) / 100 = 3.1.
    EXPECT_NEAR(joy->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(Vector2::Distance(knob->anchoredPosition(), start), 50, 1e-2f);
    End();
    // The release moves the base back along with the handle and the knob, so the next drag starts
    // from the same state as the first.
    ExpectNear2(base->anchoredPosition(), kHome, 1e-2f);
    ExpectNear2(handle->anchoredPosition(), kHome, 1e-2f);
    ExpectNear2(knob->anchoredPosition(), kHome, 1e-2f);
    EXPECT_EQ(joy->Horizontal(), 0);
    EXPECT_EQ(begins, (std::vector<bool>{true, false, false}));
}

TEST_F(JoystickTest, MissingRectanglesLeaveItIdle) {
    Build(false);
    // Dropped after Build, so the handlers are already hooked up and the drag calls do reach the
    // joystick.
    joy->handlerbarRect.reset();
    BeginAt(kHome);
    DragTo(kHome + Vector2{50, 0});
    EXPECT_EQ(joy->Horizontal(), 0);
    EXPECT_TRUE(order.empty());
    // Only the drag steps depend on the rectangles: the begin is still signalled, while no angle
    // or offset is reported.
    EXPECT_EQ(begins, (std::vector<bool>{true}));
}

// ---- target follower -----------------------------------------------------------------

TEST_F(PlayAreaTest, PlayerCameraPinsTheTargetNearTheTopOfTheView) {
    GameObject* seat = GameObject::Create("Seat");
    GameObject* g = GameObject::Create("Follower");
    auto* pc = g->AddComponent<PlayerCamera>();
    pc->m_camera = cam;
    pc->target = seat->transform();
    pc->yRange = 0.8f;
    pc->offsetY = 1.5f;
    Frames(1);
    // Half the view's height at the z = 0 plane, 20 units away, times yRange: 11.547 * 0.8 =
    // 9.238. The point is then at y = 13.238 and the seat, raised by offsetY, at 14.738.
    float h = std::tan(30 * Mathf::Deg2Rad) * 20 * 0.8f;
    ExpectNear(pc->worldPos, {0, 4 + h, 0});
    ExpectNear(seat->transform()->position(), {0, 4 + h + 1.5f, 0});
    // The point is yRange of the way from the centre to the top edge.
    EXPECT_NEAR(cam->WorldToViewportPoint(pc->worldPos).y, 0.5f + 0.5f * 0.8f, 1e-4f);

    // It follows a field-of-view change and a tilted camera (flattened onto z = 0).
    cam->fieldOfView = 30;
    cam->transform()->set_eulerAngles({10, 0, 0});
    Frames(1);
    // The same sum in the camera's own space, with half of the new 30 degrees. The depth stays 20,
    // the camera's distance along z, even though the camera is tilted.
    Vector3 p = cam->transform()->TransformPoint({0, std::tan(15 * Mathf::Deg2Rad) * 20 * 0.8f, 20});
    ExpectNear(pc->worldPos, {p.x, p.y, 0});
    // Makes sure the tilt really lifts the point off the plane; otherwise the check above would
    // not show that z is flattened.
    EXPECT_NE(p.z, 0);
}

TEST_F(PlayAreaTest, PlayerCameraSeesTheCameraAsTweenedThisFrame) {
    GameObject* seat = GameObject::Create("Seat");
    auto* pc = GameObject::Create("Follower")->AddComponent<PlayerCamera>();
    pc->m_camera = cam;
    pc->target = seat->transform();
    // A camera move from the Update-stage systems, where tweens run.
    float x = 0;
    int token = Scene::Current().AddSystem(FrameStage::Update, [&] {
        x += 1;
        cam->transform()->set_position({x, 4, -20});
    });
    Frames(3);
    // The system refers to the local x, so it has to go before the test returns.
    Scene::Current().RemoveSystem(token);
    // The third frame's move set x to 3. A follower that ran before the Update-stage systems would
    // still be at 2.
    EXPECT_NEAR(seat->transform()->position().x, 3, 1e-4f);
}

TEST_F(PlayAreaTest, PlayerCameraWithoutCameraLeavesTheTarget) {
    GameObject* seat = GameObject::Create("Seat");
    seat->transform()->set_position({1, 2, 3});
    // No camera is assigned, and the scene's main camera is not taken in its place: the target
    // stays where it was.
    auto* pc = GameObject::Create("Follower")->AddComponent<PlayerCamera>();
    pc->target = seat->transform();
    Frames(2);
    ExpectNear(seat->transform()->position(), {1, 2, 3});
}

// ---- background quad -------------------------------------------------------------------

class BackgroundTest : public PlayAreaTest {
  protected:
    void SetUp() override {
        PlayAreaTest::SetUp();
        GameObject* holder = GameObject::Create("GameBg");
        // The holder stays inactive until bg and the flag are set, since the controller fits the
        // quad as soon as it is created.
        holder->SetActive(false);
        quad = GameObject::Create("Bg", holder->transform());
        quad->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Quad());
        renderer = quad->AddComponent<MeshRenderer>();
        // Hidden on purpose, so the tests can see that the controller shows it.
        quad->SetActive(false);
        gbc = holder->AddComponent<GameBgControl>();
        gbc->bg = quad->transform();
        gbc->isUpdate = true;  // whatever the scene said: false once created
        holder->SetActive(true);
    }
    // How far the quad's corners are from the corners of the view.
    float CornerError() const {
        float worst = 0;
        const Vector3 corners[] = {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        for (Vector3 c : corners) {
            // A local corner at -0.5 or 0.5 should land on viewport 0 or 1, hence c + 0.5. The
            // result is the largest miss on either axis, as a fraction of the view: 0.05 is a
            // twentieth of its width or height.
            Vector3 v = cam->WorldToViewportPoint(quad->transform()->TransformPoint(c));
            worst = std::max(worst, std::fabs(v.x - (c.x + 0.5f)));
            worst = std::max(worst, std::fabs(v.y - (c.y + 0.5f)));
        }
        return worst;
    }
    GameObject* quad = nullptr;
    MeshRenderer* renderer = nullptr;
    GameBgControl* gbc = nullptr;
};

TEST_F(BackgroundTest, FitsTheViewOnceWhenCreatedAndShowsTheQuad) {
    EXPECT_FALSE(gbc->isUpdate);
    // The fixture assigns no camera: the controller finds the main one by itself.
    EXPECT_EQ(gbc->m_camera.get(), cam);
    EXPECT_TRUE(quad->activeSelf());
    // The quad stands 100 units beyond the near plane, straight ahead of the camera, so its z is
    // the camera's -20 plus d.
    float d = cam->nearClipPlane + 100;
    ExpectNear(quad->transform()->position(), {0, 4, -20 + d});
    // The full height of the view at distance d. The unit quad takes it as its y scale, and the
    // width follows from the aspect, 540 / 960 = 0.5625.
    float height = 2 * d * std::tan(30 * Mathf::Deg2Rad);
    ExpectNear(quad->transform()->localScale(), {height * cam->aspect(), height, 1});
    EXPECT_LT(CornerError(), 1e-4f);
    // It faces the camera: the quad's front (-z) points back at it.
    Vector3 front = quad->transform()->rotation() * Vector3{0, 0, -1};
    ExpectNear(front, {0, 0, -1});
}

TEST_F(BackgroundTest, RefitsEveryFrameOnlyWhileAsked) {
    cam->fieldOfView = 40;
    Frames(2);
    // The quad still has its size for 60 degrees, tan(30) / tan(20) = 1.586 times the view at 40,
    // so each corner overshoots by about 0.29.
    EXPECT_GT(CornerError(), 0.05f);  // left alone
    gbc->isUpdate = true;
    Frames(1);
    EXPECT_LT(CornerError(), 1e-4f);
    // A tilted, moving camera is followed too.
    cam->transform()->set_eulerAngles({15, 0, 0});
    cam->transform()->set_position({1, 2, -10});
    Frames(1);
    EXPECT_LT(CornerError(), 1e-4f);
}

TEST_F(BackgroundTest, TheLastStepOfAFieldOfViewTweenIsFitted) {
    // Like a field-of-view tween: moves the camera in the Update stage and
    // drops the flag on its last step.
    gbc->isUpdate = true;
    float fov = 60;
    int token = Scene::Current().AddSystem(FrameStage::Update, [&] {
        // Once the flag is down the remaining frames change nothing, so the final check sees the
        // state left by the last step.
        if (!gbc->isUpdate) return;
        fov -= 10;
        cam->fieldOfView = fov;
        // The view goes 50, 40, 30, and the flag falls in the same frame as the last change. A
        // controller that only looked at the flag afterwards would leave the quad sized for 40
        // degrees.
        if (fov <= 30) gbc->isUpdate = false;
    });
    Frames(5);
    Scene::Current().RemoveSystem(token);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30);
    EXPECT_LT(CornerError(), 1e-4f);
}

TEST_F(BackgroundTest, ChangeBgSetsTheSharedMaterialTexture) {
    auto shared = std::make_shared<Material>("Unlit");
    renderer->set_sharedMaterial(shared);
    // Another renderer with the same material sees the change too.
    auto* other = GameObject::Create("Other")->AddComponent<MeshRenderer>();
    other->set_sharedMaterial(shared);
    auto tex = std::make_shared<Texture>(4, 4);
    gbc->ChangeBg(tex);
    // The texture is changed inside the existing material, which is not replaced; that is why
    // every renderer sharing it changes too.
    EXPECT_EQ(renderer->sharedMaterial(), shared);
    EXPECT_EQ(shared->mainTexture(), tex);
    EXPECT_EQ(other->sharedMaterial()->mainTexture(), tex);
    // A missing texture file leaves it as it was.
    gbc->ChangeBg(std::string("Assets/Resources/Game/Textures/NoSuchBackground.png"));
    // A failed load must not clear the background that is already showing.
    EXPECT_EQ(shared->mainTexture(), tex);
}

TEST_F(BackgroundTest, ChangeBgGivesAQuadWithoutMaterialOne) {
    auto tex = std::make_shared<Texture>(2, 2);
    gbc->ChangeBg(tex);
    // The fixture gives the renderer no material, so ChangeBg has to make one to hold the texture.
    ASSERT_TRUE(renderer->sharedMaterial());
    EXPECT_EQ(renderer->sharedMaterial()->mainTexture(), tex);
}

// ---- frustum mesh and world canvas -----------------------------------------------------

TEST_F(PlayAreaTest, Camera3DBGFillsTheViewAtItsDistanceOnce) {
    // Turned on two axes, so a position worked out along the world's z instead of the camera's
    // forward direction would fail.
    cam->transform()->set_eulerAngles({10, 5, 0});
    GameObject* mesh = GameObject::Create("BgMesh");
    auto* mr = mesh->AddComponent<MeshRenderer>();
    auto* fit = GameObject::Create("Fit")->AddComponent<Camera3DBG>();
    fit->m_camera = cam;
    fit->meshRenderer = mr;
    fit->distance = 50;
    Frames(1);
    // The full height at distance 50 is 57.735, and times the aspect of 0.5625 the width is
    // 32.476. Both go straight into the mesh's scale, with z left at 1.
    float h = 50 * 2 * std::tan(30 * Mathf::Deg2Rad);
    EXPECT_NEAR(fit->frustumHeight, h, 1e-3f);
    EXPECT_NEAR(fit->aspect, 540.0f / 960.0f, 1e-6f);
    EXPECT_NEAR(fit->frustumWeight, h * fit->aspect, 1e-3f);
    ExpectNear(fit->worldPos, cam->transform()->TransformPoint({0, 0, 50}));
    ExpectNear(mesh->transform()->position(), fit->worldPos);
    ExpectNear(mesh->transform()->localScale(), {fit->frustumWeight, fit->frustumHeight, 1});
    // Once: a later change of view is not followed.
    cam->fieldOfView = 20;
    Frames(2);
    // The new view is far narrower, yet both the stored size and the scale keep their first
    // values.
    ExpectNear(mesh->transform()->localScale(), {fit->frustumWeight, fit->frustumHeight, 1});
    EXPECT_NEAR(fit->frustumHeight, h, 1e-3f);
}

TEST_F(PlayAreaTest, WorldCanvasCoversTheOrthographicViewWithOffsets) {
    cam->orthographic = true;
    cam->orthographicSize = 6;
    GameObject* g = GameObject::Create("WorldCanvas");
    RectTransform* rt = RectTransform::Ensure(g);
    rt->set_position({0, 0, 5});
    // Different scales for x and y, so mixing up the axes would show in the rect's size.
    rt->set_localScale({0.01f, 0.02f, 1});
    auto* fs = g->AddComponent<FullScreenWorldCanvas>();
    fs->_offsetXPercent = 0.1f;
    fs->_offsetYPercent = -0.25f;
    Frames(1);
    // orthographicSize is half the height, so the view is 12 high and 12 * 0.5625 = 6.75 wide.
    float h = 12, w = 12 * cam->aspect();
    // The offsets are fractions of the view's size: x moves by 0.675 and y by -3, from 4 to 1. The
    // canvas keeps its own z.
    ExpectNear(rt->position(), {0 + 0.1f * w, 4 - 0.25f * h, 5});
    // The rect is in local units, so the world size is divided by the scale: 6.75 / 0.01 = 675
    // wide and 12 / 0.02 = 600 high.
    EXPECT_NEAR(rt->rect().width, w / 0.01f, 1e-2f);
    EXPECT_NEAR(rt->rect().height, h / 0.02f, 1e-2f);
    // Follows the camera every frame.
    cam->transform()->set_position({3, 4, -20});
    cam->orthographicSize = 3;
    Frames(1);
    // The view is half as large now, so the offsets shrink with it: x = 3 + 0.3375 and y = 4 - 1.5
    // = 2.5.
    ExpectNear(rt->position(), {3 + 0.1f * w / 2, 4 - 0.25f * 6, 5});
    EXPECT_NEAR(rt->rect().height, 6 / 0.02f, 1e-2f);
}

TEST_F(PlayAreaTest, WorldCanvasUnderPerspectiveCoversTheViewAtItsOwnDepth) {
    GameObject* g = GameObject::Create("WorldCanvas");
    RectTransform* rt = RectTransform::Ensure(g);
    // With the camera at z = -20 the canvas is 50 units deep, which is the third number expected
    // of the viewport points below.
    rt->set_position({0, 0, 30});
    rt->set_localScale({0.05f, 0.05f, 1});
    g->AddComponent<FullScreenWorldCanvas>();
    Frames(1);
    auto corners = rt->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    // Two opposite corners landing on (0, 0) and (1, 1) fix both the size and the centre. The
    // offsets are left at their defaults.
    ExpectNear(cam->WorldToViewportPoint(corners[0]), {0, 0, 50}, 1e-3f);
    ExpectNear(cam->WorldToViewportPoint(corners[2]), {1, 1, 50}, 1e-3f);
}

// ---- spinners --------------------------------------------------------------------------

TEST_F(PlayAreaTest, RotaSelfSpinsAboutItsOwnAxes) {
    GameObject* parent = GameObject::Create("Parent");
    // The turned parent and the tilted start make the object's own z axis differ from the parent's
    // and the world's, so a spin about the wrong one would fail.
    parent->transform()->set_eulerAngles({0, 90, 0});
    GameObject* g = GameObject::Create("Spinner", parent->transform());
    g->transform()->set_localEulerAngles({90, 0, 0});
    Quaternion start = g->transform()->localRotation();
    auto* spin = g->AddComponent<RotaSelf>();
    spin->direction = {0, 0, 1};
    spin->speed = 360;
    Frames(15);  // a quarter of a second: 90 degrees
    // Multiplied on the right, the turn is about the object's own axes; on the left it would be
    // about the parent's.
    Quaternion expected = start * Quaternion::Euler(0, 0, 90);
    EXPECT_LT(Quaternion::Angle(g->transform()->localRotation(), expected), 0.05f);
    // Scaled time: half speed at a time scale of one half.
    Time::timeScale = 0.5f;
    Frames(15);
    // 15 frames at half speed: 0.125 seconds * 360 = 45 degrees, added to the turn already made.
    expected = expected * Quaternion::Euler(0, 0, 45);
    EXPECT_LT(Quaternion::Angle(g->transform()->localRotation(), expected), 0.05f);
}

TEST_F(PlayAreaTest, RotateTurnsTheYAngleFromWhereItStarted) {
    GameObject* g = GameObject::Create("Turner");
    g->transform()->set_eulerAngles({10, 20, 30});
    auto* r = g->AddComponent<Rotate>();
    Frames(30);  // half a second: 50 degrees
    EXPECT_NEAR(r->angle.x, 10, 1e-3f);
    // The angle is read from the starting rotation and then only y grows, by 100 degrees a second
    // at the default speed: 20 + 50 = 70.
    EXPECT_NEAR(r->angle.y, 70, 1e-2f);
    EXPECT_NEAR(r->angle.z, 30, 1e-3f);
    EXPECT_LT(Quaternion::Angle(g->transform()->rotation(), Quaternion::Euler(10, 70, 30)), 0.05f);
}

}  // namespace
