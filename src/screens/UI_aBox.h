#pragma once
// One shape offered by the brick choice window. Its button raises the shared
// changeEvent with the shape's row in the shape table.
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

class UI_aBox : public engine::Component {
  public:
    engine::Ref<engine::Image> boxImage;
    // The choice window listens while it is open.
    static inline engine::Delegate<void(int)> changeEvent;
    int myData = -1;  // row in PolyPathCfg.polyStructs

    void Awake() override;
    void OnClickBox();

    template <class F>
    static void Reflect(F& f) {
        f.Field("boxImage", &UI_aBox::boxImage);
    }
};
