// Fuzzes the weapon file loader over the sample data's sheets, shots and sounds.

#include <stdint.h>

#include "game/actors/weapon.h"
#include "tests/support/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    vtxfuzz::LoadWorld(true, false);
    LoadWeapons(vtxfuzz::WriteInput("weapons.txt", data, size).c_str());
    FreeAllWeaponDefs();
    return 0;
}
