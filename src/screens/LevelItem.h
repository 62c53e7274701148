#pragma once
// A cell of the level screen. GetBoxEvent is raised after a box is unlocked by
// video (1: animate); the hall installs its next-box refresh when it opens the
// level screen.
#include "engine/Delegate.h"

class LevelItem {
  public:
    static inline engine::Delegate<void(int)> GetBoxEvent;
};
