#pragma once
// The base of every window: the component on a window's root object that the
// window manager tracks by its id.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIType.h"

namespace KwBasic::UI {

class UIMgr;

class UIBase : public engine::Component {
  public:
    // Run by OnClose when the window closes.
    engine::Action OnCloseCall;
    // Window id, given each time the window is registered as open.
    int64_t GUID = 0;
    // The path the window was opened by, exactly as the caller wrote it.
    std::string UIPath;
    // The manager that opened it; cleared when the manager goes away.
    UIMgr* mgr = nullptr;

    // The layer this window lives in (names qualified: the property shares the type's name).
    virtual ::KwBasic::UI::UIType UIType() const { return ::KwBasic::UI::UIType::WindowUI; }
    // Drawing order of the window; a window whose depth differs from its
    // layer gets its own sorting (SetChangeDepth).
    virtual int UIDepth() const { return static_cast<int>(UIType()); }
    // 0: destroyed on close; 1: hidden and kept for reuse under UIPath.
    virtual int CloseType() const { return 0; }
    // Overrides call the base first.
    virtual void OnClose();
    // Screen rects (pixels, top left) a tip over this window must leave in sight besides its
    // buttons and titles: what the player watches in it.
    virtual void KeepInSight(std::vector<engine::Rect>&) const {}

    void Init(UIMgr* m) { mgr = m; }
    // Closes through the manager. A window no manager opened closes itself:
    // OnClose, then its object is destroyed.
    void Close();
    // Gives the window its own canvas sorting when its depth is not its layer's.
    void SetChangeDepth();
};

}  // namespace KwBasic::UI
