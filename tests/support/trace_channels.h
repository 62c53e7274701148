// The game's trace channels belong to the log, which is the process's: a test
// that opens channels (or sets a collector) gets the mask and the collector
// back as they were when this goes.
#pragma once

#include <cstdint>

#include "core/Tracelet.h"

namespace testsupport {

class TraceChannels {
  public:
    TraceChannels() : mask_(Tracelet::LogActive()), writeOut_(Tracelet::WriteOut()) {}
    explicit TraceChannels(uint32_t open) : TraceChannels() { Tracelet::SetLogActive(open); }
    ~TraceChannels() {
        Tracelet::SetLogActive(mask_);
        if (Tracelet::WriteOut() != writeOut_) Tracelet::SafeReleaseWriteOut();
    }
    TraceChannels(const TraceChannels&) = delete;
    TraceChannels& operator=(const TraceChannels&) = delete;

  private:
    uint32_t mask_;
    LogWriteOut* writeOut_;
};

}  // namespace testsupport
