#include "engine/Runtime.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"

namespace engine {

namespace {
uint64_t g_nextId = 1;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Runtime& Runtime::MakeDefault() {
    // Kept for the process: what it holds may be reached during exit.
    static Runtime* fallback = new Runtime();
    return *fallback;
}

Runtime::Runtime(Options options) : options_(std::move(options)), random_(options_.seed), id_(g_nextId++) {
    outer_ = current_;
    current_ = this;
    time_.realClock = options_.realClock;
    time_.startSeconds = WallSeconds();
    scene_.reset(new Scene());
    scene_->runtime_ = this;
    for (size_t i = 0; i < options_.assetRoots.size(); ++i) {
        if (i == 0)
            Assets::SetRoot(options_.assetRoots[i]);
        else
            Assets::AddRoot(options_.assetRoots[i]);
    }
    // The store may be called from any thread: its state is made here, on this one, before any
    // other thread can be first to make it.
    PlayerPrefs::IsOpen();
    if (!options_.dataDir.empty()) OpenDataDir();
    // A game whose data folder is in use elsewhere does not start: nothing more is opened.
    if (!dataDirError_.empty()) return;
    if (options_.audio) AudioDevice::Init(options_.silentAudio);
    if (options_.window) windowOpen_ = Window::Open(*options_.window, windowError_);
}

// One game per data folder: two would overwrite each other's record.
void Runtime::OpenDataDir() {
    const std::string& dir = options_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // the store says what is wrong with a folder it cannot use
    std::string holder;
    switch (DirLock::Acquire(dir, dataLock_, holder)) {
        case DirLock::Result::Locked:
            break;
        case DirLock::Result::HeldElsewhere:
            dataDirError_ =
                "the game is already running with the data directory " + dir + " (" + holder + ")";
            return;
        case DirLock::Result::Unavailable:
            if (std::filesystem::is_directory(dir, ec))
                Debug::LogWarning("cannot lock the data directory (" + holder +
                                  "); another game started on it would not be stopped");
            break;
    }
    if (!PlayerPrefs::Open(dir))
        Debug::LogError("the preference store cannot be made in " + dir + "; playing without saving");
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
    http_.reset();
    if (assets_.find()) hooks::WaitForAssets();
    if (tweens_.find()) hooks::ClearTweens();
    if (window_.find() || renderer_.find()) hooks::CloseWindow();
    if (audio_.find()) hooks::ShutdownAudio();
    if (prefs_.find()) hooks::ClosePrefs();
    if (physics2D_.find()) hooks::ResetPhysics2D();
    if (physics3D_.find()) hooks::ResetPhysics3D();
    scene_->Clear(true);  // whatever the teardown above let go of
    assets_.reset();
    tweens_.reset();
    events_.reset();
    physics2D_.reset();
    physics3D_.reset();
    audio_.reset();
    renderer_.reset();
    window_.reset();
    prefs_.reset();
    dataLock_.reset();
    input_.reset();
    screen_.reset();
    scene_.reset();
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
    float dt = lastFrame_ < 0 ? 1.0f / 60.0f : static_cast<float>(std::clamp(now - lastFrame_, 0.0, 0.1));
    lastFrame_ = now;
    Step(dt);
}

int Runtime::FramesDue(float step) {
    const double now = WallSeconds();
    if (lastFrame_ < 0) {
        lastFrame_ = now;
        return 1;
    }
    owed_ += std::clamp(now - lastFrame_, 0.0, 0.1);
    lastFrame_ = now;
    // A display at the step's own rate measures a little over or under it: a tenth of a step's
    // slack keeps such a display at one frame each instead of now none, now two.
    int due = 0;
    while (owed_ > 0.9 * step) {
        owed_ -= step;
        ++due;
    }
    owed_ = std::max(owed_, -0.5 * step);
    return due;
}

void Runtime::RestartFrameClock() {
    lastFrame_ = WallSeconds();
    owed_ = 0;
}

}  // namespace engine
