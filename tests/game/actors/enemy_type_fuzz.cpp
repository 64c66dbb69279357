// Fuzzes the enemy file loader over the sample data's sheets and effects,
// with an enemy hit-point factor above one.

#include <stdint.h>

#include "game/actors/enemy_type.h"
#include "game/state/level_state.h"
#include "tests/support/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    vtxfuzz::LoadWorld(true, false);
    g_EnemyHpFactor = 1.5f;
    LoadEnemyTypes(vtxfuzz::WriteInput("enemies.txt", data, size).c_str());
    vtxfuzz::Drop(g_EnemyTypes);
    return 0;
}
