// The real start scene with its hall open but not yet started: tests set the
// record and the root's transient values, then run frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/DevKeys.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/ui/Selectable.h"
#include "platform/OppoSDK.h"
#include "screens/Progression.h"
#include "screens/UIHall.h"
#include "screens/UI_Tip.h"
#include "support/start_scene.h"
#include "ui/UIMgr.h"

// A platform whose videos fail to load, with a reason fit to be shown.
class FailingVideoPlatform : public ImmediateOppoPlatform {
  public:
    void LoadVideo(OppoSDK&, const std::string&, OppoResult OnLoadOver) override {
        OnLoadOver("广告还没准备好");
    }
};

class HallFixture : public testsupport::RuntimeTest {
  protected:
    explicit HallFixture(engine::RuntimeOptions options = testsupport::TestRuntimeOptions())
        : RuntimeTest(options) {}
    static constexpr float kFrame = 1 / 60.0f;

    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
        ASSERT_TRUE(Hall()) << "the game opens the hall at start";
    }
    void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
    KwBasic::UI::UIMgr* Mgr() const { return dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get()); }
    UIHall* Hall() const { return dynamic_cast<UIHall*>(Mgr()->GetUIByPath(UIHall::Path)); }
    engine::Button* HallButton(const std::string& name) const {
        for (auto& b : Hall()->M_Buttons)
            if (b && b->gameObject()->name() == name) return b.get();
        return nullptr;
    }
    // The text of the tip on screen, or nullopt for none.
    std::optional<std::string> Tip() const {
        auto* tip = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path));
        if (!tip) return std::nullopt;
        return tip->TipContent;
    }
    static UserData& Record() { return UserData::Instance(); }
    static void Set(GameInfo info, int v) { Record().SeveInfo(info, v); }

    GameMain* gm = nullptr;

  private:
};
