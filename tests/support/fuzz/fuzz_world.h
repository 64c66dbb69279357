// Shared set-up of the libFuzzer targets, actors part: the tables that
// definition files name, loaded once from the sample data.
#pragma once

#include "tests/support/fuzz/fuzz_engine.h"

namespace vtxfuzz {

// InitEngine and the actors' hooks, then the global sounds by name (no sound
// data) and the sprite sheets of the scenes under data/ (also under the names
// the sample level and weapon file use); with effects the particle, emitter,
// explosion and shot types (and the shot names the weapon file uses), with
// enemies the enemy types and paths too. Only the first call loads.
void LoadWorld(bool effects, bool enemies);

} // namespace vtxfuzz
