#pragma once
// Base of every pooled scene component: remembers the template path it was
// spawned from, which is also the key of the pool it goes back to.
#include <string>

#include "engine/Component.h"

class ResMonoBase : public engine::Component {
  public:
    std::string ResPath;
};
