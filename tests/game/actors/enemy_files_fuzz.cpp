// Fuzzes two enemy files loaded one after the other, as a level's enemy
// files and the debug reload load them: the input holds both, separated by a
// "%%" line. Whatever the first file holds, every type left in the table
// afterwards is a checked one with its parts.

#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "game/actors/enemy_type.h"
#include "game/state/level_state.h"
#include "tests/support/fuzz/fuzz_world.h"

namespace {

void ExpectOnlyCheckedTypes() {
    for (int i = 0; g_EnemyTypes && i < g_EnemyTypes->count; ++i) {
        const CEnemyType* t = g_EnemyTypes->items[i];
        if (!t || !t->validated || !t->parts || t->parts->count == 0)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    vtxfuzz::LoadWorld(true, false);
    g_EnemyHpFactor = 1.5f;
    const std::vector<std::string> parts = vtxfuzz::SplitParts(data, size, 2);
    vtxfuzz::Drop(g_EnemyTypes);
    LoadEnemyTypes(vtxfuzz::WriteInput("first_e.txt", parts[0]).c_str());
    ExpectOnlyCheckedTypes();
    LoadEnemyTypes(vtxfuzz::WriteInput("second_e.txt", parts[1]).c_str());
    ExpectOnlyCheckedTypes();
    vtxfuzz::Drop(g_EnemyTypes);
    return 0;
}
