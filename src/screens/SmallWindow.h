#pragma once
// The base of the small windows over a dark veil (pause, settings, the quit
// question). The veil darkens and the panel grows in with an ease-out in real
// time, so they come in the same in a paused match, where game time stands still.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "ui/KovUIBase.h"

class SmallWindow : public KovUIBase {
  public:
    static constexpr float kIntroSeconds = 0.25f;
    static constexpr float kIntroStartScale = 0.85f;

    void OnEnable() override;
    void Update() override;

    // Puts the button prefab at `path` into a screen (the HUD's pause, the
    // hall's settings) and calls `onClick` on its clicks; none when it is missing.
    static engine::Button* AddButton(engine::Transform* screen, const char* path,
                                     std::function<void()> onClick);
    // Sets the text of a pill button's "Label".
    static void SetCaption(engine::Transform* button, const std::string& caption);

  protected:
    // Opens `path` through the game root's window manager; the window as T, or none.
    template <class T>
    static T* OpenWindow(const char* path);
    static engine::GameObject* OpenPath(const char* path);

  private:
    float intro_ = 0;
    float veilAlpha_ = -1;  // as authored, taken at the first showing
    void ApplyIntro();
};

template <class T>
T* SmallWindow::OpenWindow(const char* path) {
    engine::GameObject* g = OpenPath(path);
    return g ? g->GetComponent<T>() : nullptr;
}
