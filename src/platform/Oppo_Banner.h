#pragma once
// The platform's own banner at the top or bottom edge of the screen. Whether a
// banner is shown (LastClose) is shared by every banner object of a runtime.
#include <string>

#include "engine/Component.h"
#include "engine/RuntimeLocal.h"

class Oppo_Banner : public engine::Component {
  public:
    enum class PosType { Top = 0, Bottom = 1 };
    struct Pos {
        int top = 0, left = 0, width = 0, height = 0;
    };

    static inline engine::Ref<Oppo_Banner> Ins;                     // the most recently enabled banner
    static inline engine::RuntimeLocalValue<bool> LastClose{true};  // true: no banner is shown

    std::string ID;
    PosType postype = PosType::Bottom;
    float RereshCD = 20;
    bool NeedClose = true;  // hide the banner when the object is disabled
    float refreshtimer = 0;

    // The banner rectangle in screen pixels.
    static Pos GetPos(PosType type);

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    void LoadAD();
    void HideBanner() { DoClose(); }
    void DoClose();

    template <class F>
    static void Reflect(F& f) {
        f.Field("ID", &Oppo_Banner::ID);
        f.Field("postype", &Oppo_Banner::postype);
        f.Field("NeedClose", &Oppo_Banner::NeedClose);
    }
};
