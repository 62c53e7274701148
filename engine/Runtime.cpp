#include "engine/Runtime.h"

#include <algorithm>
#include <chrono>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {
uint64_t g_nextId = 1;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The facade settings game code assigns directly (Time::timeScale,
// Physics2D::autoSimulation, ...) stay static fields; a runtime starts them
// at their defaults and gives the outer runtime its own values back at the end.
struct Runtime::SavedClock {
    float deltaTime, unscaledDeltaTime, timeScale, fixedDeltaTime;
    double time, unscaledTime, fixedTime;
    int frameCount;
    int velocityIterations, positionIterations;
    bool queries2D, auto2D, queries3D, auto3D;
    float dragThreshold;
    bool eventsEnabled;
    Ease defaultEase;
    LoopType defaultLoopType;
    bool defaultAutoKill;

    static SavedClock Take() {
        return {Time::deltaTime,
                Time::unscaledDeltaTime,
                Time::timeScale,
                Time::fixedDeltaTime,
                Time::time,
                Time::unscaledTime,
                Time::fixedTime,
                Time::frameCount,
                Physics2D::velocityIterations,
                Physics2D::positionIterations,
                Physics2D::queriesHitTriggers,
                Physics2D::autoSimulation,
                Physics3D::queriesHitTriggers,
                Physics3D::autoSimulation,
                EventSystem::dragThreshold,
                EventSystem::enabled,
                Tweens::defaultEase,
                Tweens::defaultLoopType,
                Tweens::defaultAutoKill};
    }
    static SavedClock Defaults() {
        return {0,
                0,
                1,
                0.02f,
                0,
                0,
                0,
                0,
                8,
                3,
                true,
                true,
                true,
                true,
                10,
                true,
                Ease::OutQuad,
                LoopType::Restart,
                true};
    }
    void Apply() const {
        Time::deltaTime = deltaTime;
        Time::unscaledDeltaTime = unscaledDeltaTime;
        Time::timeScale = timeScale;
        Time::fixedDeltaTime = fixedDeltaTime;
        Time::time = time;
        Time::unscaledTime = unscaledTime;
        Time::fixedTime = fixedTime;
        Time::frameCount = frameCount;
        Physics2D::velocityIterations = velocityIterations;
        Physics2D::positionIterations = positionIterations;
        Physics2D::queriesHitTriggers = queries2D;
        Physics2D::autoSimulation = auto2D;
        Physics3D::queriesHitTriggers = queries3D;
        Physics3D::autoSimulation = auto3D;
        EventSystem::dragThreshold = dragThreshold;
        EventSystem::enabled = eventsEnabled;
        Tweens::defaultEase = defaultEase;
        Tweens::defaultLoopType = defaultLoopType;
        Tweens::defaultAutoKill = defaultAutoKill;
    }
};

Runtime& Runtime::MakeDefault() {
    // Kept for the process: what it holds may be reached during exit.
    static Runtime* fallback = new Runtime();
    return *fallback;
}

Runtime::Runtime(Options options) : options_(std::move(options)), random_(options_.seed), id_(g_nextId++) {
    outer_ = current_;
    if (outer_) outerClock_ = std::make_unique<SavedClock>(SavedClock::Take());
    SavedClock::Defaults().Apply();
    current_ = this;
    realClock = options_.realClock;
    startSeconds = WallSeconds();
    scene_.reset(new Scene());
    scene_->runtime_ = this;
    for (size_t i = 0; i < options_.assetRoots.size(); ++i) {
        if (i == 0)
            Assets::SetRoot(options_.assetRoots[i]);
        else
            Assets::AddRoot(options_.assetRoots[i]);
    }
    if (options_.audio) AudioDevice::Init(options_.silentAudio);
    if (options_.window) windowOpen_ = Window::Open(*options_.window, windowError_);
}

void Runtime::DestroyPart(Part p) {
    Slot& s = parts_[static_cast<int>(p)];
    if (!s.ptr) return;
    void* ptr = s.ptr;
    s.ptr = nullptr;
    s.destroy(ptr);
}

Runtime::~Runtime() {
    Runtime* was = current_;
    current_ = this;
    // Objects first, while every part they use on the way out is still there.
    scene_->Clear(true);
    // Newest first; one added on the way (by another's teardown) runs as well.
    while (!atEnd_.empty()) {
        std::function<void()> fn = std::move(atEnd_.back());
        atEnd_.pop_back();
        fn();
    }
    if (Find<void>(Part::Http)) DestroyPart(Part::Http);
    if (Find<void>(Part::Assets)) hooks::WaitForAssets();
    if (Find<void>(Part::Tweens)) hooks::ClearTweens();
    if (Find<void>(Part::Window) || Find<void>(Part::Renderer)) hooks::CloseWindow();
    if (Find<void>(Part::Audio)) hooks::ShutdownAudio();
    if (Find<void>(Part::Prefs)) hooks::ClosePrefs();
    if (Find<void>(Part::Physics2D)) hooks::ResetPhysics2D();
    if (Find<void>(Part::Physics3D)) hooks::ResetPhysics3D();
    scene_->Clear(true);  // whatever the teardown above let go of
    for (Part p : {Part::Assets, Part::Tweens, Part::Events, Part::Physics2D, Part::Physics3D, Part::Audio,
                   Part::Renderer, Part::Window, Part::Prefs, Part::Input, Part::Screen})
        DestroyPart(p);
    scene_.reset();
    if (outerClock_)
        outerClock_->Apply();
    else
        SavedClock::Defaults().Apply();
    current_ = was == this ? outer_ : was;
}

// The frame, in order. Parts not used yet do nothing.
void Runtime::Step(float dt) {
    Scene& s = *scene_;
    s.inFrame_ = true;
    Time::Advance(dt);
    Input::BeginFrame();
    s.RunPostedJobs();
    // UI events and HTTP responses come before Start and Update, as the game
    // has always had them: a click's handler runs before this frame's Update
    // and sees the scene as the previous frame left it.
    hooks::ProcessUIEvents();
    hooks::PollHttp();
    s.RunSystems(FrameStage::EarlyUpdate);
    s.StartComponents();
    while (s.TakeFixedStep()) {
        // The 3D world first: bricks held under a rope follow it in the same step.
        hooks::StepPhysics3D();
        hooks::StepPhysics2D();  // contact and trigger callbacks run inside
        s.RunSystems(FrameStage::FixedUpdate);
        s.FixedUpdateComponents();
        s.RunSystems(FrameStage::AfterFixed);
    }
    s.UpdateComponents();
    s.ResumeRoutines();  // after Update, as the game's timing assumes
    hooks::UpdateTweens();
    hooks::UpdateAudio();
    s.RunSystems(FrameStage::Update);
    s.LateUpdateComponents();
    s.RunSystems(FrameStage::LateUpdate);
    hooks::Render();
    s.RunSystems(FrameStage::Render);
    s.EndFrame();  // deferred destruction
    hooks::RetryPrefs();
    s.inFrame_ = false;
}

void Runtime::Frame() {
    double now = WallSeconds();
    float dt = lastFrame_ < 0 ? 1.0f / 60.0f : static_cast<float>(std::min(now - lastFrame_, 0.1));
    lastFrame_ = now;
    Step(dt);
}

}  // namespace engine
