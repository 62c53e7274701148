#pragma once
// Keyed cooldowns in real time (they keep running while the game is paused at
// time scale 0). A cooldown is set under a key, read back by key, and the
// manager's OnCDOver(key) tells when one runs out or is cancelled.
#include <map>
#include <memory>
#include <queue>
#include <string>

#include "core/MonoSingletion.h"
#include "engine/Delegate.h"

namespace KwBasic::Common {

class CD {
  public:
    engine::Action OnCDOver;
    float time = 0;       // length in seconds
    float startTime = 0;  // real time since start-up when it was set
    bool isOver = false;

    // Negative once expired.
    float LeftTime() const;
    // LeftTime / time, or 0 for a zero length.
    float Percent() const;
    // (Re)starts the cooldown now; cur is unused.
    void SetDate(float time, float cur);
    // Raises OnCDOver once, at the first check after the time is up.
    void Update();
};

class CDMgr : public MonoSingletion<CDMgr> {
  public:
    static constexpr const char* kTypeName = "CDMgr";

    engine::Delegate<void(const std::string&)> OnCDOver;
    // Cooldowns are shared so the pass can visit a snapshot while callbacks set
    // or cancel cooldowns.
    std::map<std::string, std::shared_ptr<CD>> cdDic;
    std::queue<std::string> removeCD;  // expired keys, removed after the pass

    // A non-zero time creates or restarts the cooldown; zero cancels a running
    // one at once and raises OnCDOver(key). cur is unused.
    static void SetCD(const std::string& key, float time, float cur = 0);
    static bool HaveCD(const std::string& key);
    // 0 for an absent key.
    static float LeftTime(const std::string& key);
    static float Percent(const std::string& key);

    void Update() override;

  private:
    void OnCDOverHandle(const std::string& key);
};

}  // namespace KwBasic::Common
