// Program entry of the game: the layers' hooks first, then the platform
// start-up; its result decides whether the process goes on, ends quietly
// (help, version) or fails.
#include "game/level/startup.h"
#include "platform/platform_init.h"

int main(int argc, char** argv) {
    InstallLayerHooks();
    int result = PlatformInit(argc, argv);
    SoundSystemFree();
    if (result < 0)
        return 1;
    return 0;
}
