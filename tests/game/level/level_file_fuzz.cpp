// Fuzzes the level file loader: the input is a level file, and the
// definition files, tile sets and maps it names are the sample data's (the
// working directory is the source tree). What loaded is freed again.

#include <stdint.h>

#include "engine/screen.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "tests/support/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    if (!g_Screen) {
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.1f;
    }
    LoadLevel(vtxfuzz::WriteInput("lvl.txt", data, size).c_str());
    FreeLevel();
    return 0;
}
