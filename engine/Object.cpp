#include "engine/Object.h"

namespace engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object() : control_(std::make_shared<ObjectControl>()), instanceId_(g_nextInstanceId++) {}

Object::~Object() { control_->alive = false; }

}  // namespace engine
