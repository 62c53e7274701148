// The program: the shell in src/app/ does everything; here the build's paths go in.
#include "app/Runners.h"

int main(int argc, char** argv) {
    return RunProgram({argv + 1, argv + argc},
                      {argv[0], STACKGAME_ASSET_DIR, STACKGAME_GENERATED_DIR, STACKGAME_VERSION});
}
