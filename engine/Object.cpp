#include "engine/Object.h"

#include <atomic>

namespace engine {
namespace {
// Loaders may create assets on the worker thread.
std::atomic<int> g_nextInstanceId{1};
}  // namespace

Object::Object() : control_(std::make_shared<ObjectControl>()), instanceId_(g_nextInstanceId++) {}

Object::~Object() {
    control_->alive = false;
}

}  // namespace engine
