// Program entry of the game: the whole start-up, the main loop and the
// shut-down (game/level/startup.cpp).
#include "game/level/startup.h"

int main(int argc, char** argv) {
    return VortaxeMain(argc, argv);
}
