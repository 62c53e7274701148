#pragma once
// The settings window: "音效", "音乐" and "振动", each a pill that slides
// (orange and "开" for on, grey and "关" for off). A change is stored at once;
// off means no effect sound, no music, no vibration request.
#include <array>
#include <string>

#include "game/GameSettings.h"
#include "screens/SmallWindow.h"

class UISettings : public SmallWindow {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UISettings.prefab";
    // The hall's button that opens it.
    static constexpr const char* ButtonPath = "Assets/Resources/Game/UI/SettingsButton.prefab";
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kKnobOffset = 50;  // knob centre from the pill's centre, reference pixels

    static UISettings* Open();
    // Draws a sliding pill ("Track" with its "Knob" and "State") at `shown` (0 off, 1 on).
    static void DrawSwitch(engine::Transform* track, float shown);

    // Over the pause window too.
    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::DisplayUI; }
    void OnEnable() override;
    void Update() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        SmallWindow::Reflect(f);
    }

  private:
    struct Row {
        const char* name;
        GameSwitch which;
        float shown = 1;  // 1 on, 0 off; slides towards the switch
    };
    std::array<Row, 3> rows_{{{"SoundSwitch", GameSwitch::Sound},
                              {"MusicSwitch", GameSwitch::Music},
                              {"ShakeSwitch", GameSwitch::Vibration}}};
    void Draw(const Row& row);
};
