/*
 * Wires a window's buttons to handlers registered under the window itself.
 */
#include "ui/KovUIBase.h"

#include "core/GameServices.h"
#include "engine/GameObject.h"

void KovUIBase::PlayClick() {
    if (IGameRoot::Root) IGameRoot::Root->PlaySoundByName("ClickMusic");
}

void KovUIBase::Awake() {
    if (engine::Button* close = M_CloseButton.get())
        close->onClick.Add(this, [this] {
            PlayClick();
            Close();
        });
    for (size_t i = 0; i < M_Buttons.size(); ++i) {
        engine::Button* b = M_Buttons[i].get();
        if (!b) continue;
        // The name is taken now; the button is read again at click time.
        std::string name = b->gameObject()->name();
        // The handler keeps the position, not a pointer, so a list shortened later is caught by
        // the range check. A button renamed after wiring still reports its old name.
        b->onClick.Add(this, [this, name, i] {
            if (i < M_Buttons.size()) OnButtonClickCallBack(name, M_Buttons[i].get());
        });
    }
}
