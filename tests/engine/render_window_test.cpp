// The window's input and life cycle, driven with synthetic SDL events on an
// offscreen window: the mouse is touch 0, fingers take the next free ids,
// keys arrive by lower-case SDL name, losing focus lets go of everything, and
// minimising is noticed. Skipped when no offscreen window can be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

RuntimeOptions SmallWindow() {
    RuntimeOptions o = testsupport::WithWindow(200, 400);
    o.window->multisample = 1;
    return o;
}

class WindowInput : public testsupport::RuntimeTest {
  protected:
    WindowInput() : RuntimeTest(SmallWindow()) {}
    void SetUp() override {
        if (!runtime().windowOpen()) GTEST_SKIP() << "no offscreen window: " << runtime().windowError();
        Window::PumpEvents();
    }

    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void Key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    static void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // Events reach the game on the next frame.
    static void NextFrame() {
        Window::PumpEvents();
        Input::BeginFrame();
    }
};

TEST_F(WindowInput, TheMouseIsTouchZeroAndFingersTakeTheNextIds) {
    EXPECT_EQ(Window::drawableWidth(), 200);
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(Screen::height(), 400);

    Mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
    NextFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(30, 40));  // top-left origin, render-target pixels
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    // A finger while the mouse is held gets id 1; its position is in pixels too.
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    Mouse(SDL_MOUSEMOTION, 35, 45);
    NextFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(100, 100));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 5));

    Mouse(SDL_MOUSEBUTTONUP, 35, 45);
    Finger(SDL_FINGERUP, 77, 0.5f, 0.25f);
    NextFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    NextFrame();
    EXPECT_EQ(Input::touchCount(), 0);

    // With the mouse up, a finger takes touch 0.
    Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f);
    NextFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    Finger(SDL_FINGERUP, 5, 0.1f, 0.1f);
    NextFrame();
}

TEST_F(WindowInput, KeysArriveByLowerCaseNameWithoutRepeats) {
    Key(SDL_KEYDOWN, SDLK_SPACE);
    Key(SDL_KEYDOWN, SDLK_n);
    NextFrame();
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKeyDown("n"));
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.sym = SDLK_q;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    NextFrame();
    EXPECT_TRUE(Input::GetKey("space"));
    EXPECT_FALSE(Input::GetKeyDown("space"));
    EXPECT_FALSE(Input::GetKey("q"));
    Key(SDL_KEYUP, SDLK_SPACE);
    NextFrame();
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_TRUE(Input::GetKey("n"));
    Key(SDL_KEYUP, SDLK_n);
    NextFrame();
}

TEST_F(WindowInput, LosingFocusOrMinimisingLetsGoOfEverything) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Key(SDL_KEYDOWN, SDLK_a);
    NextFrame();
    ASSERT_TRUE(Input::GetMouseButton(0));
    ASSERT_TRUE(Input::GetKey("a"));
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    NextFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::GetKey("a"));

    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Window::PumpEvents();
    EXPECT_TRUE(Window::minimized());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Window::PumpEvents();
    EXPECT_FALSE(Window::minimized());
}

TEST_F(WindowInput, ClosingTheWindowEndsTheLoop) {
    EXPECT_TRUE(Window::PumpEvents());
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(Window::PumpEvents());
    EXPECT_TRUE(Window::quitRequested());
    // The loop returns at once on a closed window.
    RunWindowLoop();
}

}  // namespace
