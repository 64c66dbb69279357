// The game's own start-up and shut-down sequence, linked with recording
// doubles of the services that are not built yet.
#include "game/level/startup.h"

int main(int argc, char** argv) {
    return VortaxeMain(argc, argv);
}
