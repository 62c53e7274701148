/*
 * Turns queued pointer and key events into a snapshot that stays the same for one frame. The queue
 * calls append under a mutex, BeginFrame takes both queues and applies them in order, and the
 * query methods read the result. Those queries take no lock, so they must not overlap with
 * BeginFrame or Reset on another thread. The mouse is finger 0 seen through the same touch list.
 */
#include "engine/Input.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "engine/Runtime.h"

namespace engine {
namespace {
struct PointerEvent {
    int finger;
    TouchPhase phase;
    Vector2 pos;
};
struct KeyEvent {
    std::string key;
    bool down;
};
}  // namespace

// BeginFrame holds `m` only while it empties the queues. `held` carries over between frames, while
// `pressed` and `released` are rebuilt in each.
struct detail::InputState {
    std::mutex m;
    std::vector<PointerEvent> pointerQueue;
    std::vector<KeyEvent> keyQueue;
    std::vector<Touch> touches;
    std::set<std::string> held, pressed, released;
    Vector2 mouse;
};

namespace {
using State = detail::InputState;
State& S() {
    return Runtime::Current().input().get();
}
// Used both when queuing and when asking, so "Space" and "space" are the same key.
std::string Lower(std::string k) {
    std::transform(k.begin(), k.end(), k.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return k;
}
}  // namespace

void Input::QueuePointer(int fingerId, TouchPhase phase, Vector2 position) {
    std::lock_guard l(S().m);
    S().pointerQueue.push_back({fingerId, phase, position});
}

void Input::QueueKey(const std::string& key, bool down) {
    std::lock_guard l(S().m);
    S().keyQueue.push_back({Lower(key), down});
}

// Old touches are aged before new events are applied, so a touch that ends now stays listed until
// the next call and GetMouseButtonUp can see it.
void Input::BeginFrame() {
    State& s = S();
    std::vector<PointerEvent> pe;
    std::vector<KeyEvent> ke;
    {
        // Swapping keeps the lock short; events queued after this wait for the next frame.
        std::lock_guard l(s.m);
        pe.swap(s.pointerQueue);
        ke.swap(s.keyQueue);
    }
    // Last frame's ended touches go; the rest turn stationary until they move.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (auto& e : pe) {
        auto it = std::find_if(s.touches.begin(), s.touches.end(),
                               [&](const Touch& t) { return t.fingerId == e.finger; });
        if (e.phase == TouchPhase::Began) {
            // A finger that is already listed is overwritten, which keeps one entry per finger.
            if (it == s.touches.end())
                s.touches.push_back({e.finger, e.pos, {}, TouchPhase::Began});
            else
                *it = {e.finger, e.pos, {}, TouchPhase::Began};
        } else if (it != s.touches.end()) {
            // Several moves in a frame add up: x going from 10 to 13 to 18 gives a delta of 3 + 5
            // = 8.
            it->deltaPosition += e.pos - it->position;
            it->position = e.pos;
            // A touch that began this frame stays "began" even if it also moved.
            if (it->phase != TouchPhase::Began || e.phase == TouchPhase::Ended ||
                e.phase == TouchPhase::Canceled)
                it->phase = e.phase;
        }
        // Runs even when finger 0 has no touch, so moves without a press still update the mouse
        // position.
        if (e.finger == 0) s.mouse = e.pos;
    }
    s.pressed.clear();
    s.released.clear();
    for (auto& k : ke) {
        if (k.down) {
            // A repeated down for a held key is no new press. Down and up within one frame put the
            // key in both `pressed` and `released` but leave it out of `held`.
            if (!s.held.count(k.key)) s.pressed.insert(k.key);
            s.held.insert(k.key);
        } else {
            if (s.held.count(k.key)) s.released.insert(k.key);
            s.held.erase(k.key);
        }
    }
}

// Held keys are dropped without showing up in `released`, and a later up event for one of them is
// ignored.
void Input::Reset() {
    State& s = S();
    std::lock_guard l(s.m);
    s.pointerQueue.clear();
    s.keyQueue.clear();
    s.touches.clear();
    s.held.clear();
    s.pressed.clear();
    s.released.clear();
    s.mouse = {};
}

int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    // An index out of range gives a default Touch.
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
// Refers to the live list, which BeginFrame and Reset change; copy it to keep it longer.
const std::vector<Touch>& Input::touches() {
    return S().touches;
}

// The pointer is good only until the touch list next changes.
static const Touch* Finger0() {
    for (auto& t : S().touches)
        if (t.fingerId == 0) return &t;
    return nullptr;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && Finger0();
}
bool Input::GetMouseButtonDown(int button) {
    const Touch* t = Finger0();
    return button == 0 && t && t->phase == TouchPhase::Began;
}
bool Input::GetMouseButtonUp(int button) {
    const Touch* t = Finger0();
    // A canceled touch counts as a release too.
    return button == 0 && t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
}
Vector2 Input::mousePosition() {
    // Keeps the last position after finger 0 lifts, until Reset.
    return S().mouse;
}
bool Input::GetKey(const std::string& key) {
    return S().held.count(Lower(key)) > 0;
}
bool Input::GetKeyDown(const std::string& key) {
    return S().pressed.count(Lower(key)) > 0;
}
bool Input::GetKeyUp(const std::string& key) {
    return S().released.count(Lower(key)) > 0;
}

}  // namespace engine
