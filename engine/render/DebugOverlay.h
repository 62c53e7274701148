#pragma once
// The frame-rate and memory overlay with the version label, drawn over
// everything in a small built-in pixel font (so it needs nothing from the UI
// toolkit and works on any screen). Top-left: frames per second and frame
// time, resident memory and draw calls; bottom-left: the version label.
#include <string>

namespace engine {

class DebugOverlay {
  public:
    // Shows the overlay (replaces any earlier label).
    static void Enable(const std::string& versionLabel);
    static void Disable();
    static bool enabled();
    // The figures as last drawn, two lines ("60 FPS  16.7 MS", "MEM 80.0 MB  12 DRAWS"); empty
    // before the overlay's first frame.
    static std::string figures();

    // "V" + version + "_K" + 19 + "_P" + 1, the label shown in the corner.
    static std::string VersionLabel(const std::string& appVersion);
    // Resident memory of this process in bytes (0 when unknown).
    static size_t ResidentBytes();
};

}  // namespace engine
