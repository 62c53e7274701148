#pragma once
// Hands work from any thread to the main thread: posted on the main thread it
// runs at once, from elsewhere it waits in a locked queue for the next Update
// (every ad network manager's update runs one).
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace KwBasic::AD {

class MSynchronizationContext {
  public:
    using Callback = std::function<void(void* state)>;

    // The one context; the thread that first asks for it is the main thread.
    static MSynchronizationContext& Instance();

    void Post(Callback callback, void* state);
    // Runs every queued action, oldest first, until the queue is empty.
    void Update();
    bool OnMainThread() const { return std::this_thread::get_id() == mainThreadId; }
    size_t Pending();

    std::thread::id mainThreadId;

  private:
    MSynchronizationContext() : mainThreadId(std::this_thread::get_id()) {}
    std::mutex mutex_;
    std::deque<std::function<void()>> queue;
};

}  // namespace KwBasic::AD
