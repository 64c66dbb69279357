// Fuzzes the ship model file loader.

#include <stdint.h>

#include "game/actors/hero_model.h"
#include "tests/support/fuzz/fuzz_world.h"

// Writes the input bytes to a file, loads it as a model table and frees the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    LoadHeroModels(vtxfuzz::WriteInput("models.txt", data, size).c_str());
    FreeHeroModels();
    return 0;
}
