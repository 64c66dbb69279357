// Fuzzes the behaviour file loader over the sample data's enemies, paths,
// shots, explosions and sounds.

#include <stdint.h>

#include "game/actors/behavior.h"
#include "tests/support/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    vtxfuzz::LoadWorld(true, true);
    LoadBehavior(vtxfuzz::WriteInput("behaviors.txt", data, size).c_str());
    vtxfuzz::Drop(g_Behaviors);
    return 0;
}
