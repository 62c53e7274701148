#pragma once
// The party setup, opened by the hall's "好友同玩": how many people share the
// phone ("2人", "3人", "4人"), whether bots fill the empty seats ("电脑补位",
// on at first) and "开始", which starts the party match.
#include <functional>
#include <string>

#include "game/Party.h"
#include "screens/SmallWindow.h"

class UIParty : public SmallWindow {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIParty.prefab";
    static constexpr const char* ButtonPath = "Assets/Resources/Game/UI/PartyButton.prefab";

    // `start` begins the match once the party is set (the hall's start).
    static UIParty* Open(std::function<void()> start);

    PartySetup setup{2, true};

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WarningUI; }
    void OnEnable() override;
    void Update() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        SmallWindow::Reflect(f);
    }

  private:
    std::function<void()> start_;
    float botsShown_ = 1;
    void DrawPeople();
};
