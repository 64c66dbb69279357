// Program entry of the game: the whole start-up, the main loop and the
// shut-down (shell/startup.cpp).
#include "shell/startup.h"

int main(int argc, char** argv) {
    return VortaxeMain(argc, argv);
}
