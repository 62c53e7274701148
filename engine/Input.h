#pragma once
// Touches and keys for this frame. The window feeds it from SDL events (the
// mouse is touch 0); automation and tests feed it directly. Events queued
// during a frame are seen on the next frame.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // render-target pixels, origin top-left
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // Feeding (window, automation, tests).
    static void QueuePointer(int fingerId, TouchPhase phase, Vector2 position);
    static void QueueKey(const std::string& key, bool down);
    // Called by the frame loop at the start of a frame: applies the queue.
    static void BeginFrame();
    static void Reset();

    // Reading.
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool GetMouseButton(int button);      // 0: touch 0 held
    static bool GetMouseButtonDown(int button);  // began this frame
    static bool GetMouseButtonUp(int button);    // ended this frame
    static Vector2 mousePosition();
    // Key names as SDL names them, lower case: "n", "q", "a", "space", "escape".
    static bool GetKey(const std::string& key);
    static bool GetKeyDown(const std::string& key);
    static bool GetKeyUp(const std::string& key);
};

}  // namespace engine
