#pragma once
// Headless versions of the services around the game root. They do the real
// bookkeeping (which windows are open, which tips and analytics events were
// raised) so the status flow can run and be checked without the screens and
// the platform bridge.
#include <map>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "engine/Component.h"

class StandInWindows : public IWindowManager {
  public:
    engine::GameObject* OpenUI(const std::string& path, bool onlyOne) override;
    void CloseUI(engine::GameObject* window) override;
    std::vector<engine::GameObject*> OpenWindows() const override;
    std::vector<std::string> openLog;  // resource keys in opening order
    std::vector<std::string> OpenKeys() const;

  private:
    std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> open_;
};

class StandInTips : public ITipService {
  public:
    void ShowTip(const std::string& text, float seconds) override;
    std::vector<std::pair<std::string, float>> shown;
};

class StandInBridge : public IPlatformBridge {
  public:
    void Init() override { initialised = true; }
    void Shake() override;
    bool initialised = false;
    int shakes = 0;
};

class StandInAnalytics : public IAnalytics {
  public:
    void SendKeyEvent(const std::string& key) override;
    std::vector<std::string> events;
};

class StandInChannel : public IMessageChannel {
  public:
    void Poll() override { ++polls; }
    long polls = 0;
};
