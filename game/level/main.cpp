// Program entry of the game: platform start-up first; its result decides
// whether the process goes on, ends quietly (help, version) or fails.
#include "platform/platform_init.h"

int main(int argc, char** argv) {
    int result = PlatformInit(argc, argv);
    SoundSystemFree();
    if (result < 0)
        return 1;
    return 0;
}
