#pragma once
// The demo canvases of the debug tools, by name (stackgame --demo NAME). A
// demo builds its scene in place of the start scene; the frames are driven as
// for the game (window, --screenshot, --headless, --automation).
//
// A new demo adds one line to the list in Demos.cpp, or calls Add before the
// command line is parsed.
#include <functional>
#include <string>
#include <vector>

struct Demo {
    std::string name;
    std::string description;  // one line for --help
    // Builds the scene; false (with the reason logged) when it cannot.
    std::function<bool()> build;
};

class Demos {
  public:
    // A second demo of a taken name replaces the first.
    static void Add(Demo demo);
    static const Demo* Find(const std::string& name);
    // Sorted.
    static std::vector<std::string> Names();
};
