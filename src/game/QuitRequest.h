#pragma once
// The player asked to leave the game ("确定" under "退出游戏?"). The run's
// frame loop sees it and ends the program the way closing the window does.
#include "core/Singletion.h"

class QuitRequest : public Singletion<QuitRequest> {
  public:
    void Ask() { pending_ = true; }
    bool Pending() const { return pending_; }

  protected:
    friend class Singletion<QuitRequest>;
    QuitRequest() = default;
    void Init() override {}

  private:
    bool pending_ = false;
};
