// Fuzzes the path file loader.

#include <stdint.h>

#include "game/actors/path.h"
#include "tests/support/fuzz/fuzz_world.h"

// Writes each input to a file, loads it as paths and drops g_Paths, so no input sees another's
// paths.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    LoadPaths(vtxfuzz::WriteInput("paths.txt", data, size).c_str());
    vtxfuzz::Drop(g_Paths);
    return 0;
}
