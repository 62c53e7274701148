#pragma once
// Hands work from any thread to the main thread: posted on the main thread it
// runs at once, from elsewhere it joins the scene's posted jobs, which run at
// the start of the next frame or at the next Update, whichever comes first
// (every ad network manager's update runs one). One per engine runtime: what
// still waits when the runtime ends goes with its scene.
#include <functional>
#include <thread>

namespace engine {
class Scene;
}

namespace KwBasic::AD {

class MSynchronizationContext {
  public:
    using Callback = std::function<void(void* state)>;

    // The current runtime's context; the thread that first asks for it is the
    // main thread (the ad managers ask when they are made).
    static MSynchronizationContext& Instance();

    void Post(Callback callback, void* state);
    // Runs what is waiting now, oldest first.
    void Update();
    bool OnMainThread() const { return std::this_thread::get_id() == mainThreadId; }

    std::thread::id mainThreadId;

    MSynchronizationContext();

  private:
    engine::Scene* scene_;  // the runtime's, which outlives this context
};

}  // namespace KwBasic::AD
