// What one runtime leaves behind in the game's services: nothing a second
// runtime, made after the first has ended, can see.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ads/ADMgr.h"
#include "ads/MSynchronizationContext.h"
#include "core/DevKeys.h"
#include "core/EventDispatch.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/GameMain.h"
#include "game/QuitRequest.h"
#include "net/NetSettings.h"
#include "platform/OppoSDK.h"
#include "platform/Oppo_Banner.h"
#include "screens/FlyGold.h"
#include "screens/Progression.h"
#include "support/runtime_test.h"
#include "support/start_scene.h"

namespace {

using Status = SBGameStatus::GameStatus;
using KwBasic::AD::MSynchronizationContext;

// Both halves of the receiver case use this key, so the dispatch under the second runtime aims at
// just what the first registered.
constexpr int kEvent = 9001;

// Looks the current scene up again on each frame, so the steps go to whichever runtime is current
// when it is called.
void Step(int frames) {
    for (int i = 0; i < frames; ++i) engine::Scene::Current().Step(testsupport::kFrame);
}
// Searches the whole dictionary, since the match's keys aren't known here. A key whose list is
// null or empty doesn't count as a receiver.
bool AnyReceiver() {
    for (const auto& [id, list] : EventDispatch::Instance().mReceiverDic)
        if (list && !list->empty()) return true;
    return false;
}

// Adds nothing to its base; its own type is what lets dynamic_cast tell the form installed by the
// case from whatever form the second runtime has.
struct InstalledPlatform : ImmediateOppoPlatform {};

// Shared between a case's two halves; each case starts from a fresh one.
struct Carry {
    int calls = 0;
    bool ran = false;
    // Held here through both halves, so the weak reference in the configuration can't expire just
    // because its owner died. If it has expired under the second runtime, the reference itself was
    // dropped.
    std::shared_ptr<PolyPathCfg> shapes = std::make_shared<PolyPathCfg>();
};

// One kind of leftover, as a pair of functions run under two successive runtimes.
struct Case {
    const char* name;
    std::function<void(Carry&)> leave;   // under the first runtime
    std::function<bool(Carry&)> leaked;  // under the second: true if the first one's is still seen
};

// Some entries assert inside leave that the thing was really there. Without that, a case that left
// nothing behind would pass for the wrong reason.
const Case kCases[] = {
    {"an event receiver",
     [](Carry& c) { EventDispatch::RegisterReceiver<int>(kEvent, &c, [&c](int) { ++c.calls; }); },
     [](Carry& c) {
         // Two traces count as a leak: the old callback still running, or the key still having a
         // type on record although nobody is called.
         EventDispatch::Dispatch<int>(kEvent, 1);
         return c.calls > 0 || EventDispatch::GetType(kEvent).has_value();
     }},
    {"the match's receivers",
     [](Carry&) {
         GameMain* gm = FreshStartScene();
         ASSERT_TRUE(gm);
         gm->SwitchToGameStatus(Status::Play);
         Step(2);
         ASSERT_TRUE(AnyReceiver()) << "the player listens to the stick";
     },
     [](Carry&) { return AnyReceiver(); }},
    {"a job handed over from another thread",
     [](Carry& c) {
         MSynchronizationContext::Instance();  // this thread is the main one
         // The join makes sure the job has been posted, and orders the worker's work before the
         // check of ran below.
         std::thread worker(
             [&c] { MSynchronizationContext::Instance().Post([&c](void*) { c.ran = true; }, nullptr); });
         worker.join();
         // Posting must only queue the job. Had it run already, nothing would be left for the
         // second runtime to find.
         ASSERT_FALSE(c.ran);
     },
     [](Carry& c) {
         // Gives a surviving job two chances to run, through a direct update and through a whole
         // frame.
         MSynchronizationContext::Instance().Update();
         Step(1);
         return c.ran;
     }},
    {"the record's configuration", [](Carry& c) { UserData::Configs().polyPathCfg = c.shapes; },
     [](Carry&) { return !UserData::Configs().polyPathCfg.expired(); }},
    {"a singleton's state", [](Carry&) { QuitRequest::Instance().Ask(); },
     [](Carry&) { return QuitRequest::Instance().Pending(); }},
    {"the coin flyer",
     [](Carry&) {
         engine::GameObject::Create("FlyGold")->AddComponent<FlyGold>();
         ASSERT_NE(FlyGold::Ins, nullptr);
     },
     [](Carry&) { return FlyGold::Ins != nullptr; }},
    {"the bridge's settings", [](Carry&) { OppoSDK::settings().AppId = "left behind"; },
     [](Carry&) { return OppoSDK::settings().AppId == "left behind"; }},
    {"an installed outgoing form",
     [](Carry&) { OppoSDK::Platform() = std::make_unique<InstalledPlatform>(); },
     [](Carry&) { return dynamic_cast<InstalledPlatform*>(OppoSDK::Platform().get()) != nullptr; }},
    {"the bridge object", [](Carry&) { ASSERT_NE(OppoSDK::Ins(), nullptr); },
     [](Carry&) { return OppoSDK::Existing() != nullptr; }},
    {"a banner on screen", [](Carry&) { Oppo_Banner::LastClose = false; },
     [](Carry&) { return !Oppo_Banner::LastClose; }},
    {"a plugged-in ad network",
     [](Carry&) {
         // Registers a maker under a name, then asks for the network by its enum value. The second
         // half repeats only the request, so a non-null answer there means the registration
         // survived.
         KwBasic::AD::ADMgr::RegisterManager("KwBasic.AD.ADMgr_TopOn",
                                             [] { return std::make_unique<KwBasic::AD::ADMgr>(); });
         ASSERT_NE(KwBasic::AD::ADMgr::Creat(KwBasic::AD::ADMgrType::TopOn), nullptr);
     },
     [](Carry&) { return KwBasic::AD::ADMgr::Creat(KwBasic::AD::ADMgrType::TopOn) != nullptr; }},
    {"the development keys switched over", [](Carry&) { DevKeys::Enabled() = !DevKeys::kBuildDefault; },
     [](Carry&) { return DevKeys::Enabled() != DevKeys::kBuildDefault; }},
    {"a failure logged once", [](Carry&) { ASSERT_TRUE(LogFailureOnce("rank", "no server")); },
     [](Carry&) { return !LogFailureOnce("rank", "no server"); }},
    {"a replaced clock", [](Carry&) { Progression::Now = [] { return std::time_t{42}; }; },
     [](Carry&) { return Progression::Now() == 42; }},
};

class RuntimeEndTest : public testsupport::RuntimeTest {};

// Runs the table in one test, each entry between two calls of FreshRuntime. An ASSERT inside leave
// only returns from that lambda, so the second half and the later entries still run.
TEST_F(RuntimeEndTest, ASecondRuntimeSeesNoneOfTheFirstOnesServices) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Declared before both halves because the callbacks left behind hold references into it.
        // It has to be alive while the second half tries to trigger them.
        Carry carry;
        FreshRuntime();
        c.leave(carry);
        FreshRuntime();
        EXPECT_FALSE(c.leaked(carry));
    }
}

}  // namespace
