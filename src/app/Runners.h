#pragma once
// The program shell: brings up the engine's services for the options, builds
// the scene, hands the frames to the runner of the mode asked for and tears
// everything down again on every way out.
#include <string>
#include <vector>

#include "app/Options.h"

// Where the program and what it reads lie.
struct ProgramPaths {
    std::string binary;        // argv[0], for finding the binary when the system cannot say
    std::string assetDir;      // the source tree's assets, when none lie beside the binary
    std::string generatedDir;  // the build tree's generated content, likewise
    std::string version;       // shown by the debug overlay
};

// The whole program: the arguments after the program name in, the exit code
// out (0 done, 1 a run that failed, 2 a command line or asset root refused).
int RunProgram(const std::vector<std::string>& args, const ProgramPaths& paths);
