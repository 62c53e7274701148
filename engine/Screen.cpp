/*
 * Keeps the render target's size, density and orientation in the current runtime, so each runtime
 * has its own screen. Setters filter their input before storing it, and the column's width and
 * offset are worked out from the stored values on each call, so a resize needs no further update.
 */
#include "engine/Screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

struct detail::ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    float columnAspect = 0;
};

namespace {
using detail::ScreenState;
ScreenState& State() {
    return Runtime::Current().screen().get();
}
}  // namespace

int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}

bool Screen::SetResolution(int w, int h) {
    if (w < 1 || h < 1) {
        Debug::LogWarning("Screen::SetResolution: refused " + std::to_string(w) + " x " + std::to_string(h));
        return false;
    }
    State().width = w;
    State().height = h;
    return true;
}

float Screen::dpi() {
    return State().dpi;
}

void Screen::set_dpi(float value) {
    if (value > 0) State().dpi = value;
}

ScreenOrientation Screen::orientation() {
    return State().orientation;
}
void Screen::set_orientation(ScreenOrientation o) {
    State().orientation = o;
}

float Screen::columnAspect() {
    return State().columnAspect;
}
void Screen::set_columnAspect(float a) {
    // Zero, negative, infinite and NaN ratios all become 0, which columnWidth() reads as "fill the
    // target".
    State().columnAspect = a > 0 && std::isfinite(a) ? a : 0;
}

int Screen::columnWidth() {
    const ScreenState& s = State();
    if (s.columnAspect <= 0) return s.width;
    // At height 960 and aspect 0.5 the column is 480 pixels; in a 540-pixel target columnX() is
    // then 30. The clamp keeps it within the target's width.
    int w = static_cast<int>(std::lround(static_cast<double>(s.height) * s.columnAspect));
    return std::clamp(w, 1, s.width);
}

int Screen::columnX() {
    return (State().width - columnWidth()) / 2;
}

Vector2 Screen::ToBottomLeft(Vector2 p) {
    return {p.x, static_cast<float>(State().height) - p.y};
}
Vector2 Screen::ToTopLeft(Vector2 p) {
    return {p.x, static_cast<float>(State().height) - p.y};
}

void Screen::Reset() {
    State() = ScreenState{};
}

}  // namespace engine
