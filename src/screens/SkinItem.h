#pragma once
// A cell of the skin shop. The callbacks shared by every cell live here; the
// hall installs its gold display in changeGold when it opens the shop.
#include "engine/Delegate.h"

class SkinItem {
  public:
    // A change of the gold balance by a delta, for every gold display open.
    static inline engine::Delegate<void(int)> changeGold;
};
