// Fuzzes the particle, emitter, explosion and shot loaders: the input holds
// the four files in that order, separated by "%%" lines, and each is read
// over the tables the ones before it filled.

#include <stdint.h>

#include <string>
#include <vector>

#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/particle.h"
#include "game/actors/shot.h"
#include "tests/support/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    vtxfuzz::LoadWorld(false, false);
    std::vector<std::string> parts = vtxfuzz::SplitParts(data, size, 4);
    LoadParticleTypes(vtxfuzz::WriteInput("particles.txt", parts[0]).c_str());
    LoadEmitorTypes(vtxfuzz::WriteInput("emitors.txt", parts[1]).c_str());
    LoadExplosions(vtxfuzz::WriteInput("explosions.txt", parts[2]).c_str());
    LoadShotTypes(vtxfuzz::WriteInput("shots.txt", parts[3]).c_str());
    vtxfuzz::Drop(g_ShotTypes);
    vtxfuzz::Drop(g_ExplosionTypes);
    vtxfuzz::Drop(g_EmitorTypes);
    vtxfuzz::Drop(g_ParticleTypes);
    return 0;
}
