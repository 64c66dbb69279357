// Fuzzes the settings reader: the input is a "game.cfg"; the values read
// then meet the arithmetic that uses them (the particle caps, the controls).

#include <stdint.h>
#include <stdio.h>

#include <string>

#include "engine/game_config.h"
#include "game/actors/particle.h"
#include "game/level/settings.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "platform/profile.h"
#include "tests/support/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    const std::string path = vtxfuzz::WriteInput("game.cfg", data, size);
    snprintf(g_IniPath, sizeof g_IniPath, "%s", path.c_str());
    ProfileCacheFree();
    LoadGameSettings();
    volatile int caps = StartupParticleCap(g_DetailLevel) + SavedParticleCap(g_DetailLevel) +
                        g_MouseSensitivity / 20 + g_ParticleLayerCap;
    (void)caps;
    ResetControls();
    ProfileCacheFree();
    return 0;
}
